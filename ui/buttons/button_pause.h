#pragma once
// The HUD's pause control: slides the pause window in and out. It does nothing
// while a stage message waits for its OK.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonPause : public GameButton {
    PLK_COMPONENT(ButtonPause)
public:
    ObjectRef pause_window;

protected:
    void setUp() override;
    bool accepts() const override;
    void action() override;

private:
    Ref<ui::TweenPosition> pause_window_position_tween;
};

}  // namespace plk
