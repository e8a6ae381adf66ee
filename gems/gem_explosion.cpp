/*
 * Adds the frame's seconds to all three axes; x alone decides the end: from 0.4, about 0.6
 * seconds.
 */
#include "gems/gem_explosion.h"

#include "platform/scene.h"
#include "platform/time.h"

namespace plk {

void GemExplosion::onFrame() {
    GameObject& o = gameObject();
    Vec3 scale = o.localScale();
    if (scale.x >= 1.0f) return;
    scale += Vec3(time().deltaTime());
    o.setLocalScale(scale);
    if (scale.x >= 1.0f) scene().destroy(&o);
}

}  // namespace plk
