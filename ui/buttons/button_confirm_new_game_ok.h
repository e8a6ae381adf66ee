#pragma once
// Discards the saved game: the records start again at score 0 and stage 1, and
// the first stage opens with its message.
#include "ui/buttons/game_button.h"

namespace plk {

class ButtonConfirmNewGameOk : public GameButton {
    PLK_COMPONENT(ButtonConfirmNewGameOk)

protected:
    void action() override;
};

}  // namespace plk
