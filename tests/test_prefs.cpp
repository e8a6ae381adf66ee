// The preferences store: typed entries, one transaction per commit, damaged and
// unwritable files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/prefs.h"
#include "tests/store_files.h"
#include "tests/test_support.h"

using namespace plk;
namespace fs = std::filesystem;
using test::countLines;
using test::execSql;
using test::queryText;
using test::readFile;

namespace {

// The stream flushes and closes when it goes out of scope, so the bytes are in the file by the
// time the caller opens it as a store. Binary mode and truncation make the file hold exactly these
// bytes, even where a longer store stood before.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The files beside `file` whose names start "<name>.bad-".
std::vector<fs::path> asideFiles(const fs::path& file) {
    std::vector<fs::path> out;
    const std::string prefix = file.filename().string() + ".bad-";
    for (auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
    // Directory order is unspecified, so the paths are sorted to give callers a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

// Members are built in the order written: the temporary folder has to exist before dir and file
// are derived from it. TearDown runs before the members are destroyed, so folders are opened up
// again while tmp still stands.
struct PrefsTest : ::testing::Test {
    test::TempDir tmp{"plk-prefs"};
    fs::path dir = tmp.path;
    fs::path file = dir / "plinkora.db";
    void SetUp() override { fs::permissions(dir, fs::perms(0755)); }  // reachable by the unprivileged child below
    // Folders a test made unwritable open again, so that the folder can go.
    void TearDown() override {
        // With ec passed, a failure to start the walk or to change a folder's permissions is
        // reported there instead of thrown out of TearDown.
        std::error_code ec;
        for (auto& e : fs::recursive_directory_iterator(dir, ec))
            if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
};

// A value of every kind at the edges of what it holds.
const std::vector<std::pair<std::string, int>> kInts = {{"zero", 0}, {"min", INT_MIN}, {"max", INT_MAX}, {"neg", -7}};
// These are values that a detour through text or double, or a plain ==, could quietly change: the
// sign of zero, a denormal, an infinity, and a NaN with its own bits.
const std::vector<std::pair<std::string, float>> kFloats = {
    {"tenth", 0.1f},
    {"negzero", -0.0f},
    {"tiny", std::numeric_limits<float>::denorm_min()},
    {"huge", std::numeric_limits<float>::max()},
    {"inf", -std::numeric_limits<float>::infinity()},
    {"nan", std::bit_cast<float>(0x7fc01234u)},  // a payload too
};
// The string with a NUL is built with its length, 3, because from a plain literal it would end
// after "a". The long one is larger than the biggest page SQLite allows (65536 bytes), so it
// cannot sit in a single page.
const std::vector<std::pair<std::string, std::string>> kStrings = {
    {"empty", ""},
    {"umlauts", "Grüße, Straße"},
    {"nul", std::string("a\0b", 3)},
    {"long", std::string(100000, 'x')},
};

// The prefixes keep the three kinds in separate key ranges. Nothing is committed here, so a test
// can call expectAll both before and after its own commit.
void writeAll(Preferences& p) {
    for (auto& [k, v] : kInts) p.setInt("i." + k, v);
    for (auto& [k, v] : kFloats) p.setFloat("f." + k, v);
    for (auto& [k, v] : kStrings) p.setString("s." + k, v);
}

// The defaults passed here (99, 99.0f, "default") appear in none of the tables above, so an entry
// that is missing or of the wrong kind cannot pass for a stored one. This matters most for zero
// and the empty string.
void expectAll(const Preferences& p) {
    for (auto& [k, v] : kInts) {
        EXPECT_EQ(p.kindOf("i." + k), PrefKind::Int) << k;
        EXPECT_EQ(p.getInt("i." + k, 99), v) << k;
    }
    for (auto& [k, v] : kFloats) {
        EXPECT_EQ(p.kindOf("f." + k), PrefKind::Float) << k;
        // Compared as bits: a NaN is unequal even to itself, and -0.0f == 0.0f would hide a lost
        // sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(p.getFloat("f." + k, 99.0f)), std::bit_cast<std::uint32_t>(v)) << k;
    }
    for (auto& [k, v] : kStrings) {
        EXPECT_EQ(p.kindOf("s." + k), PrefKind::String) << k;
        EXPECT_EQ(p.getString("s." + k, "default"), v) << k;
    }
}

TEST_F(PrefsTest, EveryKindRoundTripsBitExactly) {
    {
        SCOPED_TRACE("in memory");
        auto p = Preferences::inMemory();
        writeAll(*p);
        expectAll(*p);
        // A store in memory has nowhere to save to, yet its commit still reports success, so
        // callers need no special case for it.
        EXPECT_TRUE(p->commit());
        expectAll(*p);
        EXPECT_FALSE(p->isPersistent());
    }
    const fs::path nested = dir / "a" / "b" / "plinkora.db";  // folders are made
    {
        SCOPED_TRACE("file, same store");
        auto p = Preferences::openFile(nested.string());
        ASSERT_TRUE(p->isPersistent());
        EXPECT_EQ(p->path(), nested.string());
        writeAll(*p);
        EXPECT_TRUE(p->commit());
        expectAll(*p);
    }
    {
        SCOPED_TRACE("file, reopened");
        auto p = Preferences::openFile(nested.string());
        expectAll(*p);
        // Loading the entries must not count as writing them, or each start would have something
        // to commit.
        EXPECT_FALSE(p->hasPendingWrites());
    }
}

TEST_F(PrefsTest, KindsKeysAndDeletes) {
    auto p = Preferences::openFile(file.string());
    p->setInt("n", 5);
    EXPECT_TRUE(p->hasKey("n"));
    EXPECT_FALSE(p->hasKey("N"));
    EXPECT_EQ(p->kindOf("missing"), std::nullopt);
    // Another kind than stored reads as the default.
    EXPECT_EQ(p->getFloat("n", 2.5f), 2.5f);
    EXPECT_EQ(p->getString("n", "d"), "d");
    EXPECT_EQ(p->getInt("missing", -1), -1);
    // A write of another kind replaces the entry.
    p->setString("n", "five");
    EXPECT_EQ(p->kindOf("n"), PrefKind::String);
    EXPECT_EQ(p->getInt("n", -1), -1);

    // This entry is committed before it is deleted, so the delete has to remove a row that is
    // already in the file. "brief" below covers the other path, where the delete only has to
    // cancel a write still pending.
    p->setFloat("gone", 1.0f);
    p->setInt("kept", 1);
    ASSERT_TRUE(p->commit());
    p->deleteKey("gone");
    p->deleteKey("never there");
    p->setInt("brief", 3);
    p->deleteKey("brief");  // set and deleted in one frame: nothing lands
    EXPECT_FALSE(p->hasKey("gone"));
    EXPECT_EQ(p->getFloat("gone", 7.0f), 7.0f);
    ASSERT_TRUE(p->commit());
    p.reset();

    auto q = Preferences::openFile(file.string());
    EXPECT_FALSE(q->hasKey("gone"));
    EXPECT_FALSE(q->hasKey("brief"));
    EXPECT_EQ(q->getString("n"), "five");
    EXPECT_EQ(q->getInt("kept"), 1);
}

TEST_F(PrefsTest, ReadsSeePendingWritesOthersSeeThemAfterCommit) {
    auto p = Preferences::openFile(file.string());
    p->setInt("stage", 4);
    EXPECT_TRUE(p->hasPendingWrites());
    EXPECT_EQ(p->getInt("stage"), 4);
    // A second store on the same file while p is still open. It sees only what has been committed,
    // and closes again at the end of the statement.
    EXPECT_FALSE(Preferences::openFile(file.string())->hasKey("stage"));
    ASSERT_TRUE(p->commit());
    EXPECT_FALSE(p->hasPendingWrites());
    EXPECT_EQ(Preferences::openFile(file.string())->getInt("stage"), 4);
}

// Runs `writes` in a child that ends with _exit (no destructors, no commit on the
// way out), as a crash or a kill would.
void inCrashingChild(const fs::path& file, void (*writes)(Preferences&)) {
    // The assertions return from this helper only, so a test that calls it goes on after a failure
    // here. The callback is a plain function pointer, so the lambdas passed in cannot capture
    // anything.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto p = Preferences::openFile(file.string());
        writes(*p);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that died from a signal would not have got through its writes, and the checks that
    // follow would then say nothing about commits.
    ASSERT_TRUE(WIFEXITED(status));
}

TEST_F(PrefsTest, AFrameLandsWholeOrNotAtAll) {
    struct Case {
        const char* name;
        void (*writes)(Preferences&);
        bool hasA, hasB;
    };
    // Each case says which of the two keys must survive. In the last one A is committed and B is
    // still pending when the process ends, so the next start finds A = 1 and no B.
    const Case cases[] = {
        {"crash before the commit", [](Preferences& p) { p.setInt("A", 1); p.setString("B", "b"); }, false, false},
        {"crash after the commit", [](Preferences& p) { p.setInt("A", 1); p.setString("B", "b"); p.commit(); }, true, true},
        {"crash in the next frame",
         [](Preferences& p) { p.setInt("A", 1); p.commit(); p.setString("B", "b"); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        inCrashingChild(file, c.writes);
        auto p = Preferences::openFile(file.string());
        EXPECT_TRUE(p->isPersistent());
        EXPECT_EQ(p->hasKey("A"), c.hasA);
        EXPECT_EQ(p->hasKey("B"), c.hasB);
        EXPECT_EQ(p->getInt("A", -1), c.hasA ? 1 : -1);
        EXPECT_EQ(p->getString("B", "none"), c.hasB ? "b" : "none");
    }
}

// A real store with enough entries to span many pages, closed cleanly.
std::string realStoreBytes(const fs::path& file) {
    {
        auto p = Preferences::openFile(file.string());
        // 300 values of 200 bytes are 60000 bytes, at least 15 pages of 4096. The case that
        // damages pages below reaches up to byte 28699 and relies on the file being longer than
        // that.
        for (int i = 0; i < 300; ++i) p->setString("key " + std::to_string(i), std::string(200, char('a' + i % 26)));
        p->commit();
    }
    // The store has been closed by the end of the block above. SQLite folds the write-ahead log
    // into the main file when the last connection closes, so reading that one file gives
    // everything.
    return readFile(file);
}

// Each case writes a bad file and returns its exact bytes. The loop then expects one message, an
// empty store that works and saves, and the bad file under another name with the same bytes.
TEST_F(PrefsTest, UnusableFileIsKeptAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::string (*make)(const fs::path&);  // writes the bad file, returns its bytes
    };
    const Case cases[] = {
        {"garbage",
         [](const fs::path& f) {
             std::string junk;
             // Gives a fixed pattern of bytes from 0 to 250: 0, 131, 11 (262 - 251) and so on. It
             // does not begin with SQLite's header text.
             for (int i = 0; i < 5000; ++i) junk += char(i * 131 % 251);
             writeFile(f, junk);
             return junk;
         }},
        {"truncated database",
         [](const fs::path& f) {
             // The front half is genuine, so the header still reads as a database's although the
             // later pages are gone.
             std::string bytes = realStoreBytes(f);
             bytes.resize(bytes.size() / 2);
             writeFile(f, bytes);
             return bytes;
         }},
        {"truncated header",
         [](const fs::path& f) {
             // 60 bytes keep the text that marks a SQLite file but end inside its 100-byte header.
             std::string bytes = realStoreBytes(f).substr(0, 60);
             writeFile(f, bytes);
             return bytes;
         }},
        {"foreign schema",
         [](const fs::path& f) {
             // A sound database that belongs to something else: SQLite opens it without complaint,
             // so only a look at its tables can tell it from the game's own.
             execSql(f, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('x', 1);");
             return readFile(f);
         }},
        {"schema version below any of the game's",
         [](const fs::path& f) {
             // Called only to write the file; its result is not needed. The entries stay intact,
             // so the version number alone makes this store unusable.
             realStoreBytes(f);
             execSql(f, "PRAGMA user_version = -3;");
             return readFile(f);
         }},
        {"prefs table of another shape",
         [](const fs::path& f) {
             // The table has the expected name but other columns, so finding a table called prefs
             // is not enough to accept a file.
             execSql(f, "CREATE TABLE prefs(k TEXT, v TEXT); PRAGMA user_version = 1;");
             return readFile(f);
         }},
        {"header of an unsupported format",
         [](const fs::path& f) {
             std::string bytes = realStoreBytes(f);
             // The field is four bytes, big-endian, at offsets 44 to 47, so changing the last one
             // sets the whole number to 9.
             bytes[47] = 9;  // schema format number, 1 to 4 in every known file
             writeFile(f, bytes);
             return bytes;
         }},
        {"damaged pages, many problems",
         [](const fs::path& f) {
             std::string bytes = realStoreBytes(f);
             // Pages count from 0 here, so this hits the fourth to the eighth; for page 3 it is
             // bytes 12296 to 12315. A leaf page's header takes its first 8 bytes and 2-byte cell
             // pointers follow, so 20 bytes spoil ten pointers on such a page. The XOR with a
             // non-zero value changes each byte it touches.
             for (std::size_t page = 3; page < 8; ++page)
                 for (std::size_t i = 8; i < 28; ++i) bytes[page * 4096 + i] ^= 0x5a;  // cell pointers
             writeFile(f, bytes);
             return bytes;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, its aside file included; otherwise the count of
        // exactly one aside file below would fail from the second case on.
        for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        const std::string bad = c.make(file);
        ASSERT_FALSE(bad.empty());

        ::testing::internal::CaptureStderr();
        auto p = Preferences::openFile(file.string());
        const std::string err = ::testing::internal::GetCapturedStderr();

        // One line however much is wrong: the case with many damaged pages must not print one line
        // per problem.
        EXPECT_EQ(countLines(err), 1) << err;
        ASSERT_TRUE(p->isPersistent());
        // realStoreBytes wrote this key, so its absence shows that the new store starts empty and
        // does not pick up remains of the damaged one.
        EXPECT_FALSE(p->hasKey("key 1"));
        EXPECT_EQ(p->getInt("stage", -1), -1);
        p->setInt("stage", 3);
        ASSERT_TRUE(p->commit());
        // Closed first, so that the next line reads the entry from the file through a new store.
        p.reset();
        EXPECT_EQ(Preferences::openFile(file.string())->getInt("stage"), 3);

        auto aside = asideFiles(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), bad);
        EXPECT_NE(err.find(aside[0].string()), std::string::npos) << err;
    }
}

TEST_F(PrefsTest, AsideNeverOverwritesAnEarlierOne) {
    // Names the move could pick this second and the next are taken already.
    std::vector<fs::path> taken;
    // The end is fixed when the loop starts, so it covers exactly two seconds. Started at
    // 12:00:59, it takes the names ending in 120059 and 120100.
    for (std::time_t t = std::time(nullptr), end = t + 2; t < end; ++t) {
        char stamp[32];
        std::tm local{};
        localtime_r(&t, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        taken.push_back(dir / ("plinkora.db.bad-" + std::string(stamp)));
        writeFile(taken.back(), "earlier");
    }
    writeFile(file, "not a database at all, just some text that is long enough");
    auto p = Preferences::openFile(file.string());
    EXPECT_TRUE(p->isPersistent());
    for (auto& t : taken) EXPECT_EQ(readFile(t), "earlier");
    auto aside = asideFiles(file);
    ASSERT_EQ(aside.size(), taken.size() + 1);
    int found = 0;
    // Each comparison adds 0 or 1. Together with the checks above, a total of 1 shows that the
    // unusable file was moved to a free name and neither lost nor copied twice.
    for (auto& a : aside) found += readFile(a) == "not a database at all, just some text that is long enough";
    EXPECT_EQ(found, 1);
}

TEST_F(PrefsTest, EmptyFileIsAFreshStoreNotDamage) {
    // SQLite treats a file of zero length as a new, empty database, so there is nothing here to
    // keep aside or to report.
    writeFile(file, "");
    ::testing::internal::CaptureStderr();
    auto p = Preferences::openFile(file.string());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(p->isPersistent());
    EXPECT_TRUE(asideFiles(file).empty());
}

// Runs `fn` in a child and answers how it ended (its exit code, or minus the
// signal that ended it) and what it wrote on stderr.
std::pair<int, std::string> inChild(const std::function<int()>& fn) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1000, ""};
    const pid_t pid = ::fork();
    if (pid < 0) return {-1000, "fork failed"};
    // The child ends through _exit once fn has returned. Objects inside fn are destroyed as usual,
    // so a store opened there closes normally, but the copied fixture is not torn down and no
    // further tests run in the child.
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 2);
        ::_exit(fn());
    }
    ::close(fds[1]);
    std::string err;
    char buf[256];
    // Reads until the child's end of the pipe is closed, and only then waits for the child. The
    // other way round, a child that wrote more than the pipe holds would block while the parent
    // waited for it. The parent has to close its own write end first, or the end of the data would
    // not come.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit code of 3 comes back as 3, an end by signal 9 as -9. Exit codes lie between 0 and
    // 255 and signal numbers are small, so -1000 cannot be mistaken for either.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1000, err};
}

// Runs `fn` in a child process that cannot write what its user does not own (as
// root, it drops to "nobody"). Answers fn's result and what the child wrote on stderr.
std::pair<int, std::string> unprivileged(int (*fn)(const fs::path&), const fs::path& file) {
    return inChild([&] {
        // The group goes first, because after giving up root the process may no longer change it.
        // 100 lies outside the codes that the functions run here return, so a failed drop is not
        // taken for a failed check.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 100;
        return fn(file);
    });
}

// Every file in `dir` by name, with its bytes.
std::vector<std::pair<std::string, std::string>> snapshot(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (auto& e : fs::directory_iterator(dir)) files.emplace_back(e.path().filename().string(), readFile(e.path()));
    // Sorted so that two snapshots can be compared with ==. A file added, removed, renamed or
    // changed by one byte makes them differ.
    std::sort(files.begin(), files.end());
    return files;
}

// Opens the store in the read-only folder `ro` as a user who cannot write there:
// it works in memory from what the file held, and nothing on disk changes.
void expectReadOnlyFolderWorksInMemory(const fs::path& ro, const fs::path& store) {
    const auto before = snapshot(ro);
    // 0555 lets the child list the folder and read the store, but not create, rename or delete
    // anything in it. That includes the side files SQLite would want beside a database.
    fs::permissions(ro, fs::perms(0555));

    // Each failed check gives its own exit code.
    auto [rc, err] = unprivileged(
        [](const fs::path& f) {
            // The checks answer with exit codes, since a failed EXPECT in the child would be
            // recorded in the child's memory and lost with it.
            auto p = Preferences::openFile(f.string());
            if (p->isPersistent()) return 1;
            if (p->getFloat("music volume", -1.0f) != 0.25f) return 2;  // what the file held
            p->setFloat("music volume", 0.5f);
            p->setInt("stage", 2);
            if (!p->commit()) return 3;
            if (p->getFloat("music volume") != 0.5f || p->getInt("stage") != 2) return 4;
            return 0;
        },
        store);
    fs::permissions(ro, fs::perms(0755));

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(countLines(err), 1) << err;
    EXPECT_EQ(snapshot(ro), before);
}

TEST_F(PrefsTest, ReadOnlyFolderKeepsTheFileAndWorksInMemory) {
    // The last run closed cleanly, or was killed after its commit and left it in the log.
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "closed");
        const fs::path ro = dir / (killed ? "ro-killed" : "ro");
        fs::create_directory(ro);
        const fs::path store = ro / "plinkora.db";
        if (killed) {
            // Two commits of the same key: a reader that ignored the log, or stopped at its first
            // commit, would miss 0.25 and fail the check for it.
            inCrashingChild(store, [](Preferences& p) {
                p.setFloat("music volume", 0.75f);
                p.commit();
                p.setFloat("music volume", 0.25f);
                p.commit();
            });
            // Without a log left behind, this round would only repeat the one that closed cleanly.
            ASSERT_TRUE(fs::exists(store.string() + "-wal"));
        } else {
            auto p = Preferences::openFile(store.string());
            p->setFloat("music volume", 0.25f);
            p->commit();
        }
        expectReadOnlyFolderWorksInMemory(ro, store);
    }
}

// A store in memory with the defaults, in use: what a start on an unusable data folder gets.
int expectDefaultsInMemory(const fs::path& f) {
    auto p = Preferences::openFile(f.string());
    if (p->isPersistent()) return 1;
    // The real store in the test below holds stage 3. A default of 7 therefore shows up both a
    // value that leaked in from the file and one made up as zero.
    if (p->hasKey("stage") || p->getInt("stage", 7) != 7) return 2;
    p->setInt("stage", 2);
    if (!p->commit() || p->getInt("stage") != 2) return 3;
    return 0;
}

TEST_F(PrefsTest, AnUnusableDataFolderGivesOneMessageAndDefaultsAndDeletesNothing) {
    {
        auto p = Preferences::openFile(file.string());
        // There is no commit here, yet the last line of this test reads 3 back: the store saves
        // its pending writes when it is destroyed. The children that stand in for a crash leave
        // through _exit to avoid exactly that.
        p->setInt("stage", 3);
    }
    const auto before = snapshot(dir);

    // The data folder, or a folder above it, is a file.
    for (const fs::path& store : {file / "plinkora.db", file / "nested" / "plinkora.db"}) {
        SCOPED_TRACE(store.string());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(expectDefaultsInMemory(store), 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(countLines(err), 1) << err;
        EXPECT_NE(err.find(file.string()), std::string::npos) << err;
        EXPECT_EQ(snapshot(dir), before);
    }

    // The folder, or the store in it, cannot be read by the player.
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "unreadable folder" : "unreadable file");
        // In the second round the folder is open to everyone and only the file is closed. The
        // child could then rename the file or put new ones beside it, and the snapshot shows that
        // it does neither.
        fs::permissions(dir, fs::perms(folder ? 0 : 0777));
        if (!folder) fs::permissions(file, fs::perms(0));
        auto [rc, err] = unprivileged(expectDefaultsInMemory, file);
        // The folder is opened before the file, which cannot be reached by its path while the
        // folder is closed. Both must be readable again before the snapshot.
        fs::permissions(dir, fs::perms(0755));
        fs::permissions(file, fs::perms(0644));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(countLines(err), 1) << err;
        EXPECT_EQ(snapshot(dir), before);
    }
    auto p = Preferences::openFile(file.string());
    EXPECT_EQ(p->getInt("stage"), 3);
}

TEST_F(PrefsTest, KeysAndValuesAreNeverSql) {
    const std::vector<std::string> nasty = {
        "'; DROP TABLE prefs; --", "\"quoted\"", "semi;colon", "it's", "?1", "%_*", "back\\slash",
    };
    {
        auto p = Preferences::openFile(file.string());
        // Pasted into a quoted SQL string, each value would close the quote and the statement and
        // then empty the table. Reading all of them back unchanged shows that they travel as data.
        for (auto& k : nasty) p->setString(k, k + "'); DELETE FROM prefs; --");
        ASSERT_TRUE(p->commit());
    }
    auto p = Preferences::openFile(file.string());
    for (auto& k : nasty) EXPECT_EQ(p->getString(k), k + "'); DELETE FROM prefs; --") << k;

    // The file holds them as rows, one per key.
    EXPECT_EQ(queryText(file, "SELECT count(*) FROM prefs"), std::to_string(nasty.size()));
}

TEST_F(PrefsTest, OtherTablesInTheSameFileAreKept) {
    {
        auto p = Preferences::openFile(file.string());
        p->setInt("stage", 5);
        ASSERT_TRUE(p->commit());
        // Added over a separate connection while the store is open, as another part of the game
        // sharing the file might do. execSql answers an empty string on success.
        EXPECT_EQ(execSql(file, "CREATE TABLE unlocks(id TEXT PRIMARY KEY); INSERT INTO unlocks VALUES('first');"), "");
    }
    ::testing::internal::CaptureStderr();
    auto p = Preferences::openFile(file.string());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(p->getInt("stage"), 5);
    EXPECT_TRUE(asideFiles(file).empty());
    p->setInt("stage", 6);
    ASSERT_TRUE(p->commit());
    EXPECT_EQ(queryText(file, "SELECT id FROM unlocks"), "first");
}

// In a keyed table the first column is the key, so a second row with the same id is refused. The
// tests below use this table for the key rules and kLog for plain lines in order.
const TableSpec kUnlocks{"unlocks", {{"id", ColumnType::Text}, {"at", ColumnType::Integer}}, /*keyed=*/true};
const TableSpec kLog{"log", {{"line", ColumnType::Text}}, /*keyed=*/false};

TEST_F(PrefsTest, TablesKeepTheirRowsBesideTheEntriesAndWriteThemWithTheCommit) {
    const std::vector<std::string> nasty = {"'); DROP TABLE log; --", "it's", "?1", std::string("a\0b", 3), ""};
    {
        auto p = Preferences::openFile(file.string());
        ASSERT_TRUE(p->openTable(kUnlocks));
        ASSERT_TRUE(p->openTable(kLog));
        EXPECT_TRUE(p->openTable(kUnlocks)) << "opening again is harmless";
        EXPECT_TRUE(p->addRow("unlocks", {std::string("gem_boss"), std::int64_t{1714564800}}));
        // A taken key, the wrong kinds, too few cells and an unknown table add nothing.
        EXPECT_FALSE(p->addRow("unlocks", {std::string("gem_boss"), std::int64_t{5}}));
        EXPECT_FALSE(p->addRow("unlocks", {std::int64_t{1}, std::int64_t{5}}));
        EXPECT_FALSE(p->addRow("unlocks", {std::string("gem_hero")}));
        EXPECT_FALSE(p->addRow("scores", {std::string("x")}));
        for (const auto& line : nasty) EXPECT_TRUE(p->addRow("log", {line}));

        // Pending rows read back at once, and reach the file only with the commit.
        EXPECT_EQ(p->rows("unlocks").size(), 1u);
        EXPECT_TRUE(p->hasPendingWrites());
        // Opening a table does not create it in the file at once. The table and its rows arrive
        // together with the commit.
        EXPECT_EQ(queryText(file, "SELECT count(*) FROM sqlite_schema WHERE name = 'unlocks'"), "0");
        ASSERT_TRUE(p->commit());
        EXPECT_FALSE(p->hasPendingWrites());
        EXPECT_EQ(queryText(file, "SELECT at FROM unlocks WHERE id = 'gem_boss'"), "1714564800");
    }
    auto p = Preferences::openFile(file.string());
    EXPECT_TRUE(p->rows("unlocks").empty()) << "not open yet";
    ASSERT_TRUE(p->openTable(kUnlocks));
    ASSERT_TRUE(p->openTable(kLog));
    EXPECT_EQ(p->rows("unlocks"), (std::vector<Row>{{std::string("gem_boss"), std::int64_t{1714564800}}}));
    EXPECT_FALSE(p->addRow("unlocks", {std::string("gem_boss"), std::int64_t{7}})) << "the key stays taken";
    std::vector<Row> lines;
    for (const auto& line : nasty) lines.push_back({line});
    // The rows come back in the order they were added, with quotes, the NUL and the empty line
    // intact.
    EXPECT_EQ(p->rows("log"), lines);
    EXPECT_EQ(p->getInt("stage", -1), -1) << "rows are not entries";
}

TEST_F(PrefsTest, ATableOfAnotherShapeOrNameIsNotTaken) {
    // Opened and closed in one statement, just to leave a valid store on disk. The foreign tables
    // are then added to it, so that they are the only thing to object to.
    Preferences::openFile(file.string());
    ASSERT_EQ(execSql(file, "CREATE TABLE log(text TEXT); INSERT INTO log VALUES('theirs');"
                            "CREATE TABLE unlocks(id TEXT, at INTEGER);"),
              "");
    auto p = Preferences::openFile(file.string());
    EXPECT_FALSE(p->openTable(kLog)) << "other columns";
    EXPECT_FALSE(p->openTable(kUnlocks)) << "not keyed by its first column";
    EXPECT_FALSE(p->addRow("log", {std::string("ours")}));
    EXPECT_TRUE(p->rows("log").empty());
    for (const char* name : {"prefs", "sqlite_stat1", "Upper", "with space", "quo\"te", "1st", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(p->openTable({name, {{"line", ColumnType::Text}}, false}));
        // The same names are refused for a column, even "prefs", which as a table name would clash
        // with the entries' own table.
        EXPECT_FALSE(p->openTable({"fine", {{name, ColumnType::Text}}, false}));
    }
    EXPECT_FALSE(p->openTable({"twice", {{"a", ColumnType::Text}, {"a", ColumnType::Integer}}, false}));
    EXPECT_FALSE(p->openTable({"none", {}, false}));
    p->setInt("stage", 2);
    ASSERT_TRUE(p->commit());
    // The commit above wrote an entry into the same file; the refused table still holds its single
    // foreign row.
    EXPECT_EQ(queryText(file, "SELECT text FROM log"), "theirs");
}

TEST_F(PrefsTest, AReadOnlyOpenSeesWhatTheLogHoldsAndChangesNothing) {
    // Killed after two commits: the last of them is only in the write-ahead log.
    inCrashingChild(file, [](Preferences& p) {
        p.setString("score", "65550");
        p.commit();
        p.openTable(kLog);
        p.setString("score", "65587");
        p.addRow("log", {std::string("stage 9")});
        p.commit();
    });
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
    const auto before = snapshot(dir);
    auto p = Preferences::openReadOnly(file.string());
    // openReadOnly answers with a pointer that may be null, so this has to stop the test before
    // the pointer is used.
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->isPersistent());
    EXPECT_EQ(p->getString("score"), "65587");
    ASSERT_TRUE(p->openTable(kLog));
    EXPECT_EQ(p->rows("log"), std::vector<Row>{{std::string("stage 9")}});
    // Closing comes before the comparison on purpose: an ordinary SQLite connection may fold the
    // log into the database and delete it on closing, and that would count as a change too.
    p.reset();
    EXPECT_EQ(snapshot(dir), before);

    // The game then starts from the same data.
    EXPECT_EQ(Preferences::openFile(file.string())->getString("score"), "65587");
}

TEST_F(PrefsTest, RowsAndEntriesOfAFrameLandTogether) {
    // Frame n writes stage n as an entry and "stage n" as a row. The game is killed
    // after `steps` of: write, commit, write, commit.
    struct Case {
        const char* name;
        int steps;
        int landed;  // frames the next start finds
    };
    const Case cases[] = {
        {"killed before the commit", 1, 0},
        {"killed after the commit", 2, 1},
        {"killed in the next frame", 3, 1},
        {"killed after two commits", 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
        const std::string path = file.string();
        // The return type is spelled out because the body ends in _exit and has no return
        // statement; it would otherwise be deduced as void and not fit the helper's parameter.
        auto [rc, err] = inChild([&]() -> int {
            auto p = Preferences::openFile(path);
            p->openTable(kLog);
            for (int step = 0; step < c.steps; ++step) {
                // Even steps write and odd steps commit. With 3 steps, step 0 writes frame 1, step
                // 1 commits it and step 2 writes frame 2, which is lost: the next start finds one
                // frame.
                const int frame = step / 2 + 1;
                if (step % 2 == 1) {
                    p->commit();
                    continue;
                }
                p->setInt("stage", frame);
                p->addRow("log", {"stage " + std::to_string(frame)});
            }
            ::_exit(0);  // as a kill: no destructors, no commit on the way out
        });
        ASSERT_EQ(rc, 0) << err;
        auto p = Preferences::openFile(file.string());
        ASSERT_TRUE(p->openTable(kLog));
        std::vector<Row> want;
        for (int frame = 1; frame <= c.landed; ++frame) want.push_back({"stage " + std::to_string(frame)});
        EXPECT_EQ(p->rows("log"), want);
        EXPECT_EQ(p->getInt("stage", 0), c.landed);
    }
}

TEST_F(PrefsTest, AFileSizeLimitFailsTheCommitLikeAFullDisk) {
    {
        auto p = Preferences::openFile(file.string());
        p->setInt("stage", 3);
        ASSERT_TRUE(p->commit());
    }
    const std::string path = file.string();
    auto [rc, err] = inChild([&path] {
        ::signal(SIGXFSZ, SIG_DFL);  // as a fresh process has it
        // 64 KiB for any file the process writes, against a value of 1 MiB below. Set in a child,
        // because a lowered hard limit would stay with the test process. Messages on stderr still
        // get through, as that is a pipe there and not a file.
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        auto p = Preferences::openFile(path);
        if (!p->isPersistent()) return 1;
        p->setString("replay", std::string(1 << 20, 'x'));  // past the limit
        p->setInt("stage", 4);
        // Two failures in a row, as on two frames. Together with the later success they may print
        // only two lines: one when saving fails and one when it works again.
        if (p->commit() || p->commit()) return 2;
        if (!p->hasPendingWrites() || p->getInt("stage") != 4) return 3;
        // Takes back the pending large value, so the next commit has only the small changes to
        // write. Stage 4, set before the failures, must still be among them.
        p->deleteKey("replay");  // what fits is saved again
        if (!p->commit()) return 4;
        return 0;
    });
    EXPECT_EQ(rc, 0) << (rc == -SIGXFSZ ? "ended by SIGXFSZ" : "") << err;
    EXPECT_EQ(countLines(err), 2) << err;  // it fails, then works again
    auto p = Preferences::openFile(file.string());
    EXPECT_EQ(p->getInt("stage"), 4);
    EXPECT_FALSE(p->hasKey("replay"));
    EXPECT_TRUE(asideFiles(file).empty());
}

TEST_F(PrefsTest, FailedCommitKeepsTheChangesForTheNextOne) {
    auto p = Preferences::openFile(file.string());
    p->setInt("stage", 1);
    ASSERT_TRUE(p->commit());

    // Another program holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock straight away without writing anything, so the store
    // can still read its file but cannot commit until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    p->setInt("stage", 2);
    p->setString("score", "100");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(p->commit());
    EXPECT_FALSE(p->commit());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(err), 1) << err;  // said once, not every frame
    EXPECT_TRUE(p->hasPendingWrites());
    EXPECT_EQ(p->getInt("stage"), 2);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(p->commit());
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(p->hasPendingWrites());
    p.reset();
    auto q = Preferences::openFile(file.string());
    EXPECT_EQ(q->getInt("stage"), 2);
    EXPECT_EQ(q->getString("score"), "100");
}

TEST_F(PrefsTest, ObserverSeesEveryWrite) {
    auto p = Preferences::inMemory();
    std::vector<std::tuple<std::string, PrefKind, std::string>> seen;
    // The observer gets the key, the kind and the value as text, at the time of the write. No
    // commit is needed, and the test makes none.
    p->setWriteObserver([&](const std::string& k, PrefKind kind, const std::string& v) { seen.emplace_back(k, kind, v); });
    p->setInt("gems", -12);
    p->setFloat("sound volume", 0.1f);
    p->setFloat("z", -0.0f);
    p->setString("timer", "abc");
    p->deleteKey("gems");
    p->deleteKey("never there");
    // Six calls give five reports: deleting a key that does not exist is silent. Deleting "gems"
    // is reported with the kind it had and an empty text. Floats are given in short form, 0.1 and
    // not 0.100000001, and negative zero keeps its sign.
    const std::vector<std::tuple<std::string, PrefKind, std::string>> want = {
        {"gems", PrefKind::Int, "-12"},      {"sound volume", PrefKind::Float, "0.1"}, {"z", PrefKind::Float, "-0"},
        {"timer", PrefKind::String, "abc"}, {"gems", PrefKind::Int, ""},
    };
    EXPECT_EQ(seen, want);
}

}  // namespace
