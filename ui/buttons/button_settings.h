#pragma once
// Slides the settings window in, and the new-game confirmation out.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonSettings : public GameButton {
    PLK_COMPONENT(ButtonSettings)
public:
    ObjectRef settings_window;

protected:
    void action() override;
};

}  // namespace plk
