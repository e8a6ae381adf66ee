/*
 * Opens the configured address on a click, which the guard lets through only in the main menu.
 */
#include "ui/buttons/button_facebook.h"

#include "platform/app.h"
#include "state/global_objects.h"

namespace plk {

bool ButtonFacebook::accepts() const { return globals->main_menu; }

void ButtonFacebook::action() { app().openURL(url); }

}  // namespace plk
