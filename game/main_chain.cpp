#include "game/main.h"

namespace plk {

void Main::stepSwipeHint() {}
void Main::stepRelease() {}
void Main::stepDissolve() {}
void Main::DisplayBonusMessage(const std::string&, const std::string&) {}

}  // namespace plk
