#pragma once
// Emulates the accelerometer's shake on the desktop: moving the mouse quickly back
// and forth while the right button is held gives one strong reading per shake.
#include <optional>

#include "platform/math.h"

namespace plk {

class MouseShake {
public:
    static constexpr float kMinSpeed = 1500.0f;   // pixels per second, both ways
    static constexpr double kWindow = 0.02;       // seconds of motion per velocity sample
    static constexpr double kMinInterval = 0.3;   // seconds between two readings

    // The reading a shake gives: longer than 2.0, as a real shake is.
    static Vec3 reading(Vec2 direction);
    // The reading the shake key gives.
    static Vec3 keyReading() { return reading(Vec2(1.0f, 0.0f)); }

    // Motion by (dx, dy) pixels at time `t` seconds while the right button is held.
    // Returns a reading when this motion completes a quick reversal.
    std::optional<Vec3> motion(Vec2 delta, double t);
    // The button went up (or focus left): the next shake starts afresh.
    void reset();

private:
    Vec2 pending_{0.0f};
    double windowStart_ = -1.0;
    Vec2 lastVelocity_{0.0f};
    double lastShake_ = -1e9;
};

}  // namespace plk
