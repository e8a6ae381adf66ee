#include "ui/menu_gems.h"

#include <cmath>

#include "platform/engine.h"

namespace plk {

void MenuGems::onStart() {
    for (auto* g : gameObject().children()) rest_.push_back(g->localPosition());
}

void MenuGems::onFrame() {
    const float slide = menu_window ? menu_window->localPosition().y * units_per_pixel : 0.0f;
    const float t = engine().time().time();
    const auto& gems = gameObject().children();
    for (size_t i = 0; i < gems.size() && i < rest_.size(); ++i) {
        const float phase = 1.7f * float(i);
        const Vec3 bob(0.0f, 0.12f * std::sin(t * 1.3f + phase), 0.0f);
        gems[i]->setLocalPosition(rest_[i] + bob + Vec3(0.0f, slide, 0.0f));
        // A slow wobble shows the facets catching the light.
        const Quat turn = glm::angleAxis(0.45f * std::sin(t * 0.9f + phase), Vec3(0, 1, 0)) *
                          glm::angleAxis(0.2f * std::sin(t * 0.7f + 2.0f * phase), Vec3(0, 0, 1));
        gems[i]->setLocalRotation(turn);
    }
}

}  // namespace plk
