#pragma once
// The bare control: it only takes the click (lock and click-wait time), silently.
// The starting point for a new control.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonTemplate : public GameButton {
    PLK_COMPONENT(ButtonTemplate)

protected:
    void action() override;
    bool hasClickSound() const override { return false; }
};

}  // namespace plk
