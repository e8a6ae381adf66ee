#include "platform/input.h"

namespace plk {

void Input::feedButton(bool pressed) {
    if (pressed) ++presses_;  // also over a button someone else holds
    if (pressed && !raw_) latchDown_ = true;
    if (!pressed && raw_) latchUp_ = true;
    raw_ = pressed;
}

void Input::feedKey(Key k, bool pressed) {
    auto& s = keys_[idx(k)];
    if (pressed) ++presses_;
    if (pressed && !s.raw) s.latchDown = true;
    if (!pressed && s.raw) s.latchUp = true;
    s.raw = pressed;
}

void Input::releaseAll() {
    feedButton(false);
    for (int k = 0; k < int(Key::Count); ++k) feedKey(Key(k), false);
}

void Input::beginFrame() {
    down_ = latchDown_;
    up_ = latchUp_;
    // Held through the frame if it is down now, or went down and up within it.
    held_ = raw_ || (down_ && up_);
    latchDown_ = latchUp_ = false;
    for (auto& s : keys_) {
        s.down = s.latchDown;
        s.up = s.latchUp;
        s.held = s.raw || (s.down && s.up);
        s.latchDown = s.latchUp = false;
    }
    focusAway_ = pendingFocusAway_;
    pendingFocusAway_ = false;
    wheel_ = pendingWheel_;
    pendingWheel_ = 0.0f;
    // A reading lasts one frame; afterwards the device is at rest again.
    accel_ = pendingAccelSet_ ? pendingAccel_ : Vec3(0.0f, 0.0f, -1.0f);
    pendingAccelSet_ = false;
}

}  // namespace plk
