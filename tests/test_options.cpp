// The command line as the game reads it: values taken, values refused with a
// message that names the option, and what is left to the window (shrinking a
// size that does not fit the screen).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"

namespace plk {
namespace {

// The outcome of one run of the parser. exitCode starts at -1, which neither branch of the tests
// accepts, so a 0 or 2 seen later must have been written by parseCommandLine.
struct Parsed {
    std::optional<LaunchOptions> options;
    int exitCode = -1;
    std::string message;  // what went to stderr
};

Parsed parse(const std::vector<std::string>& args) {
    // The first word stands where main gets the program name, so the options under test begin at
    // index 1.
    std::vector<std::string> words{"plinkora"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings in words, so words must be complete before this loop and
    // outlive the call; adding a word later could move them and leave the pointers dangling.
    for (auto& w : words) argv.push_back(w.data());
    Parsed p;
    ::testing::internal::CaptureStderr();
    // Runs between the start and the end of the stderr capture. GoogleTest allows one such capture
    // at a time, so parse fetches the text on each call before returning.
    p.options = parseCommandLine(int(argv.size()), argv.data(), p.exitCode);
    p.message = ::testing::internal::GetCapturedStderr();
    return p;
}

TEST(Options, TheSeedIsAnUnsignedWholeNumber) {
    struct Case {
        std::string value;
        std::optional<std::uint64_t> taken;  // none: refused
    };
    // The top of the range is 2^64 - 1. Leading zeros do not switch to octal: 0042 gives 42, not
    // 34.
    const Case cases[] = {
        {"0", 0u},
        {"7", 7u},
        {"0042", 42u},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},  // one past the largest
        {"99999999999999999999", std::nullopt},
        {"-5", std::nullopt},
        {"-0", std::nullopt},
        {"+5", std::nullopt},
        {"5x", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {" 5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        Parsed p = parse({"--seed", c.value});
        // Asks whether a value is expected, not whether it is nonzero, so seed 0 goes through the
        // accepted branch.
        if (c.taken) {
            ASSERT_TRUE(p.options) << "'" << c.value << "': " << p.message;
            EXPECT_EQ(p.exitCode, 0);
            EXPECT_EQ(p.options->seed, c.taken) << c.value;
            EXPECT_EQ(p.message, "") << c.value;
        } else {
            EXPECT_FALSE(p.options) << "'" << c.value << "' was taken";
            EXPECT_EQ(p.exitCode, 2) << c.value;
            EXPECT_NE(p.message.find("--seed"), std::string::npos) << c.value << ": " << p.message;
            EXPECT_NE(p.message.find("whole number"), std::string::npos) << c.value << ": " << p.message;
        }
    }
    Parsed none = parse({});
    ASSERT_TRUE(none.options);
    EXPECT_FALSE(none.options->seed) << "without --seed the clock seeds the game";
}

TEST(Options, SizesAreTakenAsAskedAndRaisedToTheSmallestPlayableWindow) {
    struct Case {
        std::string value;
        int width = 0, height = 0;  // 0: refused
        bool raised = false;        // taken, raised to 320x480 with one message
    };
    const Case cases[] = {
        {"540x960", 540, 960},
        {"400X1000", 400, 1000},
        {"320x480", 320, 480},
        {"8192x8192", 8192, 8192},
        // Larger than any screen: taken, and the window shrinks it to fit.
        {"3000x3000", 3000, 3000},
        {"0540x0960", 540, 960},
        // Too narrow or too low for a stage to be played: at least the smallest window.
        {"200x960", 320, 960, true},
        {"64x64", 320, 480, true},
        {"319x479", 320, 480, true},
        {"1280x300", 1280, 480, true},
        {"63x960", 0, 0},
        {"540x8193", 0, 0},
        {"-540x960", 0, 0},
        {"540x", 0, 0},
        {"x960", 0, 0},
        {"540x960x2", 0, 0},
        {"540.5x960", 0, 0},
        {"99999999x960", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        Parsed p = parse({"--size", c.value});
        if (c.width) {
            ASSERT_TRUE(p.options) << "'" << c.value << "': " << p.message;
            EXPECT_EQ(p.options->width, c.width) << c.value;
            EXPECT_EQ(p.options->height, c.height) << c.value;
            EXPECT_TRUE(p.options->sizeGiven) << c.value;
            if (c.raised)
                EXPECT_EQ(p.message, "plinkora: the game needs at least 320x480; --size " + c.value + " opens at " +
                                         std::to_string(c.width) + "x" + std::to_string(c.height) + ".\n");
            else
                EXPECT_EQ(p.message, "") << c.value;
        } else {
            EXPECT_FALSE(p.options) << "'" << c.value << "' was taken";
            EXPECT_EQ(p.exitCode, 2) << c.value;
            EXPECT_NE(p.message.find("--size"), std::string::npos) << c.value << ": " << p.message;
        }
    }
    Parsed none = parse({});
    ASSERT_TRUE(none.options);
    EXPECT_EQ(none.options->width, 540);
    EXPECT_EQ(none.options->height, 960);
    EXPECT_FALSE(none.options->sizeGiven) << "the default size is shrunk without a word";
}

// An empty name would quietly stand for another place: for --data-dir the
// player's own store, which a test or a script meant to keep away from.
TEST(Options, EmptyNamesAndSecondsThatAreNoNumberAreRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string option;
    };
    const Case cases[] = {
        {{"--data-dir", ""}, "--data-dir"},
        {{"--screenshot", ""}, "--screenshot"},
        {{"--autoplay", "--report", ""}, "--report"},
        {{"--assets", ""}, "--assets"},
        {{"--attract-after", "nan"}, "--attract-after"},
        {{"--attract-after", "-nan"}, "--attract-after"},
        {{"--attract-after", "inf"}, "--attract-after"},
        {{"--attract-after", "-1"}, "--attract-after"},
        {{"--attract-after", "90000"}, "--attract-after"},
        {{"--attract-after", "5s"}, "--attract-after"},
        {{"--renderer", "vulkan"}, "--renderer"},
        {{"--fullscreen", "--window"}, "--window"},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_FALSE(p.options) << c.option << " was taken";
        EXPECT_EQ(p.exitCode, 2) << c.option;
        EXPECT_NE(p.message.find(c.option), std::string::npos) << c.option << ": " << p.message;
    }
    // Their ordinary values still pass.
    Parsed fine = parse({"--data-dir", "/tmp/x", "--screenshot", "s.png", "--attract-after", "0.5", "--renderer",
                         "software"});
    ASSERT_TRUE(fine.options) << fine.message;
    EXPECT_EQ(fine.options->dataDir, "/tmp/x");
    EXPECT_FLOAT_EQ(fine.options->attractAfter, 0.5f);
    EXPECT_EQ(fine.options->renderer, "software");
    EXPECT_EQ(parse({}).options->renderer, "auto");
}

}  // namespace
}  // namespace plk
