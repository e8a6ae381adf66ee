#pragma once
// Starts a new game at once, or asks first when a saved game would be lost.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonNewGame : public GameButton {
    PLK_COMPONENT(ButtonNewGame)
public:
    Ref<ui::Label> label;

protected:
    void setUp() override;
    void action() override;
};

}  // namespace plk
