// Ogg Vorbis clips: what the resources make of good, damaged and unplayable files,
// reads from anywhere in the file, and a looped stream through the wave driver.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/resources.h"
#include "synth/synth.h"
#include "tests/test_support.h"
#include "tests/wave_capture.h"

namespace plk {
namespace {

namespace fs = std::filesystem;

constexpr double kTwoPi = 6.283185307179586;

// `frames` frames of sines of whole cycles (`period` frames on the left, half that
// on the right), so that the clip loops on itself.
synth::Audio tones(int channels, size_t frames, size_t period) {
    synth::Audio a;
    a.channels = channels;
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            a.samples.push_back(float((c ? 0.2 : 0.4) * std::sin(kTwoPi * double(f) / double(c ? period / 2 : period))));
    return a;
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class VorbisClips : public ::testing::Test {
protected:
    test::TempDir dir{"plk-vorbis"};
    fs::path write(const std::string& name, const synth::Audio& a, bool loop = false) {
        const fs::path file = dir.path / (name + ".ogg");
        writeBytes(file, synth::encodeOggVorbis(a, 0.4f, loop));
        return file;
    }
};

// Reads from any frame give what one read of the whole clip gives: the decoder's own
// position and its seeks never slip by a frame, in a plain file and in a loop stored
// with some of itself on either side.
TEST_F(VorbisClips, ReadsFromAnywhereAgreeWithTheWholeClip) {
    for (auto [channels, loop] : {std::pair{1, false}, {2, false}, {2, true}}) {
        SCOPED_TRACE(testing::Message() << channels << " channels, loop " << loop);
        const size_t frames = 30011;  // not a whole number of any block
        write("tone", tones(channels, frames, 100), loop);
        Resources res(dir.path.string());
        ClipPtr clip = res.loadClip("tone");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels, channels);
        EXPECT_EQ(clip->sampleRate, 44100);
        EXPECT_EQ(clip->frames(), frames);
        EXPECT_EQ(clip->path, "tone");
        const std::vector<std::int16_t> whole = clip->samples();
        ASSERT_EQ(whole.size(), frames * size_t(channels));

        const size_t ch = size_t(channels);
        struct Read {
            size_t first, count, expect;
        };
        // Onwards, back, forth again, across the end, past it.
        const Read reads[] = {{0, 1000, 1000},     {1000, 4096, 4096}, {5096, 7, 7},         {17, 300, 300},
                              {29000, 5000, 1011}, {frames, 10, 0},    {frames + 5, 10, 0},  {12345, 2000, 2000},
                              {0, frames, frames}};
        std::vector<std::int16_t> part;
        for (const Read& r : reads) {
            SCOPED_TRACE(testing::Message() << "from " << r.first << ", " << r.count);
            part.assign(r.count * ch, 0);
            ASSERT_EQ(clip->read(r.first, r.count, part.data()), r.expect);
            EXPECT_TRUE(std::equal(part.begin(), part.begin() + std::ptrdiff_t(r.expect * ch),
                                   whole.begin() + std::ptrdiff_t(std::min(r.first, frames) * ch)));
        }
        // Close to what was encoded, in the right channel.
        const synth::Audio want = tones(channels, frames, 100);
        const std::vector<std::int16_t> pcm = synth::toPcm16(want);
        double signal = 0.0, noise = 0.0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            signal += double(pcm[i]) * pcm[i];
            noise += double(whole[i] - pcm[i]) * (whole[i] - pcm[i]);
        }
        EXPECT_GT(10.0 * std::log10(signal / noise), 20.0);
    }
}

// Files that are not a sound the game plays: each is null and said once; a WAV of
// the same name is taken first.
TEST_F(VorbisClips, UnplayableFilesAreNullAndSaidOnce) {
    writeBytes(dir.path / "text.ogg", {'O', 'g', 'g', 'S', ' ', 'n', 'o', 't'});
    writeBytes(dir.path / "empty.ogg", {});
    write("surround", tones(3, 4410, 100));
    const std::vector<std::uint8_t> good = synth::encodeOggVorbis(tones(2, 44100, 100), 0.4f);
    writeBytes(dir.path / "headers.ogg", std::vector<std::uint8_t>(good.begin(), good.begin() + 200));
    Resources res(dir.path.string());
    struct Case {
        const char* name;
        const char* says;
    };
    for (const Case& c : {Case{"text", "is not an Ogg Vorbis file"}, Case{"empty", "is not an Ogg Vorbis file"},
                          Case{"headers", "is not an Ogg Vorbis file"}, Case{"surround", "is not mono or stereo"},
                          Case{"absent", "absent.ogg) is missing"}}) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(res.loadClip(c.name), nullptr);
        EXPECT_EQ(res.loadClip(c.name), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }

    write("both", tones(2, 4410, 100));
    writeBytes(dir.path / "both.wav", synth::encodeWav(tones(1, 100, 50)));
    ClipPtr both = res.loadClip("both");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->channels, 1);
    EXPECT_EQ(both->frames(), 100u);
}

// Cut short after it was loaded: what is still there plays, then one message and
// silence; a read of the lost part never makes up samples.
TEST_F(VorbisClips, AFileCutShortAfterLoadingGivesWhatIsLeftAndOneMessage) {
    const fs::path file = write("cut", tones(2, 44100 * 3, 100));
    Resources res(dir.path.string());
    ClipPtr clip = res.loadClip("cut");
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->frames(), 44100u * 3);
    std::vector<std::int16_t> part(4410 * 2);
    ASSERT_EQ(clip->read(0, 4410, part.data()), 4410u);
    fs::resize_file(file, fs::file_size(file) / 3);
    testing::internal::CaptureStderr();
    size_t next = 4410, reads = 0;
    for (size_t got = 1; got > 0 && reads < 1000; ++reads) next += got = clip->read(next, 4410, part.data());
    EXPECT_EQ(clip->read(44100 * 2, 4410, part.data()), 0u);  // a seek into the lost part
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(next, 44100u * 3);
    EXPECT_GT(next, 4410u);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("\"cut\" could not be read"), std::string::npos) << err;
}

// The decoder lets go of the file between whole reads: a file swapped for another
// sound in the meantime is not read as the clip it was (here a mono sound in a stereo
// clip's place), and a file gone stays silent; one message each.
TEST_F(VorbisClips, AFileSwappedOrGoneAfterLoadingIsNotMisread) {
    for (bool swapped : {true, false}) {
        SCOPED_TRACE(swapped ? "swapped" : "gone");
        const fs::path file = write("swap", tones(2, 8000, 100));
        Resources res(dir.path.string());
        ClipPtr clip = res.loadClip("swap");
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->samples().size(), 16000u);
        if (swapped) write("swap", tones(1, 20000, 100));
        else fs::remove(file);
        testing::internal::CaptureStderr();
        std::vector<std::int16_t> part(2000 * 2);
        EXPECT_EQ(clip->read(0, 2000, part.data()), 0u);
        EXPECT_EQ(clip->read(100, 2000, part.data()), 0u);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(clip->samples().size(), 16000u) << "what was read whole stays";
    }
}

// An Ogg Vorbis loop of whole cycles, shorter than one streaming block so every block
// wraps, through OpenAL Soft's wave driver: the capture repeats with the loop's
// length from the first sound to the last. A frame lost or doubled at the wrap, a
// gap, or a seek that lands beside the start breaks that; and the decoded loop
// itself steps no more at its seam than anywhere else, so the wrap does not click.
TEST(VorbisStream, LoopsWithoutAGapOrClickThroughTheWaveDriver) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr size_t kPeriod = 100, kLoop = 110 * kPeriod;
    test::ChildSharedDir dir("PLK_VORBIS_WAVE_DIR", "plk-vorbis-wave");
    const fs::path capture = dir.path / "sound.wav";
    const fs::path conf = test::writeWaveConf(dir.path, capture, "float32", "output-limiter = false\n");
    writeBytes(dir.path / "loop.ogg", synth::encodeOggVorbis(tones(2, kLoop, kPeriod), 0.4f, true));

    EXPECT_EXIT(test::playLoopAndExit(conf, dir.path, "loop", 1.3), ::testing::ExitedWithCode(0), "");

    Resources files(dir.path.string());
    ClipPtr loop = files.loadClip("loop");
    ASSERT_NE(loop, nullptr);
    const std::vector<std::int16_t>& decoded = loop->samples();
    ASSERT_EQ(decoded.size(), kLoop * 2);
    for (size_t c = 0; c < 2; ++c) {
        double local = 0.0;
        for (size_t f = 0; f + 1 < kLoop; ++f)
            local = std::max(local, std::abs(double(decoded[2 * (f + 1) + c]) - decoded[2 * f + c]));
        EXPECT_LE(std::abs(double(decoded[c]) - decoded[2 * (kLoop - 1) + c]), 1.2 * local) << "channel " << c;
    }
    // A whole loop on: a seek beside the start shifts the phase there.
    test::expectRepeatsEvery(capture, kLoop, kLoop);
}

}  // namespace
}  // namespace plk
