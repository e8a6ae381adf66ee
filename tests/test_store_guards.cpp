// What keeps one player's store whole when more than one program reaches it: two
// games started at once on one folder, a second game beside a running one, a
// store from a newer version, triggers and views the game never made, a journal
// that is not a file, and the report's private copy.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "state/records.h"
#include "tests/store_files.h"
#include "tests/test_support.h"

using namespace plk;
namespace fs = std::filesystem;
using test::countLines;
using test::execSql;

namespace {

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct StoreGuards : ::testing::Test {
    test::TempDir dir{"plk-store-guards"};
    fs::path file = dir.path / "player.sqlite";

    void seed(int stage) {
        auto p = Preferences::openFile(file.string());
        p->setInt("stage", stage);
        ASSERT_TRUE(p->commit());
    }
    std::string report() {
        std::ostringstream out;
        records::printRecordsReport(file.string(), out);
        return out.str();
    }
};

// Two processes that open a fresh folder at the same moment, many times over: the
// first to lock it saves; the other reads and saves nothing, and says so. Neither
// fails to make the schema, nor takes the other's store for a foreign file.
TEST_F(StoreGuards, TwoGamesStartedAtOnceOnAFreshFolderNeverLoseOrMoveTheStore) {
    constexpr int kPairs = 40;
    int savedBoth = 0, savedNone = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        test::TempDir fresh{"plk-pair"};
        const fs::path store = fresh.path / "player.sqlite";
        int go[2], out[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(out), 0);
        pid_t kids[2];
        for (int k = 0; k < 2; ++k) {
            kids[k] = ::fork();
            ASSERT_GE(kids[k], 0);
            if (kids[k] == 0) {
                ::close(go[1]);
                ::close(out[0]);
                ::dup2(out[1], 2);
                char c;
                if (::read(go[0], &c, 1) != 1) ::_exit(90);
                {
                    auto p = Preferences::openFile(store.string());
                    p->setInt("writer " + std::to_string(k), 1);
                    if (!p->commit()) ::_exit(91);
                    // Held open a moment, as a game is.
                    ::usleep(20000);
                    ::_exit(p->isPersistent() ? 10 : p->notSavedReason().empty() ? 92 : 20);
                }
            }
        }
        ::close(go[0]);
        ::close(out[1]);
        ASSERT_EQ(::write(go[1], "gg", 2), 2);  // both at once
        ::close(go[1]);
        std::string said;
        char buf[512];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
        ::close(out[0]);
        int codes[2];
        for (int k = 0; k < 2; ++k) {
            int status = 0;
            ::waitpid(kids[k], &status, 0);
            codes[k] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        EXPECT_EQ(said.find("already exists"), std::string::npos) << said;
        EXPECT_EQ(said.find("not a preferences store"), std::string::npos) << said;
        for (const std::string& name : namesIn(fresh.path)) EXPECT_EQ(name.find(".bad-"), std::string::npos) << name;
        // One saved and one did not, or (when the first had closed before the second
        // started) both saved one after the other.
        const bool oneEach = (codes[0] == 10 && codes[1] == 20) || (codes[0] == 20 && codes[1] == 10);
        if (codes[0] == 10 && codes[1] == 10) ++savedBoth;
        if (codes[0] != 10 && codes[1] != 10) ++savedNone;
        EXPECT_TRUE(oneEach || (codes[0] == 10 && codes[1] == 10)) << codes[0] << " " << codes[1] << "\n" << said;
        auto after = Preferences::openFile(store.string());
        ASSERT_TRUE(after->isPersistent());
        const int writers = after->getInt("writer 0") + after->getInt("writer 1");
        EXPECT_EQ(writers, oneEach ? 1 : 2) << "what the saving game wrote is there";
        if (oneEach) {
            EXPECT_EQ(countLines(said), 1) << "the second says once that another game runs:\n" << said;
        }
    }
    EXPECT_EQ(savedNone, 0);
    EXPECT_LT(savedBoth, kPairs) << "the two did overlap in some pairs";
}

// On a store with progress, the second game starts from what the first saved and
// keeps nothing, so the first's later saves are not overwritten key by key.
TEST_F(StoreGuards, ASecondGameBesideARunningOneReadsTheSavedGameAndSavesNothing) {
    seed(7);
    auto first = Preferences::openFile(file.string());
    ASSERT_TRUE(first->isPersistent());
    EXPECT_TRUE(first->notSavedReason().empty());

    ::testing::internal::CaptureStderr();
    auto second = Preferences::openFile(file.string());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(second->isPersistent());
    EXPECT_EQ(second->getInt("stage"), 7) << "it shows the saved game";
    EXPECT_NE(second->notSavedReason().find("another game is running"), std::string::npos)
        << second->notSavedReason();
    EXPECT_EQ(countLines(said), 1) << said;
    EXPECT_NE(said.find(dir.path.string()), std::string::npos) << "names the folder: " << said;

    first->setInt("stage", 8);
    ASSERT_TRUE(first->commit());
    second->setInt("stage", 3);
    EXPECT_TRUE(second->commit());
    second.reset();
    first.reset();
    EXPECT_EQ(Preferences::openFile(file.string())->getInt("stage"), 8);

    // The report reads on while a game holds the folder.
    auto running = Preferences::openFile(file.string());
    running->setInt("stage", 9);
    ASSERT_TRUE(running->commit());
    auto read = Preferences::openReadOnly(file.string());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getInt("stage"), 9);
}

TEST_F(StoreGuards, AStoreFromANewerVersionIsReadAndLeftWhereItIs) {
    seed(12);
    execSql(file, "PRAGMA user_version = 5;");
    const std::string before = test::readFile(file);

    ::testing::internal::CaptureStderr();
    auto p = Preferences::openFile(file.string());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(p->isPersistent());
    EXPECT_EQ(p->getInt("stage"), 12) << "the progress is there to play";
    EXPECT_NE(p->notSavedReason().find("newer version"), std::string::npos) << p->notSavedReason();
    EXPECT_EQ(countLines(said), 1) << said;
    p->setInt("stage", 13);
    EXPECT_TRUE(p->commit());
    p.reset();
    EXPECT_EQ(test::readFile(file), before) << "nothing moved aside or written";
    for (const std::string& name : namesIn(dir.path)) EXPECT_EQ(name.find(".bad-"), std::string::npos) << name;
}

// A trigger that wiped the records on the game's next write, and a view over them.
TEST_F(StoreGuards, TriggersAndViewsTheGameDidNotMakeAreDroppedBeforeItWrites) {
    seed(4);
    ASSERT_EQ(execSql(file,
                      "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;"
                      "CREATE TRIGGER \"odd \"\"name\" AFTER UPDATE ON prefs BEGIN DELETE FROM prefs; END;"
                      "CREATE VIEW everything AS SELECT * FROM prefs;"),
              "");
    ::testing::internal::CaptureStderr();
    {
        auto p = Preferences::openFile(file.string());
        ASSERT_TRUE(p->isPersistent());
        EXPECT_EQ(p->getInt("stage"), 4);
        p->setInt("score", 500);
        ASSERT_TRUE(p->commit());
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(said), 1) << said;
    EXPECT_NE(said.find("wipe"), std::string::npos) << said;
    auto again = Preferences::openFile(file.string());
    EXPECT_EQ(again->getInt("stage"), 4);
    EXPECT_EQ(again->getInt("score"), 500);
}

// The game and the report agree that a store whose log is a folder cannot be used,
// and the game says why for the screen.
TEST_F(StoreGuards, AJournalThatIsNotAFileMakesTheGameAndTheReportAgree) {
    seed(6);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix);
        const fs::path odd = file.string() + suffix;
        fs::create_directory(odd);
        ::testing::internal::CaptureStderr();
        auto p = Preferences::openFile(file.string());
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(p->isPersistent());
        EXPECT_NE(p->notSavedReason().find(std::string("player.sqlite") + suffix), std::string::npos)
            << p->notSavedReason();
        EXPECT_EQ(countLines(said), 1) << said;
        p.reset();
        EXPECT_EQ(Preferences::openReadOnly(file.string()), nullptr);
        EXPECT_NE(report().find("not a usable store"), std::string::npos) << report();
        EXPECT_TRUE(fs::is_directory(odd)) << "left as it is";
        fs::remove(odd);
    }
    EXPECT_EQ(Preferences::openFile(file.string())->getInt("stage"), 6) << "usable again once it is gone";
}

// The report's copy lives beside the store, never in the system's temporary
// folder, and one left by a killed report is removed by the next.
TEST_F(StoreGuards, TheReportsCopyIsMadeBesideTheStoreAndALeftOneIsRemoved) {
    seed(3);
    const fs::path stale = dir.path / ".player.sqlite.copy-999999999-abcdef";  // no such process
    fs::create_directory(stale);
    std::ofstream(stale / "store") << "left by a killed report";
    const fs::path live = dir.path / (".player.sqlite.copy-" + std::to_string(::getppid()) + "-ghijkl");
    fs::create_directory(live);

    // A temporary folder of this test's own, as other tests make theirs at the same time.
    test::TempDir tmp{"plk-tmpdir"};
    ::setenv("TMPDIR", tmp.path.c_str(), 1);
    EXPECT_NE(report().find("store: "), std::string::npos) << report();
    ::unsetenv("TMPDIR");
    EXPECT_TRUE(namesIn(tmp.path).empty()) << "nothing made in the temporary folder";
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live)) << "a running report's copy stays";
    for (const std::string& name : namesIn(dir.path))
        EXPECT_TRUE(name == "player.sqlite" || name == "player.sqlite.lock" || name == live.filename().string())
            << name;
}

}  // namespace
