#include "ui/buttons/button_restart_stage.h"

#include "game/game_flow.h"
#include "platform/toolkit/tweens.h"
#include "state/global_objects.h"

namespace plk {

// Only from the pause window of a game in play, never over a stage message or in the menu.
bool ButtonRestartStage::accepts() const {
    return globals->pause && !globals->messagebox_active && !globals->main_menu;
}

void ButtonRestartStage::action() {
    globals->pause = false;
    if (auto* t = slideOf(pause_window)) t->playReverse();
    if (GameFlow* m = main()) m->RestartGame();
}

}  // namespace plk
