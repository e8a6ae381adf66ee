#pragma once
// The pause window's continue control: ends the pause and slides the window out.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonContinue : public GameButton {
    PLK_COMPONENT(ButtonContinue)
public:
    ObjectRef pause_window;
    Ref<ui::Label> label;

protected:
    bool accepts() const override;
    void setUp() override;
    void action() override;

private:
    Ref<ui::TweenPosition> pause_window_position_tween;
};

}  // namespace plk
