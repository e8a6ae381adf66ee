// The store on a disk that fills up or turns read-only while the game runs. A VFS
// over SQLite's own, made the default for the length of a test, fails the writes:
// after a budget of bytes (the bytes up to it are written, as a full disk leaves a
// torn write), or all of them with new files refused (a folder made read-only).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/prefs.h"
#include "state/global_objects.h"
#include "platform/toolkit/label.h"
#include "scene/game_scene.h"
#include "state/records.h"
#include "tests/game_engine_config.h"
#include "test_support.h"
#include "ui/store_notice.h"

using namespace plk;
namespace fs = std::filesystem;
using test::countLines;

namespace {

struct Faults {
    std::int64_t budget = -1;  // bytes that may still be written; below zero, no limit
    bool readOnly = false;
    // A full disk as it is: the log cannot grow past its size, while pages written
    // over the store's own (a checkpoint) need no new room.
    bool logCannotGrow = false;
    int refused = 0;  // writes, truncations, deletes and opens turned down
    void lift() { budget = -1, readOnly = false, logCannotGrow = false; }
    void fail(std::int64_t bytes, bool noWrites) { budget = bytes, readOnly = noWrites, refused = 0; }
};

struct FaultyFile {
    sqlite3_file base;
    Faults* faults;
    bool log;  // the write-ahead log
    bool pad[7];
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
static_assert(sizeof(FaultyFile) % 8 == 0, "the real file behind it stays aligned");

FaultyFile* faulty(sqlite3_file* f) { return reinterpret_cast<FaultyFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return faulty(f)->real(); }
const sqlite3_io_methods* realMethods(sqlite3_file* f) { return real(f)->pMethods; }

int faultyWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    Faults& x = *faulty(f)->faults;
    if (x.readOnly) return ++x.refused, SQLITE_IOERR_WRITE;
    if (x.logCannotGrow && faulty(f)->log) {
        sqlite3_int64 size = 0;
        realMethods(f)->xFileSize(real(f), &size);
        if (offset + amount > size) return ++x.refused, SQLITE_FULL;
        return realMethods(f)->xWrite(real(f), data, amount, offset);
    }
    if (x.logCannotGrow) return realMethods(f)->xWrite(real(f), data, amount, offset);
    if (x.budget >= 0 && amount > x.budget) {
        const int part = static_cast<int>(x.budget);
        x.budget = 0;
        ++x.refused;
        if (part > 0) realMethods(f)->xWrite(real(f), data, part, offset);
        return SQLITE_FULL;
    }
    if (x.budget >= 0) x.budget -= amount;
    return realMethods(f)->xWrite(real(f), data, amount, offset);
}

int faultyTruncate(sqlite3_file* f, sqlite3_int64 size) {
    Faults& x = *faulty(f)->faults;
    if (x.readOnly) return ++x.refused, SQLITE_IOERR_TRUNCATE;
    return realMethods(f)->xTruncate(real(f), size);
}

int faultyClose(sqlite3_file* f) { return realMethods(f) ? realMethods(f)->xClose(real(f)) : SQLITE_OK; }

// Everything else goes through as it is. Version 2: no memory-mapped pages, so
// every write passes xWrite.
const sqlite3_io_methods kFaultyMethods = {
    2,
    faultyClose,
    [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return realMethods(f)->xRead(real(f), d, n, o); },
    faultyWrite,
    faultyTruncate,
    [](sqlite3_file* f, int flags) { return realMethods(f)->xSync(real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return realMethods(f)->xFileSize(real(f), size); },
    [](sqlite3_file* f, int lock) { return realMethods(f)->xLock(real(f), lock); },
    [](sqlite3_file* f, int lock) { return realMethods(f)->xUnlock(real(f), lock); },
    [](sqlite3_file* f, int* out) { return realMethods(f)->xCheckReservedLock(real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return realMethods(f)->xFileControl(real(f), op, arg); },
    [](sqlite3_file* f) { return realMethods(f)->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return realMethods(f)->xDeviceCharacteristics(real(f)); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return realMethods(f)->xShmMap(real(f), page, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return realMethods(f)->xShmLock(real(f), offset, n, flags); },
    [](sqlite3_file* f) { realMethods(f)->xShmBarrier(real(f)); },
    [](sqlite3_file* f, int del) { return realMethods(f)->xShmUnmap(real(f), del); },
    nullptr,
    nullptr,
};

// The default VFS for as long as it lives; SQLite's own is the default again after.
class FaultyVfs {
public:
    Faults faults;

    FaultyVfs() : real_(sqlite3_vfs_find(nullptr)) {
        vfs_.iVersion = 2;
        vfs_.szOsFile = static_cast<int>(sizeof(FaultyFile)) + real_->szOsFile;
        vfs_.mxPathname = real_->mxPathname;
        vfs_.zName = "plk-faulty";
        vfs_.pAppData = this;
        vfs_.xOpen = [](sqlite3_vfs* v, const char* name, sqlite3_file* f, int flags, int* outFlags) {
            FaultyVfs& self = of(v);
            FaultyFile* file = faulty(f);
            file->base.pMethods = nullptr;
            file->faults = &self.faults;
            file->log = (flags & SQLITE_OPEN_WAL) != 0;
            if (self.faults.readOnly && (flags & SQLITE_OPEN_READWRITE)) return ++self.faults.refused, SQLITE_CANTOPEN;
            const int rc = self.real_->xOpen(self.real_, name, file->real(), flags, outFlags);
            if (file->real()->pMethods) file->base.pMethods = &kFaultyMethods;
            return rc;
        };
        vfs_.xDelete = [](sqlite3_vfs* v, const char* name, int sync) {
            FaultyVfs& self = of(v);
            if (self.faults.readOnly) return ++self.faults.refused, SQLITE_IOERR_DELETE;
            return self.real_->xDelete(self.real_, name, sync);
        };
        vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
            return of(v).real_->xAccess(of(v).real_, name, flags, out);
        };
        vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int n, char* out) {
            return of(v).real_->xFullPathname(of(v).real_, name, n, out);
        };
        vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) { return of(v).real_->xRandomness(of(v).real_, n, out); };
        vfs_.xSleep = [](sqlite3_vfs* v, int us) { return of(v).real_->xSleep(of(v).real_, us); };
        vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) { return of(v).real_->xCurrentTime(of(v).real_, out); };
        vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
            return of(v).real_->xGetLastError(of(v).real_, n, out);
        };
        vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
            return of(v).real_->xCurrentTimeInt64(of(v).real_, out);
        };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

private:
    static FaultyVfs& of(sqlite3_vfs* v) { return *static_cast<FaultyVfs*>(v->pAppData); }
    sqlite3_vfs* real_;
    sqlite3_vfs vfs_{};
};


// What another start would find in the file: SQLite's own check, and the entries.
struct Found {
    std::string check;
    std::unique_ptr<Preferences> store;
};
Found findOnDisk(const fs::path& file, Faults& faults) {
    const Faults armed = faults;
    faults.lift();
    Found out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
        if (s && sqlite3_step(s) == SQLITE_ROW) out.check = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    out.store = Preferences::openReadOnly(file.string());
    faults = armed;
    return out;
}

const TableSpec kUnlocks{"unlocks", {{"id", ColumnType::Text}, {"at", ColumnType::Integer}}, /*keyed=*/true};

// One frame's worth of saving: an entry, a long text that makes the commit span
// pages, and a row in a table of its own.
void saveFrame(Preferences& p, int n) {
    p.setInt("stage", n);
    p.setString("replay", std::string(static_cast<std::size_t>(3000 + n), char('a' + n % 26)));
    p.addRow("unlocks", Row{std::string("stage ") + std::to_string(n), std::int64_t{n}});
}

void expectSaved(const Found& f, int n) {
    EXPECT_EQ(f.check, "ok");
    ASSERT_TRUE(f.store);
    EXPECT_EQ(f.store->getInt("stage"), n);
    EXPECT_EQ(f.store->getString("replay").size(), static_cast<std::size_t>(3000 + n));
    ASSERT_TRUE(f.store->openTable(kUnlocks));
    ASSERT_EQ(f.store->rows("unlocks").size(), static_cast<std::size_t>(n));
    EXPECT_EQ(f.store->rows("unlocks").back().front(), Cell{std::string("stage ") + std::to_string(n)});
}

struct StoreFailuresTest : ::testing::Test {
    test::TempDir dir{"plk-store-failures"};
    fs::path file = dir.path / "plinkora.db";
    FaultyVfs vfs;

    std::unique_ptr<Preferences> open() {
        auto p = Preferences::openFile(file.string());
        EXPECT_TRUE(p->isPersistent());
        EXPECT_TRUE(p->openTable(kUnlocks));
        return p;
    }
    // A new store in an empty folder, with `frames` frames saved while the disk worked.
    std::unique_ptr<Preferences> storeSaved(int frames) {
        fs::remove_all(dir.path);
        fs::create_directories(dir.path);
        auto p = open();
        for (int frame = 1; frame <= frames; ++frame) {
            saveFrame(*p, frame);
            EXPECT_TRUE(p->commit());
        }
        return p;
    }
};

// How the disk fails, from the first byte of a commit to deep into it.
struct Failure {
    const char* name;
    std::int64_t budget;
    bool readOnly;
};
const Failure kFailures[] = {
    {"full at once", 0, false},
    {"full after a byte", 1, false},
    {"full inside the first page", 100, false},
    {"full after a page and its frame header", 4096 + 24 + 5, false},
    {"full inside the commit's last pages", 9000, false},
    {"read-only", -1, true},
};

TEST_F(StoreFailuresTest, ASaveThatFailsKeepsTheLastGoodStoreSaysSoOnceAndSavesWhenItCanAgain) {
    for (const Failure& how : kFailures) {
        SCOPED_TRACE(how.name);
        auto p = storeSaved(1);
        vfs.faults.fail(how.budget, how.readOnly);
        ::testing::internal::CaptureStderr();
        for (int frame = 2; frame <= 5; ++frame) {
            saveFrame(*p, frame);
            EXPECT_FALSE(p->commit()) << "frame " << frame;
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_GT(vfs.faults.refused, 0);
        EXPECT_EQ(countLines(said), 1) << said;
        EXPECT_NE(said.find("cannot save"), std::string::npos) << said;
        // The game goes on with what it wrote.
        EXPECT_EQ(p->getInt("stage"), 5);
        EXPECT_EQ(p->rows("unlocks").size(), 5u);
        expectSaved(findOnDisk(file, vfs.faults), 1);

        vfs.faults.lift();
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(p->commit());
        const std::string again = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(countLines(again), 1) << again;
        EXPECT_NE(again.find("works again"), std::string::npos) << again;
        EXPECT_FALSE(p->hasPendingWrites());
        expectSaved(findOnDisk(file, vfs.faults), 5);
        p.reset();
        expectSaved(findOnDisk(file, vfs.faults), 5);
    }
}

// The game closes while the disk still fails: its last commit and the closing
// checkpoint fail, and the next start finds the last good store.
TEST_F(StoreFailuresTest, ClosingOnAFailingDiskLeavesTheLastGoodStore) {
    for (const Failure& how : kFailures) {
        SCOPED_TRACE(how.name);
        {
            auto p = storeSaved(3);
            vfs.faults.fail(how.budget, how.readOnly);
            saveFrame(*p, 4);
            ::testing::internal::CaptureStderr();
            p.reset();
            ::testing::internal::GetCapturedStderr();
        }
        vfs.faults.lift();
        expectSaved(findOnDisk(file, vfs.faults), 3);
        auto again = open();
        EXPECT_EQ(again->getInt("stage"), 3);
        EXPECT_EQ(again->rows("unlocks").size(), 3u);
        for (auto& e : fs::directory_iterator(dir.path))
            EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << e.path();
    }
}

// The game itself, a frame at a time: a record saved every frame while the disk
// is full, then while the folder is read-only, then with room again.
TEST_F(StoreFailuresTest, TheGameRunsOnThroughAFullDiskAndAReadOnlyFolder) {
    EngineConfig config;
    config.prefs = Preferences::openFile(file.string());
    Engine engine(std::move(config));
    HeadlessRunner runner(engine);
    GlobalObjects* shared = findOrCreateGlobalObjects(engine);
    ASSERT_NE(shared, nullptr);

    shared->saveScore(100);
    runner.frames(1);
    ::testing::internal::CaptureStderr();
    vfs.faults.fail(50, false);
    for (int i = 1; i <= 30; ++i) {
        shared->saveScore(100 + i);
        runner.frames(1);
    }
    vfs.faults.fail(-1, true);
    for (int i = 31; i <= 60; ++i) {
        shared->saveScore(100 + i);
        runner.frames(1);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(said), 1) << said;
    EXPECT_EQ(shared->loadScore(), 160);
    EXPECT_TRUE(engine.prefs().hasPendingWrites());
    {
        const Found f = findOnDisk(file, vfs.faults);
        EXPECT_EQ(f.check, "ok");
        ASSERT_TRUE(f.store);
        const records::IntRecord score = records::readScore(*f.store);
        EXPECT_EQ(score.state, records::RecordState::Valid) << score.why;
        EXPECT_EQ(score.value, 100);
    }

    vfs.faults.lift();
    ::testing::internal::CaptureStderr();
    runner.frames(1);
    EXPECT_EQ(countLines(::testing::internal::GetCapturedStderr()), 1);  // it works again
    EXPECT_FALSE(engine.prefs().hasPendingWrites());
    const Found f = findOnDisk(file, vfs.faults);
    ASSERT_TRUE(f.store);
    const records::IntRecord score = records::readScore(*f.store);
    EXPECT_EQ(score.state, records::RecordState::Valid) << score.why;
    EXPECT_EQ(score.value, 160);
}

// The game on a disk that fills up: the screen says that saving failed and what
// is kept, and stops saying so once saving works again.
TEST_F(StoreFailuresTest, TheScreenSaysSavingFailedUntilItWorksAgain) {
    EngineConfig c = test::withGameAssets();
    c.prefs = open();
    Engine engine(std::move(c));
    HeadlessRunner run(engine);
    buildGameScene(engine, {});
    ASSERT_NE(StoreNotice::addTo(engine), nullptr);
    auto shown = [&] {
        GameObject* o = engine.find("store notice text");
        auto* l = o ? o->getComponent<ui::Label>() : nullptr;
        return l && o->activeInHierarchy() ? l->text : std::string();
    };
    run.frames(2);
    EXPECT_EQ(shown(), "");

    ::testing::internal::CaptureStderr();
    vfs.faults.fail(0, false);
    saveFrame(engine.prefs(), 1);
    run.frames(2);
    EXPECT_TRUE(engine.prefs().savingFails());
    EXPECT_NE(shown().find("Saving has failed"), std::string::npos) << shown();
    EXPECT_NE(shown().find("kept while the game runs"), std::string::npos) << shown();

    vfs.faults.lift();
    run.frames(2);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(engine.prefs().savingFails());
    EXPECT_EQ(shown(), "");
    expectSaved(findOnDisk(file, vfs.faults), 1);
}

// A store that closes while its disk is full says which of its changes are lost.
TEST_F(StoreFailuresTest, ClosingWithChangesItCannotWriteSaysWhatIsLost) {
    auto p = storeSaved(1);
    vfs.faults.fail(0, false);
    saveFrame(*p, 2);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(p->commit());
    p.reset();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(said), 2) << said;
    EXPECT_NE(said.find("could not save the entries \"replay\", \"stage\" and 1 rows"), std::string::npos) << said;
    EXPECT_NE(said.find("they are lost"), std::string::npos) << said;
    expectSaved(findOnDisk(file, vfs.faults), 1);
}

// On a full disk the log of what was committed is folded into the store and cut
// back after a failed save, so the space it held is free for the next try and
// for the next session; nothing saved is lost by it.
TEST_F(StoreFailuresTest, AFailedSaveGivesBackTheLogsSpace) {
    auto p = storeSaved(6);
    const fs::path log = file.string() + "-wal";
    ASSERT_GT(fs::file_size(log), 6u * 4096u) << "committed frames wait in the log";
    vfs.faults.logCannotGrow = true;
    ::testing::internal::CaptureStderr();
    p->setString("replay", std::string(200000, 'z'));  // more than the log has room for
    EXPECT_FALSE(p->commit());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::file_size(log), 0u) << "the log was cut back";
    vfs.faults.lift();
    expectSaved(findOnDisk(file, vfs.faults), 6);
    EXPECT_TRUE(p->commit()) << "and the pending save lands once there is room";
    EXPECT_EQ(findOnDisk(file, vfs.faults).store->getString("replay").size(), 200000u);
}

}  // namespace
