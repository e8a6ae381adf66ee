#pragma once
// Opens the maker's Twitter page, only from the main menu.
#include <string>

#include "ui/buttons/game_button.h"

namespace plk {

class ButtonTwitter : public GameButton {
    PLK_COMPONENT(ButtonTwitter)
public:
    std::string url;  // from configuration

protected:
    bool accepts() const override;
    void action() override;
};

}  // namespace plk
