/*
 * Drops a click made outside the main menu whole, then opens the configured url.
 */
#include "ui/buttons/button_twitter.h"

#include "platform/engine.h"
#include "state/global_objects.h"

namespace plk {

bool ButtonTwitter::accepts() const { return globals->main_menu; }

void ButtonTwitter::action() { engine().app().openURL(url); }

}  // namespace plk
