#pragma once
// Stepped tasks: a coroutine whose first step runs when it is started and that
// may suspend until the next frame with `co_await plk::nextFrame()`.
#include <coroutine>
#include <exception>
#include <utility>

namespace plk {

class Task {
public:
    struct promise_type {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) { destroy(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { destroy(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    // Runs the task up to its next suspension; false once it has finished.
    bool step() {
        if (done()) return false;
        h_.resume();
        return !h_.done();
    }

private:
    void destroy() { if (h_) { h_.destroy(); h_ = {}; } }
    std::coroutine_handle<promise_type> h_;
};

// `co_await nextFrame()` suspends the task until the next frame.
inline std::suspend_always nextFrame() { return {}; }

}  // namespace plk
