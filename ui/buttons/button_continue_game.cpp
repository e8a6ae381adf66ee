/*
 * Captions the control at its start and passes an accepted click to the flow's ContinueGame().
 */
#include "ui/buttons/button_continue_game.h"

#include "game/game_flow.h"

namespace plk {

void ButtonContinueGame::setUp() { setCaption(label, "Continue Game", "Weiterspielen"); }

void ButtonContinueGame::action() {
    if (GameFlow* m = main()) m->ContinueGame();
}

}  // namespace plk
