#pragma once
// The window's icon: a red heart gem, drawn by the game's own renderer.
#include "platform/draw/picture.h"

namespace plk {

// Made with an engine of its own, so call it before the game's engine exists.
Picture renderGemIcon(int size = 64);

}  // namespace plk
