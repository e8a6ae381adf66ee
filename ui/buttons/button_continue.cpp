#include "ui/buttons/button_continue.h"

#include "platform/toolkit/tweens.h"
#include "state/global_objects.h"

namespace plk {

void ButtonContinue::setUp() {
    setCaption(label, "Continue", "Weiterspielen");
    pause_window_position_tween = slideOf(pause_window);
}

// The pause window's controls belong to a game in play, never to the menu.
bool ButtonContinue::accepts() const { return !globals->main_menu; }

void ButtonContinue::action() {
    // Without a pause to end, a press must not move the window.
    if (!globals->pause) return;
    globals->pause = false;
    if (pause_window_position_tween) pause_window_position_tween->playReverse();
}

}  // namespace plk
