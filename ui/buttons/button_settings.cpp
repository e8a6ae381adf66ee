/*
 * Enables and plays the settings window's slide, then sends the new-game confirmation back, each
 * only if its tween is found.
 */
#include "ui/buttons/button_settings.h"

#include "game/game_flow.h"
#include "platform/toolkit/tweens.h"

namespace plk {

void ButtonSettings::action() {
    if (auto* t = slideOf(settings_window)) {
        t->setEnabled(true);
        t->playForward();
    }
    if (GameFlow* m = main())
        if (auto* t = slideOf(m->confirm_newgame_window)) t->playReverse();
}

}  // namespace plk
