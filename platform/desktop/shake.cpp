/*
 * Turns mouse motion into a shake reading when two successive velocity samples are both fast,
 * point in opposing directions and come long enough after the last reading.
 */
#include "platform/desktop/shake.h"

namespace plk {

Vec3 MouseShake::reading(Vec2 direction) {
    float len = glm::length(direction);
    Vec2 d = len > 1e-6f ? direction / len : Vec2(1.0f, 0.0f);
    // Screen y grows upwards in the game; the reading is in g, length about 2.7.
    return Vec3(2.5f * d.x, 2.5f * d.y, -1.0f);
}

void MouseShake::reset() {
    // lastShake_ is kept, so kMinInterval also holds across button releases.
    pending_ = Vec2(0.0f);
    windowStart_ = -1.0;
    lastVelocity_ = Vec2(0.0f);
}

std::optional<Vec3> MouseShake::motion(Vec2 delta, double t) {
    if (windowStart_ < 0.0 || t < windowStart_) {
        windowStart_ = t;
        pending_ = delta;
        return std::nullopt;
    }
    pending_ += delta;
    double span = t - windowStart_;
    if (span < kWindow) return std::nullopt;
    // 40 pixels in 0.02 s give 2000 pixels per second, above kMinSpeed.
    Vec2 v = pending_ / float(span);
    pending_ = Vec2(0.0f);
    windowStart_ = t;
    Vec2 prev = lastVelocity_;
    lastVelocity_ = v;
    bool fast = glm::length(v) >= kMinSpeed && glm::length(prev) >= kMinSpeed;
    if (!fast || glm::dot(v, prev) >= 0.0f || t - lastShake_ < kMinInterval) return std::nullopt;
    lastShake_ = t;
    return reading(v);
}

}  // namespace plk
