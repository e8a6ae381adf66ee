#include "ui/buttons/button_template.h"

namespace plk {

// Everything it does is the shared click pattern.
void ButtonTemplate::action() {}

}  // namespace plk
