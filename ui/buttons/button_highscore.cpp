/*
 * Settles at start whether this control or the large back control is shown, then forwards clicks
 * to the shared state.
 */
#include "ui/buttons/button_highscore.h"

#include "state/global_objects.h"

namespace plk {

void ButtonHighscore::setUp() {
    if (globals->leaderboards_available) return;
    if (button_back_to_main_menu) button_back_to_main_menu->setActive(false);
    if (button_back_to_main_menu_large) button_back_to_main_menu_large->setActive(true);
    gameObject().setActive(false);
}

void ButtonHighscore::action() { globals->showLeaderboards(); }

}  // namespace plk
