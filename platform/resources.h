#pragma once
// Resource lookup under the assets folder: sound clips by resource path (WAV or Ogg Vorbis).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

namespace plk {

class Resources {
public:
    explicit Resources(std::string assetsDir) : root_(std::move(assetsDir)) {}
    const std::string& root() const { return root_; }

    // A resource path has no extension; '/' and '\' both separate folders. A path
    // that would leave the assets folder (absolute, "." or "..", empty parts) is refused.
    static std::optional<std::string> normalise(std::string_view resourcePath);
    // The clip in "<root>/<path>.wav", else in "<root>/<path>.ogg" (Ogg Vorbis), cached;
    // null when the path is refused or the file is not a sound. Each path that fails
    // says so once on stderr. Only the headers are read here: the samples stay in the
    // file until a player asks for them.
    ClipPtr loadClip(std::string_view resourcePath);
    // Parses a RIFF/WAVE file of 8, 16, 24 or 32-bit PCM or 32-bit float, mono or
    // stereo, into a clip held in memory; null when it is not one. The clip's path is left empty.
    static std::shared_ptr<AudioClip> decodeWav(const std::vector<std::uint8_t>& bytes);

private:
    std::string root_;
    std::map<std::string, ClipPtr> cache_;  // normalised path -> clip, null for a failure
    std::set<std::string> refused_;         // refused paths already reported
};

}  // namespace plk
