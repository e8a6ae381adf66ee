/*
 * Closes the message window: after a quick game it rewinds the window and returns to the menu,
 * otherwise it slides the window out, ends the pause and starts play through NewGame(). Both paths
 * leave the play clock at zero.
 */
#include "ui/buttons/button_messagebox_ok.h"

#include "game/game_flow.h"
#include "platform/toolkit/tweens.h"
#include "state/global_objects.h"

namespace plk {

void ButtonMessageboxOK::action() {
    GameFlow* m = main();
    if (globals->quick_game) {
        globals->first_gem_has_hit_ground = false;
        globals->messagebox_active = false;
        if (auto* t = slideOf(messagebox_window)) t->resetToBeginning();
        if (m) m->StartMainMenu();
    } else {
        if (auto* t = slideOf(messagebox_window)) t->playReverse();
        globals->messagebox_active = false;
        globals->pause = false;
        if (m) m->NewGame(false, false, false);
    }
    globals->level_playing_timer = 0.0f;
}

}  // namespace plk
