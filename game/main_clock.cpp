#include "game/main.h"

namespace plk {

void Main::stepPlayClock() {}
void Main::stepSpawning() {}
void Main::stepRestartFade() {}
void Main::stepStageEnd() {}
void Main::stepSessionClock() {}

}  // namespace plk
