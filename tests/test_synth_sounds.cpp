// Checks the build-time sound synthesizer: the right files, the right shapes,
// safe levels, seamless music loops (also once compressed and read back), and
// sounds whose character matches how the game uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "synth/synth.h"
#include "tests/test_support.h"

namespace {

// Renders the whole sound catalogue once for the RenderedAssets tests, then measures lengths,
// levels, quiet edges, spectra, loop seams and the bytes written to disk. Each Rendered keeps the
// float audio beside its 16-bit PCM; channel and monoMix turn the PCM into doubles, which
// powerSpectrum and rms reduce to numbers a test can bound. The fixture's vector is shared by its
// tests, which only read it. Two tests work without it: one compares the catalogue's paths with a
// fixed set, the other encodes eight chosen samples and reads the WAV header and data back by
// hand.
constexpr double kRate = synth::kSampleRate;

// -1 dBFS in 16-bit terms.
const int kPeakCeiling = static_cast<int>(32767.0 * std::pow(10.0, -1.0 / 20.0));

// A sound's 16-bit samples, interleaved, with what the catalogue says of it.
struct Sound {
    const synth::SoundDef* def;
    int channels = 1;
    std::vector<std::int16_t> pcm;
    std::size_t frames() const { return channels > 0 ? pcm.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return static_cast<double>(frames()) / kRate; }
};

// The sounds as the build made them, read through the game's own resources from
// the build's assets folder: what the player hears.
class BuiltAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        assets_ = new std::vector<Sound>();
        plk::Resources res(PLK_TEST_ASSETS_DIR);
        for (const synth::SoundDef& def : synth::catalogue()) {
            const std::string file(def.path);
            plk::ClipPtr clip = res.loadClip(file.substr(0, file.size() - 4));
            if (!clip) throw std::runtime_error("the build made no readable " + file);
            assets_->push_back(Sound{&def, clip->channels, clip->samples()});
        }
    }
    static void TearDownTestSuite() {
        delete assets_;
        assets_ = nullptr;
    }
    static const Sound& get(const std::string& path) {
        for (const Sound& r : *assets_)
            if (r.def->path == path) return r;
        throw std::runtime_error("not in catalogue: " + path);
    }
    static std::vector<Sound>* assets_;
};
std::vector<Sound>* BuiltAssets::assets_ = nullptr;

// The synthesizer's own output before it is compressed: for what only it can
// show (its levels, and that a render encodes to the very bytes the build wrote).
struct Rendered : Sound {
    synth::Audio audio;
};

class RenderedAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        assets_ = new std::vector<Rendered>();
        for (const synth::SoundDef& def : synth::catalogue()) {
            Rendered r;
            r.def = &def;
            r.audio = def.render();
            r.channels = r.audio.channels;
            r.pcm = synth::toPcm16(r.audio);
            assets_->push_back(std::move(r));
        }
    }
    static void TearDownTestSuite() {
        delete assets_;
        assets_ = nullptr;
    }
    static std::vector<Rendered>* assets_;
};
std::vector<Rendered>* RenderedAssets::assets_ = nullptr;

std::vector<std::uint8_t> builtBytes(const synth::SoundDef& def) {
    std::ifstream in(std::filesystem::path(PLK_TEST_ASSETS_DIR) / std::string(def.path), std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One channel of interleaved PCM as doubles in [-1, 1].
std::vector<double> channel(const Sound& r, int ch) {
    std::vector<double> out;
    const auto n = static_cast<std::size_t>(r.channels);
    for (std::size_t i = static_cast<std::size_t>(ch); i < r.pcm.size(); i += n) out.push_back(r.pcm[i] / 32768.0);
    return out;
}

std::vector<double> monoMix(const Sound& r) {
    std::vector<double> out(r.frames(), 0.0);
    for (int c = 0; c < r.channels; ++c) {
        const std::vector<double> x = channel(r, c);
        for (std::size_t i = 0; i < x.size(); ++i) out[i] += x[i] / r.channels;
    }
    return out;
}

// Power spectrum via an iterative radix-2 FFT, zero-padded.
std::vector<double> powerSpectrum(const std::vector<double>& x, std::size_t& fftSize) {
    // The radix-2 steps need a power of two: 3000 samples give 4096, and the rest stays zero. The
    // size goes back to the caller, who needs it to turn bins into hertz.
    fftSize = 1;
    while (fftSize < x.size()) fftSize <<= 1;
    std::vector<std::complex<double>> a(fftSize);
    for (std::size_t i = 0; i < x.size(); ++i) a[i] = x[i];
    // Puts the input in bit-reversed order, with j counting upwards from the top bit. For size 8,
    // i = 1 gives j = 4 and i = 3 gives j = 6.
    for (std::size_t i = 1, j = 0; i < fftSize; ++i) {
        std::size_t bit = fftSize >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Swapping only when i < j moves each pair once; at i = 4, j is 1, and a second swap would
        // undo the first.
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins neighbouring transforms of half the length into ones of length len, doubling up to the
    // full size. wl is the rotation from one frequency to the next.
    for (std::size_t len = 2; len <= fftSize; len <<= 1) {
        const double ang = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (std::size_t i = 0; i < fftSize; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                // Both values are taken as copies before the next two lines overwrite their
                // places.
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
    // For real input the upper half mirrors the lower, so only the bins below Nyquist are
    // returned.
    std::vector<double> p(fftSize / 2);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = std::norm(a[i]);
    return p;
}

struct SpectrumStats {
    double centroidHz;
    double fractionAbove(double hz) const {
        double above = 0.0, total = 0.0;
        for (std::size_t i = 0; i < power.size(); ++i) {
            total += power[i];
            // Bin i stands for i * binHz, and a bin exactly at hz counts as above. A silent sound
            // makes the result 0/0, a NaN, which fails any bound it is compared with.
            if (static_cast<double>(i) * binHz >= hz) above += power[i];
        }
        return above / total;
    }
    std::vector<double> power;
    double binHz;
};

SpectrumStats spectrum(const Sound& r) {
    std::size_t n = 0;
    SpectrumStats s{};
    s.power = powerSpectrum(monoMix(r), n);
    s.binHz = kRate / static_cast<double>(n);
    double num = 0.0, den = 0.0;
    for (std::size_t i = 0; i < s.power.size(); ++i) {
        num += static_cast<double>(i) * s.binHz * s.power[i];
        den += s.power[i];
    }
    s.centroidHz = num / den;
    return s;
}

// Nothing is checked here: from + count must not pass the end of x, and count must not be zero.
double rms(const std::vector<double>& x, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(count));
}

TEST(SynthCatalogue, ListsExactlyTheFilesTheGameLoads) {
    const std::set<std::string> expected = {
        "Sound/Effects/gem_1.ogg",
        "Sound/Effects/gem_2.ogg",
        "Sound/Effects/success_playful_22.ogg",
        "Sound/Effects/magic_crystal_interface_04.ogg",
        "Sound/Effects/magic_crystal_interface_29.ogg",
        "Sound/Effects/magic_crystal_interface_42.ogg",
        "Sound/Effects/glass_plink12.ogg",
        "Sound/Effects/button_click.ogg",
        "Sound/Effects/button_click_soft.ogg",
        "Sound/Effects/stage_clear.ogg",
        "Sound/Music/menu_loop.ogg",
        "Sound/Music/ingame_loop.ogg",
    };
    std::set<std::string> actual;
    for (const synth::SoundDef& def : synth::catalogue()) {
        EXPECT_TRUE(actual.insert(std::string(def.path)).second) << "listed twice: " << def.path;
        EXPECT_EQ(def.loop.has_value(), def.path.starts_with("Sound/Music/")) << def.path;
    }
    EXPECT_EQ(actual, expected);
}

TEST(SynthWav, EncodesCanonical16BitPcmWithRoundingAndClamping) {
    synth::Audio a;
    a.channels = 2;
    a.samples = {0.0f, 1.0f, -1.0f, 0.5f, 1.5f, -1.5f, 0.25f / 32767.0f, 0.75f / 32767.0f};
    const std::vector<std::uint8_t> w = synth::encodeWav(a);
    // The bytes are joined by hand, lowest first, so the check does not depend on the byte order
    // of the machine.
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(w[at] | w[at + 1] << 8 | w[at + 2] << 16 | w[at + 3] << 24);
    };
    const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(w[at] | w[at + 1] << 8); };
    const auto s16 = [&](std::size_t at) { return static_cast<std::int16_t>(u16(at)); };

    // An assertion, because the reads below index w unchecked: 44 header bytes plus eight samples
    // of two bytes make 60.
    ASSERT_EQ(w.size(), 44u + 16u);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), w.size() - 8);
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u);            // PCM
    EXPECT_EQ(u16(22), 2u);            // channels
    EXPECT_EQ(u32(24), 44100u);        // sample rate
    EXPECT_EQ(u32(28), 44100u * 4u);   // byte rate
    EXPECT_EQ(u16(32), 4u);            // block align
    EXPECT_EQ(u16(34), 16u);           // bits per sample
    EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
    EXPECT_EQ(u32(40), 16u);

    // The scale is 32767: 0.5 gives 16383.5 and rounds to 16384, and the last two inputs give 0.25
    // and 0.75, so 0 and 1. Full scale down is -32767, while -1.5 is clamped to -32768.
    const std::vector<std::int16_t> expected = {0, 32767, -32767, 16384, 32767, -32768, 0, 1};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s16(44 + 2 * i), expected[i]) << "sample " << i;
}

TEST_F(BuiltAssets, HaveTheLengthsAndChannelsTheGameExpects) {
    struct Shape {
        double minSeconds, maxSeconds;
        bool stereoAllowed;
    };
    const std::map<std::string, Shape> shapes = {
        {"Sound/Effects/gem_1.ogg", {0.06, 0.12, false}},
        {"Sound/Effects/gem_2.ogg", {0.06, 0.12, false}},
        {"Sound/Effects/success_playful_22.ogg", {0.4, 0.6, false}},
        {"Sound/Effects/magic_crystal_interface_04.ogg", {0.25, 0.4, false}},
        {"Sound/Effects/magic_crystal_interface_29.ogg", {0.3, 0.5, false}},
        {"Sound/Effects/magic_crystal_interface_42.ogg", {0.3, 0.5, false}},
        {"Sound/Effects/glass_plink12.ogg", {0.3, 0.5, false}},
        {"Sound/Effects/button_click.ogg", {0.04, 0.08, false}},
        {"Sound/Effects/button_click_soft.ogg", {0.04, 0.08, false}},
        {"Sound/Effects/stage_clear.ogg", {1.3, 1.8, false}},
        {"Sound/Music/menu_loop.ogg", {30.0, 40.0, true}},
        {"Sound/Music/ingame_loop.ogg", {30.0, 40.0, true}},
    };
    for (const Sound& r : *assets_) {
        SCOPED_TRACE(std::string(r.def->path));
        const Shape& s = shapes.at(std::string(r.def->path));
        EXPECT_GE(r.seconds(), s.minSeconds);
        EXPECT_LE(r.seconds(), s.maxSeconds);
        EXPECT_TRUE(r.channels == 1 || (s.stereoAllowed && r.channels == 2));
        EXPECT_EQ(r.pcm.size() % static_cast<std::size_t>(r.channels), 0u);
    }
}

TEST_F(RenderedAssets, PeakJustBelowMinusOneDbfsWithoutClipping) {
    for (const Rendered& r : *assets_) {
        SCOPED_TRACE(std::string(r.def->path));
        int peak = 0;
        // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
        for (std::int16_t s : r.pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
        // The ceiling works out to 29203, and a quarter of it, 7300, is the lower bound.
        EXPECT_LE(peak, kPeakCeiling);
        EXPECT_GE(peak, kPeakCeiling / 4) << "normalisation should leave every file well above -13 dBFS";
        // Looks at the floats, since integer PCM can no longer show a NaN or an infinity. The
        // assertion stops at the first bad sample instead of reporting thousands.
        for (float f : r.audio.samples) ASSERT_TRUE(std::isfinite(f));
    }
}

TEST_F(BuiltAssets, EffectsStartAndEndOnSilence) {
    for (const Sound& r : *assets_) {
        if (r.def->loop) continue;
        SCOPED_TRACE(std::string(r.def->path));
        const std::vector<double> x = monoMix(r);
        EXPECT_LT(std::abs(x.front()), 0.01) << "an effect that starts mid-wave clicks";
        const std::size_t tail = static_cast<std::size_t>(0.002 * kRate);
        double tailPeak = 0.0;
        for (std::size_t i = x.size() - tail; i < x.size(); ++i) tailPeak = std::max(tailPeak, std::abs(x[i]));
        EXPECT_LT(tailPeak, 0.005) << "an effect cut off while still ringing clicks";
    }
}

TEST_F(BuiltAssets, EffectsHaveTheToneTheirUseCallsFor) {
    struct Tone {
        const char* path;
        double minCentroidHz, maxCentroidHz;
    };
    // Taps play constantly and must stay low-mid and soft; crystal and glass
    // sounds should read as bright.
    const Tone tones[] = {
        {"Sound/Effects/gem_1.ogg", 0.0, 1500.0},
        {"Sound/Effects/gem_2.ogg", 0.0, 1500.0},
        {"Sound/Effects/button_click_soft.ogg", 0.0, 1500.0},
        {"Sound/Effects/button_click.ogg", 800.0, 3000.0},
        {"Sound/Effects/magic_crystal_interface_04.ogg", 1800.0, 8000.0},
        {"Sound/Effects/magic_crystal_interface_29.ogg", 1500.0, 8000.0},
        {"Sound/Effects/magic_crystal_interface_42.ogg", 1500.0, 8000.0},
        {"Sound/Effects/glass_plink12.ogg", 1500.0, 8000.0},
    };
    for (const Tone& t : tones) {
        SCOPED_TRACE(t.path);
        const double c = spectrum(get(t.path)).centroidHz;
        EXPECT_GE(c, t.minCentroidHz);
        EXPECT_LE(c, t.maxCentroidHz);
    }
    // Gem taps: almost nothing up where a harsh transient would live.
    EXPECT_LT(spectrum(get("Sound/Effects/gem_1.ogg")).fractionAbove(5000.0), 0.01);
    EXPECT_LT(spectrum(get("Sound/Effects/gem_2.ogg")).fractionAbove(5000.0), 0.01);
}

TEST_F(BuiltAssets, SuccessChimeSurvivesTripleSpeedPlayback) {
    // Played at up to 3x speed: anything above a third of Nyquist would fold
    // back as aliasing, so the chime must keep its energy below that.
    const SpectrumStats s = spectrum(get("Sound/Effects/success_playful_22.ogg"));
    EXPECT_LT(s.fractionAbove(kRate / 6.0), 0.001);
    EXPECT_GT(s.centroidHz, 600.0) << "should still be bright at 1x";
}

TEST_F(BuiltAssets, MusicLoopsAreWholeBarsAndSeamless) {
    for (const Sound& r : *assets_) {
        if (!r.def->loop) continue;
        SCOPED_TRACE(std::string(r.def->path));
        const synth::LoopInfo& loop = *r.def->loop;
        const double exactFrames = loop.bars * loop.beatsPerBar * 60.0 / loop.bpm * kRate;
        EXPECT_NEAR(exactFrames, std::round(exactFrames), 1e-6) << "bar length must be a whole number of samples";
        EXPECT_EQ(r.frames(), static_cast<std::size_t>(std::llround(exactFrames)));
        EXPECT_GE(r.seconds(), 30.0);

        const std::size_t n = r.frames(), window = 2048;
        const std::vector<double> mono = monoMix(r);
        const double overall = rms(mono, 0, n);
        for (int c = 0; c < r.channels; ++c) {
            const std::vector<double> x = channel(r, c);
            // The jump from the last sample to the first must look like any
            // neighbouring pair around it, not like a cut.
            double localMax = 0.0;
            for (std::size_t i = n - window; i + 1 < n; ++i) localMax = std::max(localMax, std::abs(x[i + 1] - x[i]));
            for (std::size_t i = 0; i + 1 < window; ++i) localMax = std::max(localMax, std::abs(x[i + 1] - x[i]));
            EXPECT_LE(std::abs(x.front() - x.back()), 1.5 * localMax + 2.0 / 32768.0) << "channel " << c;
        }
        // No fade to silence on either side of the seam.
        const std::size_t half = static_cast<std::size_t>(0.5 * kRate);
        EXPECT_GT(rms(mono, 0, half), 0.25 * overall);
        EXPECT_GT(rms(mono, n - half, half), 0.25 * overall);
    }
}

TEST_F(RenderedAssets, RenderAgainToTheBytesTheBuildWrote) {
    for (const Rendered& r : *assets_) {
        SCOPED_TRACE(std::string(r.def->path));
        const std::vector<std::uint8_t> onDisk = builtBytes(*r.def);
        ASSERT_FALSE(onDisk.empty());
        // A second, independent render and encoding must match byte for byte: the
        // assets are rebuilt every build, and two builds of the package must be alike.
        EXPECT_TRUE(onDisk == synth::encodeFor(*r.def, r.audio));
        // A build folder from before the music was Ogg Vorbis held WAV loops: the
        // build must not leave one beside the file the game reads.
        std::filesystem::path other = std::filesystem::path(PLK_TEST_ASSETS_DIR) / std::string(r.def->path);
        EXPECT_FALSE(std::filesystem::exists(other.replace_extension(".wav")));
    }
}

// The sounds as the game hears them: written as Ogg Vorbis and read back through
// the game's own resources. Lossy, but of the same length and in the right channels;
// the effects still start and end on silence and the chime stays clear of aliasing;
// the loops, read a quarter of a second at a time and wrapping at the end as the
// streaming player does, still have no step at the seam.
TEST_F(RenderedAssets, ReadBackThroughTheGameTheyKeepTheirShape) {
    plk::Resources res(PLK_TEST_ASSETS_DIR);
    std::size_t oggBytes = 0, wavBytes = 0;
    for (const Rendered& r : *assets_) {
        SCOPED_TRACE(std::string(r.def->path));
        ASSERT_TRUE(r.def->path.ends_with(".ogg"));
        oggBytes += std::filesystem::file_size(std::filesystem::path(PLK_TEST_ASSETS_DIR) / std::string(r.def->path));
        wavBytes += 44 + r.pcm.size() * 2;

        std::string name(r.def->path);
        plk::ClipPtr clip = res.loadClip(name.substr(0, name.size() - 4));
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->channels, r.audio.channels);
        EXPECT_EQ(clip->sampleRate, synth::kSampleRate);
        const std::size_t n = r.audio.frames(), ch = std::size_t(r.audio.channels);
        ASSERT_EQ(clip->frames(), n);
        const std::vector<std::int16_t>& whole = clip->samples();
        ASSERT_EQ(whole.size(), n * ch);

        for (std::size_t c = 0; c < ch; ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            // Near the rendered sound (a swapped or shifted channel is far from it).
            double signal = 0.0, noise = 0.0;
            for (std::size_t i = c; i < whole.size(); i += ch) {
                const double want = r.pcm[i], got = whole[i];
                signal += want * want;
                noise += (got - want) * (got - want);
            }
            EXPECT_GT(10.0 * std::log10(signal / noise), 15.0);
        }

        if (!r.def->loop) {
            EXPECT_LT(std::abs(whole.front()) / 32768.0, 0.01) << "an effect that starts mid-wave clicks";
            int tailPeak = 0;
            for (std::size_t i = whole.size() - std::size_t(0.002 * kRate); i < whole.size(); ++i)
                tailPeak = std::max(tailPeak, std::abs(int(whole[i])));
            EXPECT_LT(tailPeak / 32768.0, 0.005) << "an effect cut off while still ringing clicks";
            if (r.def->path == "Sound/Effects/success_playful_22.ogg") {
                const Sound heard{r.def, r.channels, whole};
                EXPECT_LT(spectrum(heard).fractionAbove(kRate / 6.0), 0.001) << "it would alias at triple speed";
            }
            continue;
        }

        // Twice round, in blocks that do not divide the loop.
        const std::size_t block = synth::kSampleRate / 4;
        std::vector<std::int16_t> heard, part(block * ch);
        for (std::size_t next = 0, total = 0; total < 2 * n;) {
            if (next >= n) next = 0;
            const std::size_t got = clip->read(next, std::min(block, n - next), part.data());
            ASSERT_GT(got, 0u) << "at frame " << next;
            heard.insert(heard.end(), part.begin(), part.begin() + std::ptrdiff_t(got * ch));
            next += got;
            total += got;
        }
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), heard.begin())) << "the first time round";
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), heard.begin() + std::ptrdiff_t(n * ch))) << "the second";
        for (std::size_t c = 0; c < ch; ++c) {
            // The wrap from the last frame to the first like any step around it.
            const auto at = [&](std::size_t f) { return double(whole[f * ch + c]); };
            double local = 0.0;
            for (std::size_t f = n - 2048; f + 1 < n; ++f) local = std::max(local, std::abs(at(f + 1) - at(f)));
            for (std::size_t f = 0; f + 1 < 2048; ++f) local = std::max(local, std::abs(at(f + 1) - at(f)));
            EXPECT_LE(std::abs(at(0) - at(n - 1)), 1.5 * local + 2.0) << "channel " << c;
        }
    }
    EXPECT_LT(oggBytes, wavBytes / 10) << "the sounds together should shrink to a tenth of their WAV or less";
}

}  // namespace
