#pragma once
// One stage with every colour and a steady flow of gems, started without a
// message and scored on its own.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonQuickGame : public GameButton {
    PLK_COMPONENT(ButtonQuickGame)
public:
    Ref<ui::Label> label;

protected:
    void setUp() override;
    void action() override;
};

}  // namespace plk
