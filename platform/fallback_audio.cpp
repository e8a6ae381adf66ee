#include "platform/fallback_audio.h"

// The recording device has no library behind it; the OpenAL device keeps one for
// its timing too, so it is built with the engine rather than with a backend.
#include "platform/recording_audio.h"

namespace plk {

std::unique_ptr<AudioDevice> makeFallbackAudioDevice() { return std::make_unique<RecordingAudioDevice>(); }

}  // namespace plk
