#include "platform/toolkit/tweens.h"

#include <algorithm>

#include "platform/toolkit/widget.h"

namespace plk::ui {

float easeValue(Ease e, float t) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::In: return t * t;
        case Ease::Out: return t * (2.0f - t);
        case Ease::InOut: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    }
    return t;
}

Tween::Tween() {
    // Waits to be played: a tween that ran on its own would slide windows at start-up.
    setEnabled(false);
}

void Tween::play(bool fwd) {
    direction_ = fwd ? 1 : -1;
    playing_ = true;
    setEnabled(true);
    playing_ = false;
}

void Tween::onEnabledChanged() {
    if (enabled() && !playing_) direction_ = 1;
}

void Tween::resetToBeginning() {
    factor_ = 0.0f;
    sample(0.0f);
}

void Tween::advance(float dt) {
    if (duration <= 0.0f) factor_ = direction_ > 0 ? 1.0f : 0.0f;
    else factor_ += static_cast<float>(direction_) * dt / duration;
    // A little slack, so that n frames of a duration of n frames end on the nth.
    constexpr float kSlack = 1e-5f;
    const bool done = direction_ > 0 ? factor_ >= 1.0f - kSlack : factor_ <= kSlack;
    factor_ = done ? (direction_ > 0 ? 1.0f : 0.0f) : std::clamp(factor_, 0.0f, 1.0f);
    sample(factor_);
    if (done) setEnabled(false);
}

void Tween::sample(float f) {
    if (!owner()) return;
    apply(curve ? curve(f) : easeValue(ease, f));
}

Widget* Tween::widget() const { return owner() ? owner()->getComponent<Widget>() : nullptr; }

void TweenPosition::apply(float t) { gameObject().setLocalPosition(glm::mix(from, to, t)); }
void TweenScale::apply(float t) { gameObject().setLocalScale(glm::mix(from, to, t)); }

void TweenAlpha::apply(float t) {
    if (Widget* w = widget()) w->color.a = from + (to - from) * t;
}

void TweenColor::apply(float t) {
    if (Widget* w = widget()) w->color = glm::mix(from, to, t);
}

}  // namespace plk::ui
