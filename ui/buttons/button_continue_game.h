#pragma once
// The main menu's continue control: resumes the saved game at its stage.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonContinueGame : public GameButton {
    PLK_COMPONENT(ButtonContinueGame)
public:
    Ref<ui::Label> label;

protected:
    void setUp() override;
    void action() override;
};

}  // namespace plk
