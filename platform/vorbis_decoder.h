#pragma once
// Ogg Vorbis sound files, read through libvorbisfile: the format and length come
// from the headers at load, the samples are decoded a part at a time as a player
// asks for them, so a long loop streams without being held whole.
#include <memory>
#include <string>

#include "platform/audio.h"

namespace plk {

// The clip in the Ogg Vorbis file `file` (mono or stereo, one rate throughout),
// named `clip` in its messages; null with `why` set when the file is not one. A file
// tagged LOOPSTART and LOOPLENGTH (frames) holds more than its loop: the clip is that
// part of it.
std::shared_ptr<AudioClip> openVorbisClip(const std::string& file, const std::string& clip, std::string& why);

}  // namespace plk
