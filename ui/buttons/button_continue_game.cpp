#include "ui/buttons/button_continue_game.h"

#include "game/main.h"

namespace plk {

void ButtonContinueGame::setUp() { setCaption(label, "Continue Game", "Weiterspielen"); }

void ButtonContinueGame::action() {
    if (Main* m = main()) m->ContinueGame();
}

}  // namespace plk
