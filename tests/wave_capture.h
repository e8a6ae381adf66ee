#pragma once
// What the OpenAL device played, heard through OpenAL Soft's wave driver. OpenAL
// Soft picks its driver once a process, so a capture runs in a death-test child,
// which runs the test again from the top and finds its folder through the
// environment.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/desktop/openal_audio.h"
#include "platform/resources.h"
#include "tests/test_support.h"

namespace plk::test {

// A folder shared by a test and its child: made (and at the end removed) by the
// parent, which names it in `env`; the child takes it from there.
class ChildSharedDir {
public:
    ChildSharedDir(const char* env, const std::string& prefix) : env_(env) {
        if (const char* given = std::getenv(env)) {
            path = given;
            return;
        }
        owned_.emplace(prefix);
        path = owned_->path;
        ::setenv(env, path.c_str(), 1);
    }
    ~ChildSharedDir() {
        if (owned_) ::unsetenv(env_);
    }
    ChildSharedDir(const ChildSharedDir&) = delete;
    ChildSharedDir& operator=(const ChildSharedDir&) = delete;

    std::filesystem::path path;

private:
    const char* env_;
    std::optional<TempDir> owned_;
};

// OpenAL Soft's settings for writing stereo at 44.1 kHz into `capture`, in
// `sampleType` ("float32", "int16"), with any further [general] lines.
inline std::filesystem::path writeWaveConf(const std::filesystem::path& dir, const std::filesystem::path& capture,
                                           const std::string& sampleType, const std::string& general = "") {
    const std::filesystem::path conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = "
                        << sampleType << "\nhrtf = false\n" << general << "[wave]\nfile = " << capture.string() << "\n";
    return conf;
}

// Updates the device as the game's frames would, for `seconds` of real time or
// until `done` holds.
inline void runFrames(AudioDevice& dev, double seconds, const std::function<bool()>& done = {}) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    for (;;) {
        const double t = std::chrono::duration<double>(clock::now() - start).count();
        if (t >= seconds || (done && done())) return;
        dev.update(t);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The child's part: clip `name` of `dir` played on a loop for `seconds` into the
// capture that `conf` names; exits 0, or 2 when there was nothing to play or no device.
[[noreturn]] inline void playLoopAndExit(const std::filesystem::path& conf, const std::filesystem::path& dir,
                                         const std::string& name, double seconds) {
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    Resources files(dir.string());
    ClipPtr loop = files.loadClip(name);
    auto dev = OpenALAudioDevice::open({}, 0.0);  // a loop this short streams only when asked to
    if (!loop || !dev->audible()) std::_Exit(2);
    VoiceId v = dev->createVoice();
    PlayRecord r;
    r.loop = true;
    dev->play(v, loop, r);
    runFrames(*dev, seconds);
    dev->stop(v);
    dev.reset();  // closes the capture
    std::_Exit(0);
}

// A 16-bit stereo capture of a loop of whole cycles repeats every `period` frames
// from its first sound to its last (past the fades at the start and at the stop):
// a gap, a click, or a frame lost or doubled at the wrap breaks that. `loop` frames
// is the loop's length, which the capture must cross several times.
inline void expectRepeatsEvery(const std::filesystem::path& capture, std::size_t period, std::size_t loop) {
    const std::string bytes = readFile(capture);
    auto heard = Resources::decodeWav(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(heard);
    ASSERT_EQ(heard->channels, 2);
    const std::vector<std::int16_t>& x = heard->samples();
    std::size_t first = x.size(), last = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i]) > 200) first = std::min(first, i), last = i;
    ASSERT_LT(first, last);
    const std::size_t from = first + 2048 * 2, to = last - 2048 * 2;
    ASSERT_GT(to - from, 4 * loop * 2) << "too little was heard to cross the loop point several times";
    std::size_t worst = 0, at = 0;
    for (std::size_t i = from; i + period * 2 < to; ++i) {
        const std::size_t d = std::size_t(std::abs(int(x[i + period * 2]) - int(x[i])));
        if (d > worst) worst = d, at = i;
    }
    EXPECT_LE(worst, 16u) << "at frame " << (at - first) / 2 << " of the sound, loop position "
                          << ((at - first) / 2) % loop;
}

}  // namespace plk::test
