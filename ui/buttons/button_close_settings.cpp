/*
 * Plays the settings window's slide backwards, if it has one.
 */
#include "ui/buttons/button_close_settings.h"

#include "platform/toolkit/tweens.h"

namespace plk {

void ButtonCloseSettings::action() {
    if (auto* t = slideOf(settings_window)) t->playReverse();
}

}  // namespace plk
