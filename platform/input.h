#pragma once
// Pointer, keys and accelerometer as the game reads them during one frame.
// Backends feed raw changes between frames; edges are latched per frame so a
// press and a release that arrive in the same frame are both seen.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/math.h"

namespace plk {

// Back is Escape (or a phone's back key); the navigation keys move a focus over
// the controls or the drawn cursor, Confirm is Return, Press is Space (held, a swipe).
enum class Key {
    Back = 0, Digit1, Digit2, Digit3, Digit4,
    Left, Right, Up, Down, Tab, Shift, Confirm, Press, Pause, Stir,
    Count
};

class Input {
public:
    // Pointer position in pixels from the bottom-left corner.
    Vec2 pointerPosition() const { return pointer_; }
    Vec3 pointerPosition3() const { return Vec3(pointer_, 0.0f); }
    bool pointerWentDown() const { return down_; }
    bool pointerWentUp() const { return up_; }
    bool pointerHeld() const { return held_; }

    bool keyWentDown(Key k) const { return keys_[idx(k)].down; }
    bool keyWentUp(Key k) const { return keys_[idx(k)].up; }
    bool keyHeld(Key k) const { return keys_[idx(k)].held; }

    // Something on screen took this frame's release of the key (a window closed by
    // the back key): later readers this frame do not see it.
    void consumeKeyUp(Key k) { keys_[idx(k)].up = false; }

    // A game controller's left stick, each axis in [-1, 1], x to the right, y up.
    Vec2 stick() const { return stick_; }
    // The window lost the focus or was minimised since the last frame.
    bool focusWentAway() const { return focusAway_; }

    // Wheel steps this frame, positive away from the player (scroll up).
    float wheel() const { return wheel_; }

    // Accelerometer reading in g; (0, 0, -1) is a phone lying still, face up.
    Vec3 acceleration() const { return accel_; }

    // Presses of the pointer or a key, and pointer moves, fed so far: whoever
    // feeds input can tell a player's input from its own by the counts.
    std::uint64_t pressesFed() const { return presses_; }
    std::uint64_t movesFed() const { return moves_; }
    // A key the game does not read went down: it still counts as the player's.
    void feedOtherKey() { ++presses_; }

    // Backend side, between frames.
    void feedPointer(Vec2 p) {
        if (p != pointer_) ++moves_;
        pointer_ = p;
    }
    void feedButton(bool pressed);
    void feedKey(Key k, bool pressed);
    void feedStick(Vec2 axes) { stick_ = axes; }
    void feedFocusLost() { pendingFocusAway_ = true; }
    void feedWheel(float steps) { pendingWheel_ += steps; }
    void feedAcceleration(Vec3 a) { pendingAccel_ = a; pendingAccelSet_ = true; }
    // The window lost the focus: the button and every key held are let go, so the
    // next frame sees them released (a swipe ends as if the finger lifted).
    void releaseAll();

    // Engine side: makes what was fed since the last frame this frame's input.
    void beginFrame();

private:
    static constexpr std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    struct KeyState { bool down = false, up = false, held = false; bool latchDown = false, latchUp = false, raw = false; };
    Vec2 pointer_{0.0f};
    bool down_ = false, up_ = false, held_ = false;
    bool latchDown_ = false, latchUp_ = false, raw_ = false;
    std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
    Vec3 accel_{0.0f, 0.0f, -1.0f};
    Vec3 pendingAccel_{0.0f, 0.0f, -1.0f};
    bool pendingAccelSet_ = false;
    float wheel_ = 0.0f, pendingWheel_ = 0.0f;
    Vec2 stick_{0.0f};
    bool focusAway_ = false, pendingFocusAway_ = false;
    std::uint64_t presses_ = 0, moves_ = 0;
};

}  // namespace plk
