#pragma once
// The maker's logo: opens the maker's Facebook page from the main menu. It
// clicks (sound and lock) wherever it is pressed.
#include <string>

#include "ui/buttons/game_button.h"

namespace plk {

class ButtonTindleLogo : public GameButton {
    PLK_COMPONENT(ButtonTindleLogo)
public:
    std::string url;  // from configuration: the Facebook page

protected:
    void action() override;
};

}  // namespace plk
