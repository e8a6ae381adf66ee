#pragma once
// Slides the settings window out.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonCloseSettings : public GameButton {
    PLK_COMPONENT(ButtonCloseSettings)
public:
    ObjectRef settings_window;

protected:
    void action() override;
};

}  // namespace plk
