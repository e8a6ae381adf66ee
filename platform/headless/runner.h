#pragma once
// Runs an engine at a fixed frame duration with scripted input: every game test
// and the headless game stand on it.
#include <functional>

#include "platform/engine.h"

namespace plk {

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
    void pointer(Vec2 p) { engine_.input().feedPointer(p); }
    void press(Vec2 p) { pointer(p); engine_.input().feedButton(true); }
    void release() { engine_.input().feedButton(false); }
    void tap(Vec2 p) { press(p); frames(1); release(); frames(1); }
    void keyDown(Key k) { engine_.input().feedKey(k, true); }
    void keyUp(Key k) { engine_.input().feedKey(k, false); }
    void keyTap(Key k) { keyDown(k); frames(1); keyUp(k); frames(1); }
    void shake(Vec3 a) { engine_.input().feedAcceleration(a); }

private:
    Engine& engine_;
    double dt_;
    double realtime_ = 0.0;
};

}  // namespace plk
