#pragma once
// The settings' full-screen switch: asks the window to change, and its caption
// tells what the window really is (F11 or the window manager may change it too).
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonFullscreen : public GameButton {
    PLK_COMPONENT(ButtonFullscreen)
public:
    Ref<ui::Label> label;

    void onFrame() override;

protected:
    void setUp() override;
    void action() override;

private:
    int shown_ = -1;  // the state the caption tells: 0 windowed, 1 full screen
};

}  // namespace plk
