#pragma once
// The audio device an engine makes for itself when it was handed none (tests,
// tools): it keeps time and logs the plays, but makes no sound. The engine core
// sees only this declaration, never a backend.
#include <memory>

#include "platform/audio.h"

namespace plk {

std::unique_ptr<AudioDevice> makeFallbackAudioDevice();

}  // namespace plk
