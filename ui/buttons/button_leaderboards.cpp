/*
 * Forwards an accepted click to the shared state's showLeaderboards.
 */
#include "ui/buttons/button_leaderboards.h"

#include "state/global_objects.h"

namespace plk {

void ButtonLeaderboards::action() { globals->showLeaderboards(); }

}  // namespace plk
