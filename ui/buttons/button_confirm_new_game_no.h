#pragma once
// Keeps the saved game: slides the confirmation window out.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonConfirmNewGameNo : public GameButton {
    PLK_COMPONENT(ButtonConfirmNewGameNo)
public:
    ObjectRef confirm_newgame_window;
    Ref<ui::Label> label;

protected:
    void setUp() override;
    void action() override;
};

}  // namespace plk
