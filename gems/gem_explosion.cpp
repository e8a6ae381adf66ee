/*
 * Adds the frame's seconds to all three scale axes until x, the only one tested, reaches 1.
 */
#include "gems/gem_explosion.h"

#include "platform/engine.h"

namespace plk {

void GemExplosion::onFrame() {
    GameObject& o = gameObject();
    Vec3 scale = o.localScale();
    if (scale.x >= 1.0f) return;
    scale += Vec3(engine().time().deltaTime());
    o.setLocalScale(scale);
    if (scale.x >= 1.0f) engine().destroy(&o);
}

}  // namespace plk
