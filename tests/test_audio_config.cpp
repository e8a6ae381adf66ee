// ALSOFT_CONF naming what OpenAL would read for ever is dropped before the device
// opens; a plain file, a missing one or none are left to OpenAL.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/audio_config.h"
#include "tests/test_support.h"

using namespace plk;

namespace {

TEST(AudioConfig, OnlyWhatIsNotAPlainFileIsDropped) {
    test::TempDir dir{"plk-alsoft"};
    const std::string plain = (dir.path / "alsoft.conf").string(), fifo = (dir.path / "pipe").string();
    std::ofstream(plain) << "[general]\n";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string value;
        bool dropped;
    };
    const Case cases[] = {
        {"/dev/urandom", true}, {fifo, true}, {dir.path.string(), true},
        {plain, false},         {(dir.path / "missing").string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ::setenv("ALSOFT_CONF", c.value.c_str(), 1);
        testing::internal::CaptureStderr();
        const std::string said = dropUnreadableAudioConfig();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(!said.empty(), c.dropped);
        EXPECT_EQ(std::getenv("ALSOFT_CONF") == nullptr, c.dropped);
        EXPECT_EQ(err.empty(), !c.dropped) << err;
    }
    ::unsetenv("ALSOFT_CONF");
    EXPECT_EQ(dropUnreadableAudioConfig(), "");
}

}  // namespace
