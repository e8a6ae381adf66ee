#include <tuple>

#include "scene/scene_pieces.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"

namespace plk {

using namespace ui;

void buildSky(SceneBuilder& b) {
    // Its tween lifts it a little while playing. Wider and taller than any screen,
    // so its slide never shows an edge; not anchored, since anchors would undo the
    // slide when the window is resized.
    auto* background = b.card(b.root, "background", {0, 0, 0}, {3000, kDesignHeight * 2}, palette::skyTop, 0);
    background->gradient = true;
    background->gradientBottom = palette::skyBottom;
    background->depth = kSkyDepth;
    auto* lift = background->owner()->addComponent<TweenPosition>();
    lift->from = Vec3(0.0f);
    lift->to = Vec3(0.0f, -40.0f, 0.0f);
    lift->duration = 0.8f;
    lift->ease = Ease::InOut;
    // Soft light spots in the sky.
    for (auto [x, y, r, a] : {std::tuple{-180.0f, 330.0f, 150.0f, 0.07f}, std::tuple{200.0f, 120.0f, 210.0f, 0.05f},
                              std::tuple{-120.0f, -260.0f, 260.0f, 0.04f}}) {
        auto* spot = b.card(background->owner(), "sky light", {x, y, 0}, {r * 2, r * 2}, Color(1, 1, 1, a), r);
        spot->depth = kSkyDepth + 1;
    }
    b.wiring.set("background_image", background->owner());
}

}  // namespace plk
