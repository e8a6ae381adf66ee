#pragma once
// The stage message's OK: play starts. After a quick game's closing message it
// leads back to the main menu instead. A long lock, as the window slides away.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonMessageboxOK : public GameButton {
    PLK_COMPONENT(ButtonMessageboxOK)
public:
    ObjectRef messagebox_window;

protected:
    void action() override;
    float lockSeconds() const override { return kLongLock; }
};

}  // namespace plk
