#pragma once
// Opens the game service's leaderboard screen from the main menu.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonLeaderboards : public GameButton {
    PLK_COMPONENT(ButtonLeaderboards)

protected:
    void action() override;
};

}  // namespace plk
