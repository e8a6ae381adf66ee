#pragma once
// The pause window's restart control: ends the pause and plays the stage again
// from the score it began with. A long lock: one restart per click.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonRestartStage : public GameButton {
    PLK_COMPONENT(ButtonRestartStage)
public:
    ObjectRef pause_window;

protected:
    bool accepts() const override;
    void action() override;
    float lockSeconds() const override { return kLongLock; }
};

}  // namespace plk
