#pragma once
// The engine's clock: game time, frame durations and the fixed physics step.
#include <cstdint>
#include <functional>
#include <utility>

namespace plk {

class Engine;

class Time {
public:
    static constexpr double kFixedStep = 0.02;

    // Game time in seconds; inside a physics tick, the time of that step.
    float time() const { return static_cast<float>(inPhysics_ ? fixedTime_ : time_); }
    // The frame's duration; inside a physics tick, the fixed step.
    float deltaTime() const { return static_cast<float>(inPhysics_ ? kFixedStep : delta_); }
    float fixedDeltaTime() const { return static_cast<float>(kFixedStep); }
    // Real seconds since the engine started, whatever the frame clock does.
    float realtimeSinceStartup() const;
    std::uint64_t frameCount() const { return frame_; }
    bool inPhysicsTick() const { return inPhysics_; }
    // Real-time source; tests and the headless backend set a fixed one.
    void setRealtimeSource(std::function<double()> src) {
        realtime_ = std::move(src);
        realtimeStart_ = realtime_();
    }

private:
    friend class Engine;
    double time_ = 0.0;
    double fixedTime_ = 0.0;
    double delta_ = 0.0;
    double accumulator_ = 0.0;
    bool inPhysics_ = false;
    std::uint64_t frame_ = 0;
    std::function<double()> realtime_;
    double realtimeStart_ = 0.0;
};

}  // namespace plk
