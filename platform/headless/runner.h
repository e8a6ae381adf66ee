#pragma once
// Runs an engine at a fixed frame duration with scripted input: every game test
// and the headless game stand on it.
#include <functional>

#include "platform/input.h"

namespace plk {

class Engine;

class HeadlessRunner {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // Real time follows the frames too, so a run is repeatable.
    explicit HeadlessRunner(Engine& engine, double frameSeconds = kFrame);

    Engine& engine() { return engine_; }
    double frameSeconds() const { return dt_; }

    // Advances n frames; stops early when the application asked to quit.
    void frames(int n);
    // Advances until pred() holds or maxFrames have run; true if it held.
    bool runUntil(const std::function<bool()>& pred, int maxFrames);

    // Scripted input, effective in the next frame.
    void pointer(Vec2 p);
    void press(Vec2 p);
    void release();
    void tap(Vec2 p);
    void keyDown(Key k);
    void keyUp(Key k);
    void keyTap(Key k);
    void shake(Vec3 a);

private:
    Engine& engine_;
    double dt_;
    double realtime_ = 0.0;
};

}  // namespace plk
