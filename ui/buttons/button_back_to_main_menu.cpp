/*
 * Looks up the pause window's slide once at set-up; a press clears the first-gem flag, resets that
 * slide and starts the main menu.
 */
#include "ui/buttons/button_back_to_main_menu.h"

#include "game/game_flow.h"
#include "platform/scene.h"
#include "platform/toolkit/tweens.h"
#include "state/global_objects.h"

namespace plk {

void ButtonBackToMainMenu::setUp() {
    setCaption(label, "Main Menu", "Hauptmenu");
    // Without such a window the tween stays unset and action() skips the reset.
    if (GameObject* w = scene().find("Pause Window")) pause_window_position_tween = slideOf(w);
}

void ButtonBackToMainMenu::action() {
    globals->first_gem_has_hit_ground = false;
    if (pause_window_position_tween) pause_window_position_tween->resetToBeginning();
    if (GameFlow* m = main()) m->StartMainMenu();
}

}  // namespace plk
