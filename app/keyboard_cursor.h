#pragma once
// Play without a mouse: in play, with no window on top, the arrow keys and a game
// controller's stick or d-pad move the drawn cursor, and Space (a controller's A)
// presses it, held a swipe. It acts through the pointer alone, as a mouse would;
// moving the mouse gives the pointer back to it.
#include <memory>

#include "platform/math.h"

namespace plk {

class Engine;

class KeyboardCursor {
public:
    // Pixels a second, as a share of the screen's height: slow at first for aim,
    // faster when held.
    static constexpr float kSlowSpeed = 0.3f, kFastSpeed = 0.9f, kRampSeconds = 0.8f;

    explicit KeyboardCursor(Engine& engine);
    ~KeyboardCursor();
    KeyboardCursor(const KeyboardCursor&) = delete;
    KeyboardCursor& operator=(const KeyboardCursor&) = delete;

    // Between frames, after the window's events: reads the keys of the last frame
    // and feeds the pointer of the next.
    void beforeFrame();
    // The keys steer the pointer (the drawn cursor shows).
    bool steering() const;
    Vec2 position() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plk
