/*
 * Turns held digit keys into clones of their templates, scattered around this object.
 */
#include "gems/gem_spawner.h"

#include "platform/engine.h"

namespace plk {

void GemSpawner::onFrame() {
    const std::pair<Key, const Ref<GameObject>*> keys[] = {
        {Key::Digit1, &gem1}, {Key::Digit2, &gem2}, {Key::Digit3, &gem3}, {Key::Digit4, &gem4}};
    // Keys are tested independently, so holding 1 and 3 makes two clones in the same frame.
    for (const auto& [key, templ] : keys) {
        if (!input().keyHeld(key)) continue;
        // An empty field clones nothing and draws nothing.
        GameObject* source = templ->get();
        if (!source) continue;
        const Vec3 at = gameObject().position() + engine().random().insideUnitSphere() * spread;
        engine().clone(*source, at, source->rotation(), nullptr);
    }
}

}  // namespace plk
