/*
 * Captions the button and, on a press, plays the confirmation window's slide backwards if there is
 * one.
 */
#include "ui/buttons/button_confirm_new_game_no.h"

#include "platform/toolkit/tweens.h"

namespace plk {

void ButtonConfirmNewGameNo::setUp() { setCaption(label, "No!", "Nein!"); }

void ButtonConfirmNewGameNo::action() {
    if (auto* t = slideOf(confirm_newgame_window)) t->playReverse();
}

}  // namespace plk
