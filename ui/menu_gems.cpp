#include "ui/menu_gems.h"

#include <cmath>

#include "platform/app.h"
#include "platform/toolkit/ui_root.h"

namespace plk {

void MenuGems::onStart() {
    for (auto* g : gameObject().children()) {
        rest_.push_back(g->localPosition());
        scale_.push_back(g->localScale());
    }
}

void MenuGems::onFrame() {
    // On a screen narrow enough to shrink the interface, the gems shrink and close
    // in with it about the screen's centre, so they keep their place between the
    // menu's controls and its footer.
    const float height = float(screen().height());
    const float k = height > 0.0f ? ui::pixelsPerUnit(engine()) * ui::kDesignHeight / height : 1.0f;
    const Vec3 centre = k < 1.0f ? ui::uiToWorld(engine(), Vec2(0.0f), plane_distance) : Vec3(0.0f);
    const float slide = menu_window ? menu_window->localPosition().y * units_per_pixel * k : 0.0f;
    const float t = gameTime();
    const auto& gems = gameObject().children();
    for (size_t i = 0; i < gems.size() && i < rest_.size(); ++i) {
        const float phase = 1.7f * float(i);
        const Vec3 bob(0.0f, 0.12f * std::sin(t * 1.3f + phase), 0.0f);
        const Vec3 rest = k < 1.0f ? Vec3(Vec2(centre) + (Vec2(rest_[i]) - Vec2(centre)) * k, rest_[i].z) : rest_[i];
        gems[i]->setLocalPosition(rest + bob * k + Vec3(0.0f, slide, 0.0f));
        if (scale_.size() == rest_.size()) gems[i]->setLocalScale(scale_[i] * k);
        // A slow wobble shows the facets catching the light.
        const Quat turn = glm::angleAxis(0.45f * std::sin(t * 0.9f + phase), Vec3(0, 1, 0)) *
                          glm::angleAxis(0.2f * std::sin(t * 0.7f + 2.0f * phase), Vec3(0, 0, 1));
        gems[i]->setLocalRotation(turn);
    }
}

}  // namespace plk
