// The game program's command line and its headless run, on the real binary.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/draw/display.h"
#include "tests/test_support.h"

namespace plk {
namespace {

// code stays -1 when the pipe cannot be opened or the command does not end by a normal exit, so
// such a run matches none of the codes 0, 1 and 2 the tests ask for.
struct Outcome {
    int code = -1;
    std::string output;  // stdout and stderr together
};

// Both strings go unquoted into one shell line. That lets a caller pass '' as an empty argument or
// send a file to standard input with <, but a path in them must hold no spaces. env follows the -u
// options, so a caller's SDL_VIDEODRIVER=offscreen is set after the inherited value was dropped.
// It may begin with more -u options, but these must come before its own assignments.
Outcome run(const std::string& args, const std::string& env = "") {
    // No display and no sound card are needed by anything run here.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env + " ALSOFT_DRIVERS=null " +
                      std::string(PLK_GAME_BINARY) + " " + args + " 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    // The output is read to its end first: a program blocked on a full pipe would never finish,
    // and pclose waits for it. What pclose gives is a wait status, not the exit code, hence the
    // unpacking below.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class DesktopCli : public ::testing::Test {
protected:
    test::TempDir tmp{"plk-cli"};
    // Members are initialised in the order they are declared, so tmp must stay above dir.
    std::string dir = tmp.path.string();
};

TEST_F(DesktopCli, HelpAndVersion) {
    Outcome help = run("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* opt : {"--seed", "--lang", "--platform", "--tablet", "--demo", "--fullscreen", "--size",
                            "--data-dir", "--headless", "--version"})
        EXPECT_NE(help.output.find(opt), std::string::npos) << opt;
    Outcome version = run("--version");
    EXPECT_EQ(version.code, 0);
    // rfind with position 0 can match only at the very start, so this asks for a prefix, not for
    // the word somewhere in the text.
    EXPECT_EQ(version.output.rfind("plinkora ", 0), 0u) << version.output;
}

TEST_F(DesktopCli, WrongValuesExitWithCodeTwoAndSayWhy) {
    struct Case { const char* args; const char* mentions; };
    // A size needs exactly two numbers: 540 has one, 540x960x2 has three. 10x10 is well formed and
    // still refused, while the 200x960 of a later test is raised instead.
    const Case cases[] = {
        {"--lang fr", "--lang"},
        {"--platform windows", "--platform"},
        {"--size 540", "--size"},
        {"--size 10x10", "--size"},
        {"--size 540x960x2", "--size"},
        {"--seed banana", "--seed"},
        {"--seed -5", "--seed"},
        {"--frames -3", "--frames"},
        {"--no-such-option", "--no-such-option"},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST_F(DesktopCli, WithoutADisplayAWindowIsRefusedClearly) {
    Outcome r = run("--frames 1 --data-dir " + dir);
    // Code 1 is for a run that cannot start its window; code 2 is kept for wrong arguments.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    // Nor does a library that was not asked for speak first, with no runtime folder set.
    Outcome bare = run("--frames 1 --data-dir " + dir, "-u XDG_RUNTIME_DIR");
    EXPECT_EQ(bare.code, 1);
    // Standard error is merged into the output, so a library's warning printed earlier would push
    // this message off position 0.
    EXPECT_EQ(bare.output.rfind("plinkora: cannot open a window", 0), 0u) << bare.output;
    EXPECT_EQ(bare.output.find("XDG_RUNTIME_DIR"), std::string::npos) << bare.output;
}

// In a window (SDL's offscreen one, 1024x768, asked for by name) a size asked for
// that does not fit is shrunk with one line; the default size without a word.
TEST_F(DesktopCli, ASizeThatDoesNotFitTheScreenIsShrunkWithOneLine) {
    // The leading space lets this follow a --size or stand alone as the whole argument string.
    const std::string shot = " --frames 2 --screenshot " + dir + "/w.png --data-dir " + dir;
    Outcome big = run("--size 3000x3000" + shot, "SDL_VIDEODRIVER=offscreen");
    ASSERT_EQ(big.code, 0) << big.output;
    // The whole output is compared, so a second line from anywhere fails the test too.
    EXPECT_EQ(big.output, "plinkora: a 3000x3000 window does not fit the screen (1024x768); it opens at 729x729.\n");
    auto p = loadPng(dir + "/w.png");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 729);
    EXPECT_EQ(p->height, 729);
    // With no --size the game asks for 540x960, as the headless test below shows; 960 is more than
    // the screen's 768 rows, so this window is shrunk as well, but silently.
    Outcome plain = run(shot, "SDL_VIDEODRIVER=offscreen");
    ASSERT_EQ(plain.code, 0) << plain.output;
    EXPECT_EQ(plain.output, "");
}

// Gems fall into the picture, and a seed gives the same game twice.
TEST_F(DesktopCli, HeadlessRunsAreRepeatable) {
    // Both runs share one data folder: the second starts with whatever the first left there and
    // must still draw the same picture.
    std::string common = "--headless --frames 150 --seed 7 --data-dir " + dir + " --screenshot ";
    Outcome a = run(common + dir + "/a.png");
    Outcome b = run(common + dir + "/b.png");
    ASSERT_EQ(a.code, 0) << a.output;
    ASSERT_EQ(b.code, 0) << b.output;
    auto pa = loadPng(dir + "/a.png"), pb = loadPng(dir + "/b.png");
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(pa->width, 540);
    EXPECT_EQ(pa->height, 960);
    EXPECT_EQ(pa->rgba, pb->rgba);
    // Every fourth pixel each way is sampled, 135 by 240 points of the 540x960 picture.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < pa->height; y += 4)
        for (int x = 0; x < pa->width; x += 4) colours.insert(pa->at(x, y));
    EXPECT_GT(colours.size(), 200u) << "a blank or flat picture";
    EXPECT_TRUE(std::filesystem::exists(dir + "/player.sqlite"));
}

TEST_F(DesktopCli, SizeAndAnUnusableDataFolder) {
    // A plain file stands where a parent folder would have to be, so file/sub cannot be created
    // whatever the user's rights. The temporary stream closes at the end of the statement, before
    // the game starts.
    std::ofstream(dir + "/file") << "not a folder";
    Outcome r = run("--headless --frames 2 --size 360x500 --data-dir " + dir + "/file/sub --screenshot " + dir + "/s.png");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("nothing will be kept"), std::string::npos) << r.output;
    auto p = loadPng(dir + "/s.png");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 360);
    EXPECT_EQ(p->height, 500);
}

// Below the smallest window a stage cannot be played: the size is raised, with
// one line, headless as in a window.
TEST_F(DesktopCli, ASizeBelowTheSmallestWindowIsRaisedWithOneLine) {
    Outcome r = run("--headless --frames 2 --size 200x960 --data-dir " + dir + " --screenshot " + dir + "/s.png");
    EXPECT_EQ(r.code, 0) << r.output;
    // Each side is raised on its own and the proportions are not kept: 200 becomes 320, while 960
    // is already above 480 and stays.
    EXPECT_EQ(r.output, "plinkora: the game needs at least 320x480; --size 200x960 opens at 320x960.\n");
    auto p = loadPng(dir + "/s.png");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 320);
    EXPECT_EQ(p->height, 960);
}

// An empty --data-dir once fell back to the player's real store without a word.
TEST_F(DesktopCli, AnEmptyDataFolderIsRefusedAndThePlayersStoreIsLeftAlone) {
    const std::string home = dir + "/home";
    std::filesystem::create_directories(home);
    // Both variables point into the test's folder, so a fallback to the default store would show
    // up there and not touch the real one. The data folder is not created here, which makes its
    // existence proof of a fallback.
    const std::string env = "HOME=" + home + " XDG_DATA_HOME=" + home + "/data";
    for (const char* args : {"--headless --frames 2 --data-dir ''", "--headless --frames 2 --data-dir=",
                             "--records --data-dir ''"}) {
        Outcome r = run(args, env);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find("--data-dir"), std::string::npos) << args << "\n" << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(home + "/data")) << "the player's store was opened";
}

TEST_F(DesktopCli, ADamagedSaveFileIsKeptAsideAndTheGameStartsFresh) {
    const std::string junk = "these bytes were never a database";
    std::ofstream(dir + "/player.sqlite") << junk;
    Outcome r = run("--headless --frames 3 --data-dir " + dir);
    EXPECT_EQ(r.code, 0) << r.output;
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // Skips the new player.sqlite and anything else in the folder; only the start of the name
        // is fixed, not what follows it.
        if (name.rfind("player.sqlite.bad-", 0) != 0) continue;
        ++aside;
        std::ifstream in(e.path());
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, junk) << "the player's file is kept as it was";
    }
    EXPECT_EQ(aside, 1) << r.output;
    EXPECT_NE(r.output.find("player.sqlite"), std::string::npos) << "one clear message names the file: " << r.output;

    Outcome report = run("--records --data-dir " + dir);
    EXPECT_EQ(report.code, 0) << report.output;
    size_t missing = 0;
    // Each search begins one character after the last hit, so every occurrence is counted once.
    for (size_t p = report.output.find(": missing"); p != std::string::npos; p = report.output.find(": missing", p + 1))
        ++missing;
    EXPECT_EQ(missing, 4u) << "the fresh store holds no records: " << report.output;
}

TEST_F(DesktopCli, TheRecordsReportOfAFreshFolderChangesNothing) {
    Outcome r = run("--records --data-dir " + dir + "/never");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(std::filesystem::exists(dir + "/never"));
}

// The desktop's preferred languages reach the game: LANGUAGE before LANG.
TEST_F(DesktopCli, TheGameSpeaksTheDesktopsPreferredLanguage) {
    // One request per line, answered in order: two frames run before the state is asked for. No
    // request ends the game; the end of the input does, with code 0.
    std::ofstream(dir + "/requests") << "{\"cmd\": \"frames\", \"n\": 2}\n{\"cmd\": \"state\"}\n";
    struct Case { const char* env; const char* language; };
    // French is not offered, so fr:de moves on to German. An empty LANGUAGE or LC_ALL counts as
    // not set, which leaves de_AT in LANG to decide.
    for (const Case c : {Case{"LANGUAGE=de LANG=en_US.UTF-8", "\"current_language\":\"DE\""},
                         Case{"LANGUAGE=fr:de LC_ALL= LANG=en_US.UTF-8", "\"current_language\":\"DE\""},
                         Case{"LANGUAGE=en LANG=de_DE.UTF-8", "\"current_language\":\"EN\""},
                         Case{"LANGUAGE= LC_ALL= LANG=de_AT.UTF-8", "\"current_language\":\"DE\""}}) {
        // The tester's own locale variables are removed first, or they would decide the cases that
        // do not set them.
        Outcome r = run("--headless --automation --data-dir " + dir + " < " + dir + "/requests",
                        std::string("-u LANGUAGE -u LC_ALL -u LC_MESSAGES ") + c.env);
        EXPECT_EQ(r.code, 0) << c.env << "\n" << r.output;
        EXPECT_NE(r.output.find(c.language), std::string::npos) << c.env << "\n" << r.output.substr(0, 400);
    }
}

}  // namespace
}  // namespace plk
