#pragma once
// Opens the maker's Facebook page, only from the main menu.
#include <string>

#include "ui/buttons/game_button.h"

namespace plk {

class ButtonFacebook : public GameButton {
    PLK_COMPONENT(ButtonFacebook)
public:
    std::string url;  // from configuration

protected:
    bool accepts() const override;
    void action() override;
};

}  // namespace plk
