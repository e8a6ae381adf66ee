#include "ui/buttons/button_new_game.h"

#include "game/main.h"
#include "platform/toolkit/widgets.h"
#include "state/global_objects.h"

namespace plk {

void ButtonNewGame::setUp() { setCaption(label, "New Game", "Neues Spiel"); }

void ButtonNewGame::action() {
    // The score record is only read when the stage record loads.
    const bool saved = globals->loadCurrentStage() != -1 && globals->loadScore() != -1;
    if (Main* m = main()) m->NewGame(saved, true, false);
}

}  // namespace plk
