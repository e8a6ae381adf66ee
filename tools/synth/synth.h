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
    std::string_view path;  // relative to the output folder, '/'-separated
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

// Renders the whole catalogue under `outDir`, creating folders as needed.
// Returns the number of files that could not be written.
int writeAll(const std::filesystem::path& outDir, std::ostream& log);

}  // namespace synth
