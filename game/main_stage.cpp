#include "game/main.h"

namespace plk {

void Main::NewGame(bool, bool, bool) {}
void Main::ContinueGame() {}
void Main::RestartGame() {}

}  // namespace plk
