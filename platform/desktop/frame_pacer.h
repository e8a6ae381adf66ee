#pragma once
// Paces a window's frames at even steps of the refresh: sleeps to the next step
// and never spins. A frame a little late is made up by the next; one a whole step
// behind starts the steps afresh instead of rushing to catch up.
#include <chrono>
#include <thread>

namespace plk {

class FramePacer {
public:
    // Waits for the end of the step of `seconds` that the last call began; none: no wait.
    void wait(double seconds) {
        using Clock = std::chrono::steady_clock;
        if (!(seconds > 0.0)) return;
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        const auto now = Clock::now();
        deadline_ += period;
        if (now - deadline_ > period) deadline_ = now;
        std::this_thread::sleep_until(deadline_);
    }

private:
    std::chrono::steady_clock::time_point deadline_{};
};

}  // namespace plk
