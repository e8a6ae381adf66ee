// Build-time synthesizer for every sound effect and music loop in the game.
// Nothing is sampled or downloaded: each asset is rendered from code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

namespace synth {

inline constexpr int kSampleRate = 44100;

// Float audio, interleaved when stereo, nominally in [-1, 1].
struct Audio {
    int channels = 1;
    std::vector<float> samples;

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double seconds() const { return static_cast<double>(frames()) / kSampleRate; }
};

// Music loops are a whole number of bars so the game can loop them seamlessly.
struct LoopInfo {
    double bpm = 0.0;
    int beatsPerBar = 4;
    int bars = 0;
};

struct SoundDef {
    std::string_view path;  // relative to the output folder, '/'-separated; its extension names the format
    Audio (*render)();
    std::optional<LoopInfo> loop;
};

// Every asset the game loads, in the order they are written.
const std::vector<SoundDef>& catalogue();

// Effects.
Audio renderGemTap1();
Audio renderGemTap2();
Audio renderSuccessChime();
Audio renderCrystalSelect();   // magic_crystal_interface_04
Audio renderCrystalSparkle();  // magic_crystal_interface_29
Audio renderCrystalShimmer();  // magic_crystal_interface_42
Audio renderGlassPlink();
Audio renderButtonClick();
Audio renderButtonClickSoft();
Audio renderStageClear();

// Music.
Audio renderMenuLoop();
Audio renderIngameLoop();

// Exact frame count of a loop of the given shape.
std::size_t loopFrames(const LoopInfo& loop);

// Scales so the loudest sample sits at `peakDb` dBFS. Silence is left alone.
void normalise(Audio& audio, double peakDb);

// Rounds to 16-bit PCM, clamping anything out of range.
std::vector<std::int16_t> toPcm16(const Audio& audio);

// A complete RIFF/WAVE file (16-bit PCM, 44100 Hz).
std::vector<std::uint8_t> encodeWav(const Audio& audio);

// Vorbis qualities (-0.1 to 1). The loops are most of the package: 0.2 keeps both
// under 0.6 MB and the seam as smooth as the rest. The effects are short, sharp and
// played often, some at three times their speed: below 0.7 the smearing ahead of an
// attack reaches an effect's first sample, which then clicks. At 0.9 they take a
// quarter of their WAV.
inline constexpr float kMusicQuality = 0.2f;
inline constexpr float kEffectQuality = 0.9f;

// Frames stored before and after a sound: a loop's own end and start, or silence.
inline constexpr std::size_t kPadFrames = 4096;

// A complete Ogg Vorbis file (44100 Hz, of the audio's channels) of variable bit rate at
// `quality`; the same audio gives the same bytes. Empty when it cannot be encoded.
// The sound is stored with kPadFrames on either side (of itself for a loop, else of
// silence) and tagged LOOPSTART and LOOPLENGTH (in frames), which the game plays as the clip.
std::vector<std::uint8_t> encodeOggVorbis(const Audio& audio, float quality, bool loop = false);

// The bytes of the asset: Ogg Vorbis for a ".ogg" path (a loop as one), else WAV.
std::vector<std::uint8_t> encodeFor(const SoundDef& def, const Audio& audio);

// Renders the whole catalogue under `outDir`, creating folders as needed.
// Returns the number of files that could not be written.
int writeAll(const std::filesystem::path& outDir, std::ostream& log);

}  // namespace synth
