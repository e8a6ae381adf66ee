#pragma once
// Tweens: components that animate their own object from a start value to an
// end value over `duration` seconds of game time.
//
// A tween is enabled while it runs and disables itself when it reaches its end,
// so enabled() tells whether it still runs. A new tween is disabled.
//   playForward()      runs from where it stands to `to`
//   playReverse()      runs from where it stands back to `from`
//   resetToBeginning() stands it at the start and applies `from` at once
//   setEnabled(true)   without a play: runs forward
// Values are sampled once a frame after the late frame ticks, linear in time
// unless `ease` or `curve` shapes it.
#include <functional>

#include "platform/object.h"

namespace plk::ui {

class Widget;

enum class Ease { Linear, In, Out, InOut };

class Tween : public Component {
public:
    float duration = 1.0f;  // seconds; 0 jumps to the end
    Ease ease = Ease::Linear;
    std::function<float(float)> curve;  // when set, maps progress 0..1 and replaces `ease`

    Tween();
    Tween(const Tween&) = default;

    void playForward() { play(true); }
    void playReverse() { play(false); }
    void play(bool forward);
    void resetToBeginning();

    // Progress from 0 (at `from`) to 1 (at `to`), before easing.
    float factor() const { return factor_; }
    bool forward() const { return direction_ > 0; }
    // Advances by `dt` seconds; the toolkit calls it every frame while enabled.
    void advance(float dt);
    // Applies the value at progress `f` now.
    void sample(float f);

    void onEnabledChanged() override;

protected:
    virtual void apply(float eased) = 0;
    Widget* widget() const;  // the first widget on this object

private:
    float factor_ = 0.0f;
    int direction_ = 1;
    bool playing_ = false;  // inside play(): the direction is already chosen
};

// The object's local position.
class TweenPosition : public Tween {
    PLK_COMPONENT(TweenPosition)
public:
    Vec3 from{0.0f};
    Vec3 to{0.0f};
protected:
    void apply(float t) override;
};

// The object's local scale.
class TweenScale : public Tween {
    PLK_COMPONENT(TweenScale)
public:
    Vec3 from{1.0f};
    Vec3 to{1.0f};
protected:
    void apply(float t) override;
};

// The alpha of the widget on the object (a panel's alpha fades its whole branch).
class TweenAlpha : public Tween {
    PLK_COMPONENT(TweenAlpha)
public:
    float from = 1.0f;
    float to = 1.0f;
protected:
    void apply(float t) override;
};

// The whole colour, alpha included, of the widget on the object.
class TweenColor : public Tween {
    PLK_COMPONENT(TweenColor)
public:
    Color from{1.0f};
    Color to{1.0f};
protected:
    void apply(float t) override;
};

// The easing curves by name, for code that samples them directly.
float easeValue(Ease e, float t);

}  // namespace plk::ui
