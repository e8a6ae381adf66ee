#pragma once
// Short texts that pop up over the field and animate themselves with their
// object's tweens: the floating score of a chain, the bonus text and the time
// bonus. One family: the same fields and start hook, a phase machine each.
#include "game/pop_up_message.h"
#include "platform/object.h"

namespace plk {

class GlobalObjects;
namespace ui {
class Label;
class TweenPosition;
class TweenAlpha;
class TweenScale;
}  // namespace ui

class FloatingMessage : public PopUpMessage {
public:
    ObjectRef global_game_object;
    Ref<ui::Label> label;
    Ref<GlobalObjects> globals;
    Ref<ui::TweenPosition> tween;
    Ref<ui::TweenAlpha> alpha_tween;
    Ref<ui::TweenScale> scale_tween;
    int phase = 0;
    float timer = 0.0f;

    void onStart() override;

protected:
    bool scaleRunning() const;
    bool positionRunning() const;
    bool alphaRunning() const;
    // Scale tweens run in x and y; z stays 1.
    void playScale(float from, float to, float seconds, bool reset);
    // The bonus texts' pop: begun (phase 1), up from a fifth of their size to `peak`
    // in 0.3 s; once that is over (phase 2), back to their size in 0.3 s.
    void pop(float peak, bool begin);
};

// "+points" at a chain's middle gem: pops, rises, sinks and fades, then destroys itself.
class ScoreMessage : public FloatingMessage {
    PLK_COMPONENT(ScoreMessage)
public:
    void onFrame() override;
};

// The bonus text; restarted with a new text whenever `initiated` is cleared.
class IngameBonusMessage : public FloatingMessage {
    PLK_COMPONENT(IngameBonusMessage)
public:
    void onFrame() override;
};

// "Time Bonus: value" at the end of a stage.
class TimeBonusMessage : public FloatingMessage {
    PLK_COMPONENT(TimeBonusMessage)
public:
    void onFrame() override;
};

}  // namespace plk
