/*
 * Steps an engine by a constant duration, on a clock that advances only with those steps.
 */
#include "platform/headless/runner.h"

namespace plk {

HeadlessRunner::HeadlessRunner(Engine& engine, double frameSeconds) : engine_(engine), dt_(frameSeconds) {
    // The engine keeps a callback into this runner, so the runner must stay in place while that
    // clock is read.
    engine_.time().setRealtimeSource([this] { return realtime_; });
}

void HeadlessRunner::frames(int n) {
    for (int i = 0; i < n && !engine_.app().quitRequested(); ++i) {
        realtime_ += dt_;
        engine_.frame(dt_);
    }
}

bool HeadlessRunner::runUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        if (engine_.app().quitRequested()) return false;
        frames(1);
    }
    // The last frame may have fulfilled the condition, so it is tested once more.
    return pred();
}

}  // namespace plk
