#pragma once
// The pause window's leaderboard control. Without the game service it gives its
// place to the large back-to-menu control from the start on.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonHighscore : public GameButton {
    PLK_COMPONENT(ButtonHighscore)
public:
    ObjectRef button_back_to_main_menu;
    ObjectRef button_back_to_main_menu_large;

protected:
    void setUp() override;
    void action() override;
};

}  // namespace plk
