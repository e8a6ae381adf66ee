// Asset catalogue, WAV encoding and the write-everything driver.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <string>

namespace synth {

// The list is built on the first call and the same reference is returned afterwards. A loop's bpm
// and bars repeat the constants inside its renderer, so change both together: 12 bars of 4 beats
// at 80 bpm is 36 s in either place.
const std::vector<SoundDef>& catalogue() {
    static const std::vector<SoundDef> defs = {
        {"Sound/Effects/gem_1.ogg", &renderGemTap1, std::nullopt},
        {"Sound/Effects/gem_2.ogg", &renderGemTap2, std::nullopt},
        {"Sound/Effects/success_playful_22.ogg", &renderSuccessChime, std::nullopt},
        {"Sound/Effects/magic_crystal_interface_04.ogg", &renderCrystalSelect, std::nullopt},
        {"Sound/Effects/magic_crystal_interface_29.ogg", &renderCrystalSparkle, std::nullopt},
        {"Sound/Effects/magic_crystal_interface_42.ogg", &renderCrystalShimmer, std::nullopt},
        {"Sound/Effects/glass_plink12.ogg", &renderGlassPlink, std::nullopt},
        {"Sound/Effects/button_click.ogg", &renderButtonClick, std::nullopt},
        {"Sound/Effects/button_click_soft.ogg", &renderButtonClickSoft, std::nullopt},
        {"Sound/Effects/stage_clear.ogg", &renderStageClear, std::nullopt},
        {"Sound/Music/menu_loop.ogg", &renderMenuLoop, LoopInfo{.bpm = 80.0, .beatsPerBar = 4, .bars = 12}},
        {"Sound/Music/ingame_loop.ogg", &renderIngameLoop, LoopInfo{.bpm = 100.0, .beatsPerBar = 4, .bars = 16}},
    };
    return defs;
}

// One gain is applied to all channels, so the stereo balance is kept. With a peak of 0.5 and a
// target of -1.5 dB, the gain is 0.841 / 0.5, about 1.68.
void normalise(Audio& audio, double peakDb) {
    float peak = 0.0f;
    for (float s : audio.samples) peak = std::max(peak, std::abs(s));
    // An empty or silent clip has a peak of 0; dividing by it would turn the samples into NaN.
    if (peak <= 0.0f) return;
    const auto gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& s : audio.samples) s *= gain;
}

std::vector<std::int16_t> toPcm16(const Audio& audio) {
    std::vector<std::int16_t> pcm(audio.samples.size());
    std::transform(audio.samples.begin(), audio.samples.end(), pcm.begin(), [](float s) {
        // Clamping comes before the narrowing cast, which would otherwise wrap: 1.2 scales to
        // about 39320 and is held at 32767, while -1.0 gives -32767.
        const double v = std::clamp(static_cast<double>(s) * 32767.0, -32768.0, 32767.0);
        return static_cast<std::int16_t>(std::lround(v));
    });
    return pcm;
}

namespace {
// Low byte first, as RIFF requires, whatever the host's byte order; bits above 16 are dropped.
// 44100 (0xAC44) becomes 44 AC.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// The array type admits only four-character literals; the fifth element is the terminator, which
// is not written.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}
}  // namespace

std::vector<std::uint8_t> encodeWav(const Audio& audio) {
    const std::vector<std::int16_t> pcm = toPcm16(audio);
    const auto channels = static_cast<std::uint32_t>(audio.channels);
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, so the 44-byte header counts as 36.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, kSampleRate);
    // Bytes per second, then bytes per frame: 176400 and 4 for stereo.
    put32(out, kSampleRate * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    for (std::int16_t s : pcm) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

// Only the presence of def.loop matters here; its tempo and bars are not read.
std::vector<std::uint8_t> encodeFor(const SoundDef& def, const Audio& audio) {
    if (!def.path.ends_with(".ogg")) return encodeWav(audio);
    return def.loop ? encodeOggVorbis(audio, kMusicQuality, true) : encodeOggVorbis(audio, kEffectQuality);
}

int writeAll(const std::filesystem::path& outDir, std::ostream& log) {
    int failures = 0;
    for (const SoundDef& def : catalogue()) {
        const std::filesystem::path file = outDir / std::filesystem::path(std::string(def.path));
        // Folder and removal errors land in ec instead of throwing, and do not stop the asset. A
        // folder that could not be made shows up below, when the stream fails to open.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        // A build folder from before a change of format still holds the old file,
        // which the game would find first and the install would carry along.
        for (const char* other : {".wav", ".ogg"})
            if (file.extension() != other) std::filesystem::remove(std::filesystem::path(file).replace_extension(other), ec);
        const Audio audio = def.render();
        const std::vector<std::uint8_t> bytes = encodeFor(def, audio);
        // Checked before the file is opened, so a failed encoding does not truncate an existing
        // file.
        if (bytes.empty()) {
            log << "synth_sounds: cannot encode " << def.path << '\n';
            ++failures;
            continue;
        }
        std::ofstream os(file, std::ios::binary | std::ios::trunc);
        os.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a full disk may only show here; the stream is
        // tested afterwards for open, write and close failures together.
        os.close();
        if (!os) {
            log << "synth_sounds: cannot write " << file.string() << '\n';
            ++failures;
            continue;
        }
        log << "  " << def.path << "  " << audio.seconds() << " s\n";
    }
    return failures;
}

}  // namespace synth
