// The OpenAL device, on OpenAL Soft's null driver (no sound card needed), with
// no device at all, and streaming into a file through its wave driver.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <cstring>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "scene/game_scene.h"
#include "tests/game_engine_config.h"
#include "platform/desktop/openal_audio.h"
#include "platform/resources.h"
#include "tests/test_support.h"
#include "tests/wave_capture.h"

namespace plk {
namespace {

namespace fs = std::filesystem;
using test::runFrames;

// A 16-bit PCM WAV file of `frames` frames; sample(frame, channel) gives each value.
void writeWav(const fs::path& file, int channels, size_t frames, const std::function<int(size_t, int)>& sample) {
    std::vector<std::uint8_t> b;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t data = static_cast<std::uint32_t>(frames * channels * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put(36 + data, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4), put(1, 2), put(channels, 2), put(44100, 4), put(44100 * channels * 2, 4), put(channels * 2, 2), put(16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(data, 4);
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) put(static_cast<std::uint16_t>(sample(f, c)), 2);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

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
        r.gain = volume;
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
    EXPECT_EQ(dev->bufferCount(), 1u);  // the music streams and holds no clip buffer
    dev->stop(a);
    EXPECT_FALSE(dev->isPlaying(a));
    EXPECT_TRUE(dev->isPlaying(b));
    // Playing again restarts the voice from the beginning.
    dev->play(a, tap, info());
    EXPECT_TRUE(dev->isPlaying(a));
    EXPECT_EQ(dev->bufferCount(), 1u);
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

// The device goes away while the game plays (unplugged, or its server gone): here
// the wave driver's file stops taking samples, which OpenAL reports as a lost
// device. The game drops to silence with one notice and its voices keep their
// timing; nothing waits on the device any more.
TEST(LostSoundDevice, TheGameGoesOnSilentWithOneNotice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::ChildSharedDir dir("PLK_LOST_TEST_DIR", "plk-lost");
    const fs::path conf = dir.path / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = /dev/full\n";
    EXPECT_EXIT(
        {
            setenv("ALSOFT_CONF", conf.c_str(), 1);
            setenv("ALSOFT_DRIVERS", "wave", 1);
            Resources res{PLK_TEST_ASSETS_DIR};
            ClipPtr tap = res.loadClip("Sound/Effects/gem_1");
            auto dev = OpenALAudioDevice::open();
            if (!tap || !dev->audible()) std::_Exit(2);
            VoiceId v = dev->createVoice();
            PlayRecord r;
            r.loop = true;
            dev->play(v, tap, r);
            runFrames(*dev, 5.0, [&] { return !dev->audible(); });
            if (dev->audible()) std::_Exit(3);
            // Silent now, the voices go on in game time and take every call.
            if (!dev->isPlaying(v)) std::_Exit(4);
            dev->stop(v);
            if (dev->isPlaying(v)) std::_Exit(5);
            VoiceId w = dev->createVoice();
            dev->play(w, tap, PlayRecord{});
            dev->setGain(w, 0.5f);
            dev->setPitch(w, 2.0f);
            dev->update(100.0);
            dev->destroyVoice(w);
            dev->destroyVoice(v);
            dev.reset();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "^plinkora: the sound device went away; the game runs without sound\\.\n$");
}

// Every clip streams here (a stream of one block and of several); the game's music
// is long enough to stream by itself.
TEST_F(DesktopAudio, AStreamPlaysToItsEndOrLoopsUntilStopped) {
    test::TempDir dir("plk-stream");
    auto dev = OpenALAudioDevice::open({}, 0.0);
    ASSERT_TRUE(dev->audible());
    Resources files(dir.path.string());
    for (double seconds : {0.1, 0.6}) {
        SCOPED_TRACE(seconds);
        const std::string name = "tone" + std::to_string(int(seconds * 10));
        writeWav(dir.path / (name + ".wav"), 1, size_t(seconds * 44100), [](size_t f, int) { return f % 64 < 32 ? 8000 : -8000; });
        ClipPtr clip = files.loadClip(name);
        ASSERT_TRUE(clip);
        VoiceId v = dev->createVoice();
        dev->play(v, clip, info());
        EXPECT_EQ(dev->bufferCount(), 0u);
        EXPECT_TRUE(dev->isPlaying(v));
        runFrames(*dev, seconds * 0.5);
        EXPECT_TRUE(dev->isPlaying(v));
        runFrames(*dev, seconds + 1.5, [&] { return !dev->isPlaying(v); });
        EXPECT_FALSE(dev->isPlaying(v));

        dev->play(v, clip, info(1.0f, 1.0f, true));  // again from the start, looping now
        runFrames(*dev, seconds * 2.5);
        EXPECT_TRUE(dev->isPlaying(v));
        dev->stop(v);
        EXPECT_FALSE(dev->isPlaying(v));
        runFrames(*dev, 0.05);
        EXPECT_FALSE(dev->isPlaying(v));  // a stop is not a stream that ran dry
        dev->destroyVoice(v);
    }
}

// A sound file that goes bad once loaded: one message, then silence, and the game
// goes on; a short clip finds out on its first play, a stream while it plays.
TEST_F(DesktopAudio, AFileThatGoesBadFallsSilentWithOneMessage) {
    test::TempDir dir("plk-stream");
    Resources files(dir.path.string());
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed);
        auto dev = OpenALAudioDevice::open({}, streamed ? 0.0 : 100.0);
        const fs::path file = dir.path / "gone.wav";
        writeWav(file, 2, 44100 * 4, [](size_t f, int c) { return c ? 0 : int(f % 100) * 100; });
        Resources fresh(dir.path.string());
        ClipPtr clip = fresh.loadClip("gone");
        ASSERT_TRUE(clip);
        VoiceId v = dev->createVoice();
        testing::internal::CaptureStderr();
        if (streamed) {
            dev->play(v, clip, info(1.0f, 1.0f, true));
            EXPECT_TRUE(dev->isPlaying(v));
            fs::remove(file);
            runFrames(*dev, 3.0, [&] { return !dev->isPlaying(v); });
        } else {
            fs::resize_file(file, 100);  // cut inside the samples
            dev->play(v, clip, info(1.0f, 1.0f, true));
            dev->play(v, clip, info());
        }
        EXPECT_FALSE(dev->isPlaying(v));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("\"gone\" could not be read"), std::string::npos) << err;
        EXPECT_TRUE(dev->audible());
    }
}

// The capture of a streamed loop through the wave driver: a loop of whole cycles,
// shorter than one streaming block, so every block wraps. Played seamlessly, the
// capture repeats with the loop's period from the first sound to the last; a gap,
// a click, or a frame lost or doubled at the wrap breaks that.
TEST(StreamedMusic, LoopsWithoutAGapOrClickThroughTheWaveDriver) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr size_t kPeriod = 100, kLoop = 110 * kPeriod;  // 441 Hz, 0.249 s
    test::ChildSharedDir dir("PLK_WAVE_TEST_DIR", "plk-wave");
    const fs::path capture = dir.path / "sound.wav";
    const fs::path conf = test::writeWaveConf(dir.path, capture, "float32", "output-limiter = false\n");
    const double kTwoPi = 6.283185307179586;
    writeWav(dir.path / "loop.wav", 2, kLoop, [&](size_t f, int c) {
        return int(std::lrint(std::sin(kTwoPi * double(f) / double(c ? kPeriod / 2 : kPeriod)) * (c ? 6000 : 12000)));
    });

    EXPECT_EXIT(test::playLoopAndExit(conf, dir.path, "loop", 1.3), ::testing::ExitedWithCode(0), "");
    test::expectRepeatsEvery(capture, kPeriod, kLoop);
}

// A capture of the wave driver (float32 or 16-bit) as interleaved samples, full
// scale at 1, or empty.
std::vector<float> readFloatWav(const fs::path& file, int& channels, int& rate) {
    const std::string b = test::readFile(file);
    std::vector<float> out;
    auto u32 = [&](size_t at) { std::uint32_t v; std::memcpy(&v, b.data() + at, 4); return v; };
    auto u16 = [&](size_t at) { std::uint16_t v; std::memcpy(&v, b.data() + at, 2); return v; };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0) return out;
    bool isFloat = false, isPcm = false;
    std::uint16_t bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        std::uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            const std::uint16_t tag = u16(at + 8);
            channels = u16(at + 10);
            rate = int(u32(at + 12));
            const std::uint16_t format = tag == 0xFFFE ? u16(at + 32) : tag;
            bits = u16(at + 22);
            isFloat = format == 3 && bits == 32;
            isPcm = format == 1 && bits == 16;
        } else if (id == "data" && (isFloat || isPcm)) {
            if (size == 0 || at + 8 + size > b.size()) size = std::uint32_t(b.size() - at - 8);
            if (isFloat) {
                out.resize(size / 4);
                std::memcpy(out.data(), b.data() + at + 8, out.size() * 4);
            } else {
                std::vector<std::int16_t> pcm(size / 2);
                std::memcpy(pcm.data(), b.data() + at + 8, pcm.size() * 2);
                for (std::int16_t v : pcm) out.push_back(float(v) / 32767.0f);
            }
            return out;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

// Samples cut at full scale: a run of two or more in one channel at the rail, the
// flat top a clip leaves (a limited peak touches the rail at most once).
int flatTops(const std::vector<float>& x, int channels) {
    int n = 0;
    for (size_t i = size_t(channels); i < x.size(); ++i)
        if (std::abs(x[i]) >= 0.99995f && std::abs(x[i - size_t(channels)]) >= 0.99995f) ++n;
    return n;
}

float peakOf(const std::vector<float>& x, int channels, int rate, double from, double to) {
    const size_t a = size_t(from * rate) * size_t(channels), e = std::min(x.size(), size_t(to * rate) * size_t(channels));
    float p = 0.0f;
    for (size_t i = a; i < e; ++i) p = std::max(p, std::abs(x[i]));
    return p;
}

// The game's own sources through OpenAL Soft's wave writer, at full volumes: a
// button's click alone, the menu's music alone, then a long chain's rising select
// sounds stacked on the music. The click peaks over the music, and nothing that
// stacks is cut at full scale (the device's limiter holds it).
TEST(MixLevels, AClickIsHeardOverTheMusicAndStackedSoundsNeverClip) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::ChildSharedDir dir("PLK_MIX_TEST_DIR", "plk-mix");
    const fs::path capture = dir.path / "mix.wav";
    // 16-bit, as a sound card takes it: what passes full scale is cut there.
    const fs::path conf = test::writeWaveConf(dir.path, capture, "int16");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_CONF", conf.c_str(), 1);
            setenv("ALSOFT_DRIVERS", "wave", 1);
            EngineConfig c = test::withGameAssets();
            auto device = OpenALAudioDevice::open({}, 2.0);
            if (!device->audible()) std::_Exit(2);
            c.audio = std::move(device);
            // Closed at the end of the block, which writes out the capture.
            auto owned = std::make_unique<Engine>(std::move(c));
            Engine& engine = *owned;
            HeadlessRunner run(engine);
            buildGameScene(engine, SceneConfig{});
            // Real time passes, so the driver's thread mixes what the frames started.
            const auto wait = [&](double seconds) {
                for (int i = 0; i < int(seconds * 60); ++i) {
                    run.frames(1);
                    std::this_thread::sleep_for(std::chrono::microseconds(16667));
                }
            };
            run.frames(1);
            AudioSource* menu = engine.find("menu")->getComponent<AudioSource>();
            menu->stop();
            wait(0.2);
            engine.find("button settings")->getComponent<AudioSource>()->play();  // 0.2 s
            wait(0.5);
            menu->play();  // 0.7 s
            wait(3.0);
            // 3.7 s: ten select sounds of a chain, rising, stacked on the music.
            AudioSource* select = engine.find("game controller")->getComponent<AudioSource>();
            select->clip = engine.resources().loadClip("Sound/Effects/magic_crystal_interface_04");
            std::vector<AudioSource*> voices;
            for (int i = 0; i < 10; ++i) {
                GameObject* o = engine.clone(select->gameObject());
                auto* v = o->getComponent<AudioSource>();
                v->setPitch(1.0f + 0.05f * float(i));
                v->play();
                wait(0.05);
            }
            wait(1.0);
            owned.reset();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    int channels = 0, rate = 0;
    const std::vector<float> x = readFloatWav(capture, channels, rate);
    // PLK_KEEP_MIX=<file> keeps the capture.
    if (const char* keep = std::getenv("PLK_KEEP_MIX")) fs::copy_file(capture, keep, fs::copy_options::overwrite_existing);
    ASSERT_EQ(channels, 2);
    ASSERT_GT(x.size(), size_t(5.0 * rate * channels));
    const float click = peakOf(x, channels, rate, 0.1, 0.6);
    const float music = peakOf(x, channels, rate, 1.0, 3.6);
    const float stacked = peakOf(x, channels, rate, 3.6, double(x.size()) / channels / rate);
    const auto db = [](float v) { return 20.0f * std::log10(std::max(v, 1e-9f)); };
    std::printf("click %.2f dBFS, music %.2f dBFS, stacked %.2f dBFS\n", db(click), db(music), db(stacked));
    ASSERT_GT(music, 0.05f) << "the music was not heard";
    EXPECT_GT(db(click), db(music) + 3.0f) << "the click is masked by the music";
    EXPECT_EQ(flatTops(x, channels), 0) << "stacked sounds clip";
    EXPECT_GT(db(stacked), db(music)) << "and the chain is heard over the music";
}

}  // namespace
}  // namespace plk
