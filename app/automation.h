#pragma once
// The automation driver: one JSON request per line in, one JSON response per line
// out, to drive and inspect the running game (docs/automation.md).
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace plk {

class Engine;

// What the driver needs from the program that runs the game.
struct AutomationHost {
    Engine& engine;
    // One frame: headless, a HeadlessRunner frame of 1/60 s; in a window, pump the
    // events, run engine.frame(dt) and present.
    std::function<void()> advanceFrame;
    // A PNG of the last drawn frame; false when it could not be written.
    std::function<bool(const std::string& path)> screenshot;
    bool headless = true;
};

class AutomationDriver {
public:
    // What one request may be and do; longer, deeper or longer-running requests are refused.
    static constexpr std::size_t kMaxLineBytes = std::size_t(1) << 20;
    static constexpr int kMaxNesting = 64;
    static constexpr int kMaxFrames = 3600;  // one minute of game time


    // Starts recording events. Make it after setGameConfig() and before the scene is
    // built, so the start-up's sign-in and saves are reported too. The engine must
    // outlive the driver.
    explicit AutomationDriver(AutomationHost host);
    ~AutomationDriver();
    AutomationDriver(const AutomationDriver&) = delete;
    AutomationDriver& operator=(const AutomationDriver&) = delete;

    // One request line in, its response line out (without the newline). A blank
    // line is no request and gets an empty answer.
    std::string handle(std::string_view line);
    // A "quit" request was answered.
    bool finished() const;

    // Answers every line of `in` on `out`, flushing each, until "quit" or the end
    // of the input. Returns the program's exit code (0).
    int run(std::istream& in, std::ostream& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The whole session in one call, for a scene that is already built (events of its
// build are then not seen).
int runAutomation(AutomationHost& host, std::istream& in, std::ostream& out);

}  // namespace plk
