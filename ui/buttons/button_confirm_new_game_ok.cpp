/*
 * Zeroes the scores and returns to stage 1, saves both, then begins a scored game before the flow
 * starts the new one.
 */
#include "ui/buttons/button_confirm_new_game_ok.h"

#include "game/game_flow.h"
#include "state/global_objects.h"

#include "platform/services/local_services.h"

namespace plk {

void ButtonConfirmNewGameOk::action() {
    globals->level_score = 0;
    globals->current_score = 0;
    globals->current_stage = 1;
    globals->saveScore(0);
    globals->saveCurrentStage(1);
    services::beginScoredGame(engine());
    if (GameFlow* m = main()) m->NewGame(false, true, false);
}

}  // namespace plk
