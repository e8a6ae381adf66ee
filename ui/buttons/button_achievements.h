#pragma once
// Opens the game service's achievements screen.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonAchievements : public GameButton {
    PLK_COMPONENT(ButtonAchievements)

protected:
    void action() override;
};

}  // namespace plk
