#include "ui/buttons/button_new_game.h"

#include "game/game_flow.h"
#include "state/global_objects.h"

#include "platform/services/local_services.h"

namespace plk {

void ButtonNewGame::setUp() { setCaption(label, "New Game", "Neues Spiel"); }

void ButtonNewGame::action() {
    // The score record is only read when the stage record loads.
    const bool saved = globals->loadCurrentStage() != -1 && globals->loadScore() != -1;
    // Over a saved game the question decides; without one the new game begins here.
    if (!saved) services::beginScoredGame(engine());
    if (GameFlow* m = main()) m->NewGame(saved, true, false);
}

}  // namespace plk
