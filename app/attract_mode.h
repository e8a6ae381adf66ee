#pragma once
// The attract run: after a while in the main menu without input the game plays a
// quick game by itself, with the drawn cursor and a "Demo" caption. It saves,
// unlocks and reports nothing, and the first key, click or touch returns to the
// menu at once.
#include <memory>

namespace plk {

class Engine;

class AttractMode {
public:
    static constexpr float kIdleSeconds = 30.0f;

    explicit AttractMode(Engine& engine, float idleSeconds = kIdleSeconds);
    ~AttractMode();
    AttractMode(const AttractMode&) = delete;
    AttractMode& operator=(const AttractMode&) = delete;

    // Before each frame. `moved`: the player moved the pointer since the last
    // call; `pressed`: the player pressed a key, the pointer or the screen.
    void beforeFrame(bool moved, bool pressed);
    bool running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plk
