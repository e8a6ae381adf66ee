/*
 * Drives an engine frame by frame: the input calls only queue changes, which take effect when
 * frames() next steps the engine.
 */
#include "platform/headless/runner.h"

#include "platform/engine.h"

namespace plk {

HeadlessRunner::HeadlessRunner(Engine& engine, double frameSeconds) : engine_(engine), dt_(frameSeconds) {
    // The callback reads this object's own clock, so the runner must stay at its address while the
    // engine can still call it.
    engine_.time().setRealtimeSource([this] { return realtime_; });
}

void HeadlessRunner::frames(int n) {
    for (int i = 0; i < n && !engine_.app().quitRequested(); ++i) {
        realtime_ += dt_;
        engine_.frame(dt_);
    }
}

// The test comes before the quit check, so a frame that both satisfies it and quits counts as
// success. With maxFrames 3 it is tested up to four times, with 0 once.
bool HeadlessRunner::runUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        if (engine_.app().quitRequested()) return false;
        frames(1);
    }
    return pred();
}

void HeadlessRunner::pointer(Vec2 p) { engine_.input().feedPointer(p); }
void HeadlessRunner::press(Vec2 p) { pointer(p); engine_.input().feedButton(true); }
void HeadlessRunner::release() { engine_.input().feedButton(false); }
// Takes two frames, so the press and the release show in separate ones.
void HeadlessRunner::tap(Vec2 p) { press(p); frames(1); release(); frames(1); }
void HeadlessRunner::keyDown(Key k) { engine_.input().feedKey(k, true); }
void HeadlessRunner::keyUp(Key k) { engine_.input().feedKey(k, false); }
void HeadlessRunner::keyTap(Key k) { keyDown(k); frames(1); keyUp(k); frames(1); }
void HeadlessRunner::shake(Vec3 a) { engine_.input().feedAcceleration(a); }

}  // namespace plk
