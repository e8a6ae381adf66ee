#pragma once
// Leaves the stage from the pause window for the main menu. A long lock, so a
// double click does not reach the menu's control under it.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonBackToMainMenu : public GameButton {
    PLK_COMPONENT(ButtonBackToMainMenu)
public:
    Ref<ui::Label> label;

protected:
    void setUp() override;
    void action() override;
    float lockSeconds() const override { return kLongLock; }

private:
    Ref<ui::TweenPosition> pause_window_position_tween;
};

}  // namespace plk
