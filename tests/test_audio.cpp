// Sound clips by resource path, WAV decoding, audio sources and the recording device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/resources.h"
#include "tests/test_support.h"

using namespace plk;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low 16 bits of v, low byte first, as RIFF files store numbers; anything above bit 15
// is dropped. For example, 0x1234 becomes 0x34, 0x12.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
// Low half first, so that with put16 the four bytes come out in little-endian order.
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so a tag shorter than four needs its padding
// written out, as in "fmt " with its space.
void putTag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// A RIFF/WAVE file as writers make them, with the knobs the cases below turn.
struct Wav {
    // The defaults describe 16-bit mono PCM at 8000 Hz, so a case names only what it changes.
    // Designated initializers must follow the order in which the fields are declared here, so
    // moving a field can stop the cases below from compiling.
    std::uint32_t format = 1, channels = 1, rate = 8000, bits = 16;
    Bytes data{};
    bool extensible = false;
    bool oddChunkFirst = false;                  // a 3-byte chunk (padded) before "fmt "
    // Left empty, the header gives the real byte count of `data`.
    std::optional<std::uint32_t> dataSizeField{};  // what the data header claims
    // The size the fmt header claims. Above 16, encode() adds zero bytes to match; below 16 it
    // still writes the full 16 bytes, so only the claim is short.
    std::uint32_t fmtSize = 16;
    size_t listBefore = 0;  // a chunk of this many bytes before "fmt "

    // Writes the RIFF header, the optional LIST chunks, fmt and then data. With the default fields
    // fmt starts at byte 12, its body at 20, the data header at 36 and the samples at 44; the
    // tests that cut or patch encoded files count on these offsets.
    Bytes encode() const {
        Bytes b;
        putTag(b, "RIFF");
        put32(b, 0);  // readers must not trust it
        putTag(b, "WAVE");
        if (oddChunkFirst) {
            putTag(b, "LIST");
            put32(b, 3);
            // The size field says 3 but four bytes go in, because RIFF chunks start on even
            // offsets. A reader that skipped just 3 would look for the next tag one byte too
            // early.
            b.insert(b.end(), {'a', 'b', 'c', 0});
        }
        // No pad byte is written here, so the length has to be even, as the 5000 used below is.
        if (listBefore) {
            putTag(b, "LIST");
            put32(b, static_cast<std::uint32_t>(listBefore));
            b.insert(b.end(), listBefore, 'x');
        }
        putTag(b, "fmt ");
        // An extensible fmt body is the 16 common bytes, a 2-byte extension size and 22 bytes of
        // extension, 40 together. The format field then holds 0xFFFE and the real code moves into
        // the extension.
        put32(b, extensible ? 40 : fmtSize);
        put16(b, extensible ? 0xFFFE : format);
        put16(b, channels);
        put32(b, rate);
        put32(b, rate * channels * bits / 8);
        put16(b, channels * bits / 8);
        put16(b, bits);
        if (extensible) {
            // The 22 bytes counted here are the valid bits (2), the channel mask (4) and the
            // sub-format GUID (2 + 14).
            put16(b, 22);
            put16(b, bits);
            // The speaker mask: front centre for mono, front left and right for the rest.
            put32(b, channels == 1 ? 4 : 3);
            put16(b, format);  // the sub-format GUID starts with the format code
            b.insert(b.end(), 14, 0);
        } else if (fmtSize > 16) {
            // With fmtSize 18 this adds two zero bytes, which read as an extension size of 0.
            b.insert(b.end(), fmtSize - 16, 0);
        }
        putTag(b, "data");
        put32(b, dataSizeField.value_or(static_cast<std::uint32_t>(data.size())));
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
};

// The cast wraps negative samples into two's complement, so -1 is stored as 0xFF 0xFF.
Bytes pcm16(std::initializer_list<int> samples) {
    Bytes b;
    for (int s : samples) put16(b, static_cast<std::uint16_t>(s));
    return b;
}
Bytes f32(std::initializer_list<float> samples) {
    Bytes b;
    for (float s : samples) put32(b, std::bit_cast<std::uint32_t>(s));
    return b;
}

// Each case encodes a Wav and compares the decoder's 16-bit output with samples worked out by
// hand. All cases keep the default rate, which is why 8000 can be checked for the whole table.
TEST(WavDecode, FormatsThatDecode) {
    struct Case {
        const char* name;
        Wav wav;
        std::vector<std::int16_t> samples;
        int channels;
    };
    Wav stereo{.channels = 2, .data = pcm16({1, -1, 2, -2, 3, -3})};
    // 8-bit samples are unsigned around 128: 128 gives 0, 255 gives 127 * 256 = 32512, and 0 gives
    // -128 * 256 = -32768.
    Wav u8{.bits = 8, .data = {128, 255, 0}};
    // Little-endian 0x123456 and 0xFEDCBA. Dropping the lowest byte leaves 0x1234 and 0xFEDC,
    // which is -292 as a signed 16-bit value.
    Wav s24{.bits = 24, .data = {0x56, 0x34, 0x12, 0xBA, 0xDC, 0xFE}};
    // The values are 0x12340000 and 0x80000000; their upper halves are 0x1234 and -32768.
    Wav s32{.bits = 32, .data = {0, 0, 0x34, 0x12, 0, 0, 0, 0x80}};
    // The scale is 32767: 0.5 gives 16383.5, rounded to 16384, and -1.0 gives -32767 rather than
    // -32768. 2.0 is clamped to 32767 and NaN becomes 0.
    Wav flt{.format = 3, .bits = 32, .data = f32({0.5f, -1.0f, 2.0f, std::nanf("")})};
    Wav ext{.data = pcm16({7, -7}), .extensible = true};
    Wav odd{.data = pcm16({5}), .oddChunkFirst = true};
    // The claimed size runs far past the end of the file, so the decoder has to stop at the bytes
    // that are there.
    Wav streamed{.data = pcm16({1, 2, 3}), .dataSizeField = 0xFFFFFFFF};
    Wav longFmt{.data = pcm16({9}), .fmtSize = 18};
    Wav empty{.data = {}};
    streamed.data.push_back(0x7f);  // half a sample at the end is dropped
    const Case cases[] = {
        {"16-bit mono", Wav{.data = pcm16({0, 1000, -1000, 32767, -32768})}, {0, 1000, -1000, 32767, -32768}, 1},
        {"16-bit stereo", stereo, {1, -1, 2, -2, 3, -3}, 2},
        {"8-bit, unsigned", u8, {0, 32512, -32768}, 1},
        {"24-bit keeps the top 16 bits", s24, {0x1234, -292}, 1},
        {"32-bit PCM", s32, {0x1234, -32768}, 1},
        {"float, clamped, NaN silent", flt, {16384, -32767, 32767, 0}, 1},
        {"extensible header", ext, {7, -7}, 1},
        {"odd chunk padded before fmt", odd, {5}, 1},
        {"data size left open by a streaming writer", streamed, {1, 2, 3}, 1},
        {"fmt with an extension size", longFmt, {9}, 1},
        {"no samples", empty, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = Resources::decodeWav(c.wav.encode());
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->samples(), c.samples);
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->sampleRate, 8000);
        // The length counts frames, not samples: the stereo case has 6 samples in 2 channels, so 3
        // frames and 3/8000 s.
        EXPECT_FLOAT_EQ(clip->lengthSeconds(), float(c.samples.size() / c.channels) / 8000.0f);
    }
}

// Starts from files that would decode and spoils one thing in each, so a null result can be put
// down to that one thing.
TEST(WavDecode, WhatIsNotAClip) {
    Wav good{.data = pcm16({1, 2})};
    auto bytes = [](Wav w) { return w.encode(); };
    Bytes rifx = good.encode();
    rifx[3] = 'X';
    Bytes notWave = good.encode();
    notWave[8] = 'A';
    Bytes noData = good.encode();
    // Keeps the 12-byte RIFF header, the 8-byte chunk header and the 16-byte fmt body, and drops
    // everything from the data header on.
    noData.resize(12 + 8 + 16);
    Bytes noFmt = good.encode();
    // Takes out the 24 bytes of the fmt chunk, header and body, so data follows directly after
    // "WAVE".
    noFmt.erase(noFmt.begin() + 12, noFmt.begin() + 12 + 8 + 16);
    Bytes cutInFmt = good.encode();
    // Leaves 10 of the 16 bytes that the fmt header promises.
    cutInFmt.resize(12 + 8 + 10);
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"nothing", {}},
        {"RIFX", rifx},
        {"not WAVE", notWave},
        {"no data chunk", noData},
        {"no fmt chunk", noFmt},
        {"cut inside fmt", cutInFmt},
        {"fmt too short", bytes(Wav{.data = pcm16({1}), .fmtSize = 14})},
        {"12-bit", bytes(Wav{.bits = 12, .data = pcm16({1})})},
        {"three channels", bytes(Wav{.channels = 3, .data = pcm16({1, 2, 3})})},
        {"ADPCM", bytes(Wav{.format = 2, .bits = 4, .data = {1, 2}})},
        {"64-bit float", bytes(Wav{.format = 3, .bits = 64, .data = Bytes(8, 0)})},
        {"no sample rate", bytes(Wav{.rate = 0, .data = pcm16({1})})},
    };
    for (auto& [name, b] : cases) EXPECT_EQ(Resources::decodeWav(b), nullptr) << name;
}

// Both slash styles come out as forward slashes. What gets no result is an empty path, one that
// starts at a root or a drive, and one with an empty, "." or ".." segment, a trailing slash
// included.
TEST(ResourcePath, Normalise) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"Sound/Effects/gem_1", "Sound/Effects/gem_1"},
        {"Sound\\Effects\\glass_plink12", "Sound/Effects/glass_plink12"},
        {"Sound\\Effects/mixed", "Sound/Effects/mixed"},
        {"one", "one"},
        {"a..b/c.d", "a..b/c.d"},  // dots inside a name are a name
        {"", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\Sound\\x", std::nullopt},
        {"C:\\Sound\\x", std::nullopt},
        {"..", std::nullopt},
        {"Sound/../../x", std::nullopt},
        {"Sound\\..\\x", std::nullopt},
        {"./Sound/x", std::nullopt},
        {"Sound//x", std::nullopt},
        {"Sound/x/", std::nullopt},
        {"Sound\\", std::nullopt},
    };
    for (auto& [in, want] : cases) EXPECT_EQ(Resources::normalise(in), want) << '"' << in << '"';
}

struct ResourcesTest : ::testing::Test {
    // Declared before `root`, whose initializer reads dir.path. The assets folder sits one level
    // below the temporary directory, which leaves room for files beside the root.
    test::TempDir dir{"plk-audio"};
    fs::path root = dir.path / "assets";
    // An output stream does not create missing folders, so these must exist before write() puts
    // anything under Sound/Effects.
    void SetUp() override { fs::create_directories(root / "Sound" / "Effects"); }
    void write(const fs::path& p, const Bytes& b) {
        // The stream closes when the function returns, so the whole file is written before a test
        // loads it.
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

TEST_F(ResourcesTest, LoadsCachesAndNamesTheClip) {
    // 22050 mono frames of two bytes each at 44100 frames a second.
    Wav tone{.rate = 44100, .data = Bytes(22050 * 2, 0)};  // half a second
    write(root / "Sound" / "Effects" / "tone.wav", tone.encode());
    Resources res(root.string());

    ClipPtr a = res.loadClip("Sound\\Effects\\tone");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->path, "Sound/Effects/tone");
    EXPECT_FLOAT_EQ(a->lengthSeconds(), 0.5f);
    EXPECT_EQ(res.loadClip("Sound/Effects/tone"), a);  // one clip for both spellings
}

// A clip from a file holds only its header until asked; what it then reads, whole
// or a part at a time, is what decoding the whole file gives.
TEST_F(ResourcesTest, AClipReadsItsFileOnDemandAsTheDecoderWould) {
    Bytes ramp;
    // Neighbouring samples differ by 21, so a read that starts one sample off shows up. The last
    // eleven, from i = 2989, pass 32767 and wrap in the cast, which does no harm because both
    // sides read the same bytes.
    for (int i = 0; i < 3000; ++i) put16(ramp, static_cast<std::uint16_t>(i * 21 - 30000));
    Bytes ramp24;
    for (int i = 0; i < 900; ++i) ramp24.insert(ramp24.end(), {std::uint8_t(i), std::uint8_t(i * 7), std::uint8_t(i * 3)});
    const std::vector<std::pair<const char*, Wav>> cases = {
        {"16-bit stereo", Wav{.channels = 2, .data = ramp}},
        {"24-bit mono", Wav{.bits = 24, .data = ramp24}},
        {"8-bit", Wav{.bits = 8, .data = Bytes(ramp.begin(), ramp.begin() + 999)}},
        {"float", Wav{.format = 3, .bits = 32, .data = f32({0.25f, -0.5f, 1.5f, 0.0f, 0.125f})}},
        {"headers longer than the first block", Wav{.data = ramp, .listBefore = 5000}},
        {"data size left open", Wav{.data = ramp, .dataSizeField = 0xFFFFFFFF}},
    };
    for (auto& [name, wav] : cases) {
        SCOPED_TRACE(name);
        const Bytes bytes = wav.encode();
        write(root / "clip.wav", bytes);
        // A new Resources for each case, because clips are cached by path and every case writes
        // the same clip.wav.
        Resources res(root.string());
        ClipPtr clip = res.loadClip("clip");
        auto whole = Resources::decodeWav(bytes);
        ASSERT_TRUE(clip && whole);
        EXPECT_EQ(clip->frames(), whole->frames());
        EXPECT_EQ(clip->channels, whole->channels);
        EXPECT_FLOAT_EQ(clip->lengthSeconds(), whole->lengthSeconds());
        const size_t n = clip->frames(), ch = size_t(clip->channels);
        // Frame ranges: the whole clip, a piece from the second frame, one that runs over the end
        // (10 asked, 3 given) and one that starts at the end and gives 0. n - 3 is unsigned, so
        // each clip needs at least 3 frames. The float clip has 5, so {1, 7} gives 4 there.
        for (auto [first, count] : std::vector<std::pair<size_t, size_t>>{{0, n}, {1, 7}, {n - 3, 10}, {n, 1}}) {
            // Prefilled with a marker value rather than zeros, so samples that read() counts but
            // does not write are not mistaken for silence.
            std::vector<std::int16_t> part(count * ch, 0x5555);
            const size_t got = clip->read(first, count, part.data());
            ASSERT_EQ(got, std::min(count, n - first)) << first;
            part.resize(got * ch);
            // read() counts in frames while samples() is interleaved, hence the factor of the
            // channel count.
            EXPECT_TRUE(std::equal(part.begin(), part.end(), whole->samples().begin() + std::ptrdiff_t(first * ch)))
                << first;
        }
        // Asked for only after the partial reads, so those had to find their samples without the
        // whole clip having been requested first.
        EXPECT_EQ(clip->samples(), whole->samples());
    }
}

// Found out on first use: one message, and the clip stays silent; nothing is held
// of a damaged file.
TEST_F(ResourcesTest, AFileThatGoesBadAfterLoadingPlaysSilentWithOneMessage) {
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"removed", [](const fs::path& f) { fs::remove(f); }},
        {"cut inside the samples", [](const fs::path& f) { fs::resize_file(f, 60); }},
    };
    for (auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        // 12 samples make 24 bytes after a 44-byte header, 68 in all. Cutting the file to 60
        // leaves the header whole and 8 of the 12 samples.
        write(root / "clip.wav", Wav{.data = pcm16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})}.encode());
        Resources res(root.string());
        ClipPtr clip = res.loadClip("clip");
        ASSERT_NE(clip, nullptr);
        // The damage comes after loadClip has succeeded, so only the later reading of samples can
        // meet it.
        damage(root / "clip.wav");
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(clip->samples().empty());
        // The second call must find the failure remembered; reporting it again would make the line
        // count below 2.
        EXPECT_TRUE(clip->samples().empty());
        std::int16_t part[12];
        // Even in the cut file, where 8 samples remain, the clip gives nothing rather than a part.
        EXPECT_EQ(clip->read(0, 12, part), 0u);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FLOAT_EQ(clip->lengthSeconds(), 12.0f / 8000.0f);  // the timing a recording device tells
    }
}

TEST_F(ResourcesTest, FailuresAreNullAndSaidOncePerClip) {
    write(root / "Sound" / "Effects" / "bad.wav", Bytes{'n', 'o', 'p', 'e'});
    write(dir.path / "outside.wav", Wav{.data = pcm16({1})}.encode());  // real, but not under the root
    // A directory with a clip's file name: the path exists, but there is no file to read.
    fs::create_directory(root / "Sound" / "Effects" / "folder.wav");
    Resources res(root.string());
    for (const char* path : {"Sound/Effects/missing", "Sound/Effects/bad", "../outside", "Sound/Effects/folder"}) {
        SCOPED_TRACE(path);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(res.loadClip(path), nullptr);
        // Loading again returns null without a second message, so the failure has to be remembered
        // for each path.
        EXPECT_EQ(res.loadClip(path), nullptr);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    ::testing::internal::CaptureStderr();
    // With an empty root there is nowhere to look. The message is captured just to keep it out of
    // the test output; its text is not checked.
    EXPECT_EQ(Resources("").loadClip("Sound/Effects/gem_1"), nullptr);
    ::testing::internal::GetCapturedStderr();
}

TEST(GameSounds, TheSynthesizedEffectsLoad) {
    Resources res(PLK_TEST_ASSETS_DIR);
    for (const char* path : {"Sound/Effects/gem_1", "Sound/Effects/gem_2", "Sound/Effects/success_playful_22",
                             "Sound/Effects/magic_crystal_interface_04", "Sound/Effects/magic_crystal_interface_29",
                             "Sound/Effects/magic_crystal_interface_42", "Sound\\Effects\\glass_plink12"}) {
        ClipPtr c = res.loadClip(path);
        ASSERT_NE(c, nullptr) << path;
        EXPECT_GT(c->lengthSeconds(), 0.0f) << path;
        // The frame count and the decoded samples have to agree for every real asset.
        EXPECT_EQ(c->samples().size(), c->frames() * size_t(c->channels)) << path;
    }
}

// The recording device, also counting voices and keeping each voice's last gain.
class CountingDevice : public RecordingAudioDevice {
public:
    // Voices created minus voices destroyed, so a leaked voice leaves it above zero.
    int live = 0;
    // Entries stay after a voice is destroyed, so this map does not tell which voices are alive.
    std::map<VoiceId, float> gain;
    VoiceId createVoice() override { ++live; return RecordingAudioDevice::createVoice(); }
    void destroyVoice(VoiceId v) override { --live; RecordingAudioDevice::destroyVoice(v); }
    void setGain(VoiceId v, float g) override { gain[v] = g; RecordingAudioDevice::setGain(v, g); }
};

ClipPtr makeClip(float seconds, const char* path = "Sound/Effects/test") {
    // Silent mono samples held in memory, so no file is needed: 0.5 s is 22050 zeros. The path is
    // what the play log later shows as the clip's name.
    auto c = std::make_shared<AudioClip>(44100, 1, std::vector<std::int16_t>(static_cast<size_t>(seconds * 44100), 0));
    c->path = path;
    return c;
}

struct SourceTest : ::testing::Test {
    // Must stay above `engine`: config() sets this pointer while the engine is being constructed,
    // and a later declaration would reset it to null afterwards.
    CountingDevice* device = nullptr;
    Engine engine{config()};
    ClipPtr halfSecond = makeClip(0.5f);

    EngineConfig config() {
        EngineConfig c;
        auto d = std::make_unique<CountingDevice>();
        // The raw pointer is taken before ownership moves into the config; it is usable only as
        // long as the engine keeps the device.
        device = d.get();
        c.audio = std::move(d);
        return c;
    }
    AudioSource* source(const char* name) {
        auto* s = engine.createObject(name)->addComponent<AudioSource>();
        s->clip = halfSecond;
        return s;
    }
    double now() { return engine.time().time(); }
};

TEST_F(SourceTest, PlayLogsWhoWhatHowAndWhen) {
    // Two frames bring the game time to 0.2, the time the first play must carry.
    engine.frame(0.1);
    engine.frame(0.1);
    AudioSource* s = source("gem red");
    EXPECT_EQ(device->live, 0);  // no voice until one is needed
    s->setVolume(0.25f);
    s->setPitch(1.5f);
    s->play();
    // Loop and clip change after the first play, whose record must still show the old values: a
    // play is logged as it stood when it was made.
    s->loop = true;
    s->clip = makeClip(1.0f, "Sound/Music/menu_loop");
    s->play();

    auto plays = device->takePlays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].source, "gem red");
    EXPECT_EQ(plays[0].clip, "Sound/Effects/test");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.25f);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1.5f);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_NEAR(plays[0].time, 0.2, 1e-6);
    EXPECT_EQ(plays[1].clip, "Sound/Music/menu_loop");
    EXPECT_TRUE(plays[1].loop);
    EXPECT_EQ(device->live, 1);  // both plays on the source's one voice
    // takePlays() hands each record out once, while plays() still lists both.
    EXPECT_TRUE(device->takePlays().empty());
    EXPECT_EQ(device->plays().size(), 2u);
}

TEST_F(SourceTest, IsPlayingFollowsGameTimeAtThePitch) {
    // The two times lie 0.05 s on either side of the moment the clip should end at that pitch.
    struct Case { float pitch; double stillAt, doneAt; };
    // 0.5 s of clip: 0.25 s at pitch 2, 1 s at pitch 0.5.
    for (Case c : {Case{1.0f, 0.45, 0.55}, Case{2.0f, 0.2, 0.3}, Case{0.5f, 0.95, 1.05}}) {
        SCOPED_TRACE(c.pitch);
        AudioSource* s = source("gem");
        s->setPitch(c.pitch);
        s->play();
        const double t0 = now();
        EXPECT_TRUE(s->isPlaying());
        engine.frame(c.stillAt);
        EXPECT_TRUE(s->isPlaying());
        engine.frame(c.doneAt - c.stillAt);
        EXPECT_FALSE(s->isPlaying()) << now() - t0;
    }
}

// Checks that pitch and volume set during a sound act on it at once, and that the part already
// played is not counted again at the new pitch.
TEST_F(SourceTest, ChangesReachAPlayingVoice) {
    AudioSource* s = source("gem");
    s->play();
    engine.frame(0.25);  // half the clip is left
    s->setPitch(0.5f);   // ... and now lasts 0.5 s
    s->setVolume(0.3f);
    // Only this source has played, so the first entry in the map is its voice.
    EXPECT_FLOAT_EQ(device->gain.begin()->second, 0.3f);
    engine.frame(0.45);
    EXPECT_TRUE(s->isPlaying());
    // 0.55 s after the pitch change, just past the 0.5 s that were left.
    engine.frame(0.1);
    EXPECT_FALSE(s->isPlaying());

    s->play();
    s->stop();
    EXPECT_FALSE(s->isPlaying());

    s->loop = true;
    s->play();
    // 200 times the clip's length, so only looping can explain that it still plays; stop() is what
    // ends it.
    engine.frame(100.0);
    EXPECT_TRUE(s->isPlaying());
    s->stop();
    EXPECT_FALSE(s->isPlaying());
}

// Volume is held to 0 to 1, with NaN taken as 0. A pitch that is zero, negative or infinite falls
// back to 1, while 2.5 passes unchanged, so pitch is not capped at 1.
TEST_F(SourceTest, OddValuesAreKeptSafe) {
    AudioSource* s = source("gem");
    const std::vector<std::pair<float, float>> volumes = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}};
    for (auto [in, want] : volumes) {
        s->setVolume(in);
        EXPECT_EQ(s->volume(), want) << in;
    }
    const std::vector<std::pair<float, float>> pitches = {{2.5f, 2.5f}, {0.0f, 1.0f}, {-2.0f, 1.0f}, {INFINITY, 1.0f}};
    for (auto [in, want] : pitches) {
        s->setPitch(in);
        EXPECT_EQ(s->pitch(), want) << in;
    }
}

TEST_F(SourceTest, NoClipIsSilentAndHarmless) {
    AudioSource* s = source("gem");
    s->play();
    // Makes sure a sound is running first, so the silence below comes from the null clip.
    ASSERT_TRUE(s->isPlaying());
    s->clip = engine.resources().loadClip("Sound/Effects/not_there");  // null, as a failed load leaves it
    s->play();  // replaces the sound with silence
    EXPECT_FALSE(s->isPlaying());
    s->stop();
    auto plays = device->takePlays();
    // Playing without a clip is logged too, so two records come back.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].clip, "");
}

// The copy takes over the clip, volume and pitch, but not the sound in progress.
TEST_F(SourceTest, AClonePlaysOnItsOwnVoice) {
    AudioSource* s = source("gem");
    s->setVolume(0.4f);
    s->setPitch(2.0f);
    s->play();
    GameObject* copy = engine.clone(s->gameObject());
    auto* c = copy->getComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->clip, halfSecond);
    EXPECT_EQ(c->volume(), 0.4f);
    EXPECT_EQ(c->pitch(), 2.0f);
    EXPECT_FALSE(c->isPlaying());

    c->play();
    // Stopping the original while the copy plays would silence both if they shared a voice.
    s->stop();
    EXPECT_TRUE(c->isPlaying());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(device->live, 2);
    EXPECT_EQ(device->takePlays().back().source, copy->name());
}

TEST_F(SourceTest, DestructionFreesTheVoice) {
    AudioSource* a = source("a");
    AudioSource* b = source("b");
    a->play();
    b->play();
    ASSERT_EQ(device->live, 2);
    engine.destroy(&a->gameObject());
    engine.destroy(b);  // the component alone
    // The voices are counted only after a frame has run, so both destroys have had a frame to take
    // effect.
    engine.frame(0.02);
    EXPECT_EQ(device->live, 0);
}

// With two engines alive, a source plays on the device of its own object's engine,
// whichever engine was made last, and a clone follows its copy's engine.
TEST(AudioSourceEngines, EachVoiceBelongsToTheEngineOfItsObject) {
    // Builds a config with its own recording device and passes the device's raw pointer back
    // through `out`, since the config gives up ownership to the engine.
    auto recording = [](RecordingAudioDevice*& out) {
        EngineConfig c;
        auto d = std::make_unique<RecordingAudioDevice>();
        out = d.get();
        c.audio = std::move(d);
        return c;
    };
    RecordingAudioDevice *first = nullptr, *second = nullptr;
    Engine a(recording(first));
    auto* s = a.createObject("in a")->addComponent<AudioSource>();
    Engine b(recording(second));
    // Moves b's clock to 1.0 while a stays at 0, so the time in the record shows which engine's
    // clock was read.
    b.frame(1.0);
    s->clip = makeClip(0.5f);
    s->play();
    ASSERT_EQ(first->plays().size(), 1u);
    EXPECT_TRUE(second->plays().empty());
    EXPECT_EQ(first->plays()[0].time, 0.0);  // a's game time, not b's
    EXPECT_TRUE(s->isPlaying());

    // The object comes from a but is cloned by b, so its play must reach b's device and leave a's
    // count at 1.
    b.clone(s->gameObject())->getComponent<AudioSource>()->play();
    EXPECT_EQ(second->plays().size(), 1u);
    EXPECT_EQ(first->plays().size(), 1u);
}

TEST(AudioSourceLifetime, OutlivingItsEngineIsHarmless) {
    std::shared_ptr<Component> kept;
    {
        Engine engine;
        auto* s = engine.createObject("gem")->addComponent<AudioSource>();
        s->clip = makeClip(0.5f);
        s->play();
        // Shared ownership keeps the component alive past the end of this block, where the engine
        // is destroyed. The cast below relies on the source being the object's first component.
        kept = s->gameObject().components().front();
    }
    auto* s = static_cast<AudioSource*>(kept.get());
    s->play();
    s->setVolume(0.5f);
    EXPECT_FALSE(s->isPlaying());
    // Runs the source's destructor with the engine and its device already gone.
    kept.reset();

    AudioSource loose;  // never on an engine's object
    loose.clip = makeClip(0.5f);
    loose.play();
    EXPECT_FALSE(loose.isPlaying());
}

}  // namespace

// A game that plays for hours keeps no history of its sounds: only what the driver
// has not taken yet, and never more than the limit when nobody takes them.
TEST(RecordingDevice, AGameRunKeepsOnlyUntakenPlaysAndAtMostTheLimit) {
    // The same steps run with full history (true) and as in a game run (false); only what plays()
    // still holds should differ.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keeping every play" : "a game run");
        RecordingAudioDevice device(keep);
        const VoiceId v = device.createVoice();
        PlayRecord p;
        p.clip = "Sound/Effects/test";
        // No clip object is passed; the record carries the name, and records are all this test
        // counts.
        for (int i = 0; i < 10; ++i) device.play(v, nullptr, p);
        EXPECT_EQ(device.takePlays().size(), 10u);
        device.play(v, nullptr, p);
        EXPECT_EQ(device.takePlays().size(), 1u) << "each play is handed out once";
        // With history kept, the 10 and the 1 already taken are still listed; without it, taking
        // them leaves nothing.
        EXPECT_EQ(device.plays().size(), keep ? 11u : 0u);
        for (size_t i = 0; i < 3 * RecordingAudioDevice::kUntakenLimit; ++i) device.play(v, nullptr, p);
        // Read before takePlays() below, which empties the list in a game run.
        const size_t held = device.plays().size();
        if (keep) EXPECT_EQ(held, 11 + 3 * RecordingAudioDevice::kUntakenLimit);
        else EXPECT_LE(held, RecordingAudioDevice::kUntakenLimit);
        // With history the untaken plays are all handed out, three times the limit; in a game run
        // it is exactly what the device still held.
        EXPECT_EQ(device.takePlays().size(), keep ? 3 * RecordingAudioDevice::kUntakenLimit : held)
            << "what is left is handed out";
    }
}
