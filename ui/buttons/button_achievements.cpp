/*
 * Forwards the press to the shared globals object, which shows the achievements.
 */
#include "ui/buttons/button_achievements.h"

#include "state/global_objects.h"

namespace plk {

void ButtonAchievements::action() { globals->showAchievements(); }

}  // namespace plk
