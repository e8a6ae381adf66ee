/*
 * Toggles the shared pause flag and runs the window's position tween forward or backward to match.
 */
#include "ui/buttons/button_pause.h"

#include "platform/toolkit/tweens.h"
#include "state/global_objects.h"

namespace plk {

void ButtonPause::setUp() { pause_window_position_tween = slideOf(pause_window); }

bool ButtonPause::accepts() const { return !globals->messagebox_active; }

void ButtonPause::action() {
    ui::TweenPosition* t = pause_window_position_tween.get();
    if (globals->pause) {
        globals->pause = false;
        if (t) t->playReverse();
    } else {
        globals->pause = true;
        // The flag has changed even when the window has no tween; only the slide is skipped.
        if (t) {
            t->setEnabled(true);
            t->playForward();
        }
    }
}

}  // namespace plk
