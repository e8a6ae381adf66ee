// The OpenAL device, on OpenAL Soft's null driver (no sound card needed) and with
// no device at all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio.h"
#include "platform/desktop/openal_audio.h"
#include "platform/resources.h"

namespace plk {
namespace {

class DesktopAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Read once, when OpenAL Soft first starts: every test here runs on the null driver.
        setenv("ALSOFT_DRIVERS", "null", 1);
    }

    Resources res{PLK_TEST_ASSETS_DIR};
    PlayRecord info(float volume = 1.0f, float pitch = 1.0f, bool loop = false) {
        PlayRecord r;
        r.source = "test";
        r.volume = volume;
        r.pitch = pitch;
        r.loop = loop;
        return r;
    }
};

TEST_F(DesktopAudio, OverlappingVoicesShareOneBufferPerClip) {
    auto dev = OpenALAudioDevice::open();
    ASSERT_TRUE(dev->audible());
    ClipPtr tap = res.loadClip("Sound/Effects/gem_1");
    ClipPtr music = res.loadClip("Sound/Music/menu_loop");
    ASSERT_TRUE(tap && music);
    VoiceId a = dev->createVoice(), b = dev->createVoice(), m = dev->createVoice();
    dev->play(a, tap, info());
    dev->play(b, tap, info(0.5f, 1.5f));
    dev->play(m, music, info(0.4f, 1.0f, true));
    EXPECT_TRUE(dev->isPlaying(a));
    EXPECT_TRUE(dev->isPlaying(b));
    EXPECT_TRUE(dev->isPlaying(m));
    EXPECT_EQ(dev->bufferCount(), 2u);
    dev->stop(a);
    EXPECT_FALSE(dev->isPlaying(a));
    EXPECT_TRUE(dev->isPlaying(b));
    // Playing again restarts the voice from the beginning.
    dev->play(a, tap, info());
    EXPECT_TRUE(dev->isPlaying(a));
    EXPECT_EQ(dev->bufferCount(), 2u);
    auto plays = dev->takePlays();
    ASSERT_EQ(plays.size(), 4u);
    EXPECT_EQ(plays[1].pitch, 1.5f);
    EXPECT_TRUE(dev->takePlays().empty());
    dev->destroyVoice(b);
    EXPECT_FALSE(dev->isPlaying(b));
}

TEST_F(DesktopAudio, ShortSoundEnds) {
    auto dev = OpenALAudioDevice::open();
    ClipPtr tap = res.loadClip("Sound/Effects/gem_1");
    ASSERT_TRUE(tap);
    VoiceId v = dev->createVoice();
    dev->play(v, tap, info(1.0f, 4.0f));  // quadruple speed
    // The null driver mixes in real time; wait (generously) for the end.
    for (int i = 0; i < 400 && dev->isPlaying(v); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(dev->isPlaying(v));
}

// Gains and pitches the game should never send are made safe, not passed on.
TEST_F(DesktopAudio, OddValuesAndMissingClipsAreHarmless) {
    auto dev = OpenALAudioDevice::open();
    ClipPtr tap = res.loadClip("Sound/Effects/gem_1");
    VoiceId v = dev->createVoice();
    for (float bad : {0.0f, -1.0f, std::nanf(""), 1e30f}) {
        dev->play(v, tap, info(bad, bad));
        dev->setGain(v, bad);
        dev->setPitch(v, bad);
    }
    dev->play(v, nullptr, info());  // no clip: silent
    EXPECT_FALSE(dev->isPlaying(v));
    auto empty = std::make_shared<AudioClip>();
    dev->play(v, empty, info());
    EXPECT_FALSE(dev->isPlaying(v));
    auto surround = std::make_shared<AudioClip>(tap->sampleRate, 6, tap->samples());  // not a layout DesktopAudio takes
    dev->play(v, surround, info());
    EXPECT_FALSE(dev->isPlaying(v));
    // Unknown voices are ignored.
    dev->stop(12345);
    dev->setGain(12345, 1.0f);
    EXPECT_FALSE(dev->isPlaying(12345));
    dev->destroyVoice(12345);
}

// No device: one notice, then the game goes on silently, and a voice still tells
// as playing for the clip's length in game time, as the recording device does.
TEST_F(DesktopAudio, WithoutADeviceRunsSilentWithOneNotice) {
    testing::internal::CaptureStderr();
    auto dev = OpenALAudioDevice::open("no such sound card");
    ClipPtr tap = res.loadClip("Sound/Effects/gem_1");
    ASSERT_TRUE(tap);
    VoiceId v = dev->createVoice();
    dev->update(0.0);
    dev->play(v, tap, info());
    dev->update(0.01);
    EXPECT_TRUE(dev->isPlaying(v));
    dev->update(tap->lengthSeconds() + 0.1);
    EXPECT_FALSE(dev->isPlaying(v));
    dev->destroyVoice(v);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(dev->audible());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("without sound"), std::string::npos) << err;
}

}  // namespace
}  // namespace plk
