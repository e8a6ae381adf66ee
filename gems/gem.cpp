#include "gems/gem.h"

namespace plk {

void Gem::checkForButtonDown(Vec3) {}
void Gem::checkForButtonUp(Vec3) {}
void Gem::checkForMouseOver(Vec3) {}

}  // namespace plk
