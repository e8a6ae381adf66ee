#include "gems/gem.h"

namespace plk {

// The gem breaks into its triangles.
Task Gem::SplitMesh() { co_return; }

}  // namespace plk
