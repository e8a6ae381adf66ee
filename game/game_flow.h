#pragma once
// What the game's controls ask of the controller: the screens it opens, the stage
// starts, and the windows and templates they look at. The controller (game/main.h)
// is the one; a control includes this, not the whole controller.
#include "gems/play_field.h"
#include "platform/object.h"

namespace plk {

class GameFlow : public PlayField {
public:
    // Gem templates, by colour.
    ObjectRef gem_red, gem_blue, gem_green, gem_orange, gem_pink, gem_yellow, gem_purple;
    ObjectRef main_menu_window;
    ObjectRef tindle_logo;
    ObjectRef button_facebook, button_twitter;
    ObjectRef settings_window, confirm_newgame_window, messagebox_window;

    // The pointer lifts on the next frame, as if the player had let go.
    bool simulate_button_up = false;
    // The spawn interval's factor for this stage.
    float timer_spawn_accelerator_live_value = 1.0f;

    // Back to the main menu from any screen.
    virtual void StartMainMenu() = 0;
    // Sets up the field for the current stage; see the stage set-up.
    virtual void NewGame(bool confirm, bool initial_message_box, bool is_continue) = 0;
    virtual void ContinueGame() = 0;
    virtual void RestartGame() = 0;
};

}  // namespace plk
