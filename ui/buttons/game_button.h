#pragma once
// The shape every button of the game shares: the start hook takes the shared
// state and the button's click sound, a press holds the gems back for a moment,
// and a click runs one pattern: throttle, guard, sound at the effect volume,
// action, lock, click-wait time. Each button class adds only its caption, guard
// and action (and, rarely, a longer lock or no sound).
#include "platform/audio.h"
#include "platform/object.h"
#include "state/click_wait.h"

namespace plk {

class GlobalObjects;
class GameFlow;
namespace ui {
class Label;
class TweenPosition;
}  // namespace ui

class GameButton : public Component {
public:
    void onStart() override;
    void onPress(bool pressed) override;
    void onClick() override;

    // What the click pattern reads: the lock after an accepted click.
    float nextClickAllowed() const { return timer_next_click_allowed; }
    // The window the control sits on is sliding away: its controls no longer act.
    bool windowLeaving() const;

protected:
    static constexpr float kShortLock = kClickWait;
    static constexpr float kLongLock = 1.0f;

    // After the common start: the caption and the references of the class.
    virtual void setUp() {}
    // A click the guard refuses is dropped whole: no sound, no lock.
    virtual bool accepts() const { return true; }
    virtual void action() = 0;
    virtual float lockSeconds() const { return kShortLock; }
    virtual bool hasClickSound() const { return true; }

    // "DE" gives the German caption, every other language the English one.
    void setCaption(const Ref<ui::Label>& label, const char* en, const char* de) const;
    GameFlow* main() const;
    // The position tween of a window, or null.
    static ui::TweenPosition* slideOf(const ObjectRef& window);

    ObjectRef global_game_object;
    Ref<GlobalObjects> globals;
    Ref<AudioSource> audio;
    float timer_next_click_allowed = 0.0f;
};

}  // namespace plk
