// Crash safety of the stage ends: the game plays itself headless on a seed and is
// killed with SIGKILL around a stage end (frames before it, at each record write
// inside the saving frame, frames after it) or at any frame of the run. The store
// must then open, pass SQLite's integrity check, and hold the four records of one
// stage end, all valid: the last completed one, or the one before it while the
// saving frame had not finished. Never a mix, never refused, never older than a
// completed end. Then pairs of games on one folder at once, both killed at random
// frames: the folder's one store holds the records of one stage end of the game
// that held it, or none, and never a mix of the two games' writes.
//
//   kill_at_stage_end [--kills N] [--pairs N] [--seed S] [--dir D]
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/autoplayer.h"
#include "app/game_services_backend.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/prefs.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "state/records.h"

namespace fs = std::filesystem;
using namespace plk;

namespace {

constexpr int kLastStageEnd = 3;   // kills land around stage ends 2 and 3
constexpr int kMaxFrames = 60 * 60 * 10;

// The four records as a later start reads them.
struct Records {
    records::RecordState score, stage, time, gems;
    std::int32_t scoreValue = 0, stageValue = 0, gemsValue = 0;
    float timeValue = 0.0f;
    bool operator==(const Records& o) const {
        return std::tie(score, stage, time, gems, scoreValue, stageValue, gemsValue) ==
                   std::tie(o.score, o.stage, o.time, o.gems, o.scoreValue, o.stageValue, o.gemsValue) &&
               timeValue == o.timeValue;
    }
    bool allValid() const {
        using records::RecordState;
        return score == RecordState::Valid && stage == RecordState::Valid && time == RecordState::Valid &&
               gems == RecordState::Valid;
    }
    std::string text() const {
        char b[160];
        std::snprintf(b, sizeof b, "score %d (%d) stage %d (%d) time %g (%d) gems %d (%d)", scoreValue, int(score),
                      stageValue, int(stage), double(timeValue), int(time), gemsValue, int(gems));
        return b;
    }
};

Records readRecords(const Preferences& prefs) {
    Records r;
    auto score = records::readScore(prefs);
    auto stage = records::readStage(prefs);
    auto time = records::readPlayTime(prefs);
    auto gems = records::readGems(prefs);
    r.score = score.state, r.scoreValue = score.value;
    r.stage = stage.state, r.stageValue = stage.value;
    r.time = time.state, r.timeValue = time.value;
    r.gems = gems.state, r.gemsValue = gems.value;
    return r;
}

bool isRecordKey(const std::string& key) {
    for (std::string_view k : {records::kScoreKey, records::kScoreSigKey, records::kStageKey, records::kStageSigKey,
                               records::kPlayTimeKey, records::kPlayTimeSigKey, records::kGemsKey, records::kGemsSigKey})
        if (key == k) return true;
    return false;
}

// Where a run is killed: at the start of frame `frame`, or at record write
// `write` (counted over the whole run) as it is made.
struct Target {
    std::uint64_t frame = 0;
    int write = -1;
};

// One run of the game on a fresh store at `path`. `observe` hears each record
// write with the run's count of them; `beforeFrame` is told each frame's number.
void play(const std::string& path, std::uint64_t seed, const std::function<void(int)>& onRecordWrite,
          const std::function<bool(std::uint64_t, Engine&)>& beforeFrame) {
    EngineConfig cfg;
    cfg.assetsDir = PLK_ASSETS_DIR;
    cfg.prefs = Preferences::openFile(path);
    cfg.audio = std::make_unique<RecordingAudioDevice>();
    cfg.seed = seed;
    Engine engine(std::move(cfg));
    GameConfig game;
    game.seed = seed;
    game.language = "en";
    setGameConfig(engine, std::move(game));
    makeGameServices(engine);
    HeadlessRunner runner(engine);
    int writes = 0;
    engine.prefs().setWriteObserver([&](const std::string& key, PrefKind, const std::string&) {
        if (isRecordKey(key)) onRecordWrite(writes++);
    });
    buildGameScene(engine, SceneConfig{});
    Autoplayer player(engine, AutoplayOptions{kLastStageEnd + 1, false});
    for (std::uint64_t frame = 0; frame < kMaxFrames && !player.finished(); ++frame) {
        if (!beforeFrame(frame, engine)) return;
        player.beforeFrame();
        runner.frames(1);
    }
}

// The reference run: the frames that write records, and the records committed
// after each of them (the first entry: before any).
struct Reference {
    std::vector<std::uint64_t> savingFrames;
    std::vector<int> firstWrite;  // the run's count of record writes at each saving frame
    std::vector<int> writes;      // record writes in each saving frame
    std::vector<Records> after;
};

Reference reference(const std::string& dir, std::uint64_t seed) {
    Reference ref;
    std::uint64_t current = 0;
    bool wroteThisFrame = false;
    play(
        dir + "/reference.sqlite", seed,
        [&](int n) {
            if (!wroteThisFrame) {
                ref.savingFrames.push_back(current);
                ref.firstWrite.push_back(n);
                ref.writes.push_back(0);
            }
            wroteThisFrame = true;
            ++ref.writes.back();
        },
        [&](std::uint64_t frame, Engine& engine) {
            if (frame == 0 || wroteThisFrame) ref.after.push_back(readRecords(engine.prefs()));
            wroteThisFrame = false;
            current = frame;
            return true;
        });
    return ref;
}

bool integrityOk(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW;
    if (ok) {
        why = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        ok = why == "ok";
    } else {
        why = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 50, pairs = 6;
    std::uint64_t seed = 1;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--kills" && v) kills = std::atoi(argv[++i]);
        else if (a == "--pairs" && v) pairs = std::atoi(argv[++i]);
        else if (a == "--seed" && v) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--dir" && v) dir = argv[++i];
        else {
            std::fprintf(stderr, "usage: kill_at_stage_end [--kills N] [--pairs N] [--seed S] [--dir D]\n");
            return 2;
        }
    }
    const bool ownDir = dir.empty();
    if (ownDir) {
        char pattern[] = "/tmp/plinkora-kills-XXXXXX";
        if (!mkdtemp(pattern)) return 2;
        dir = pattern;
    }
    fs::create_directories(dir);

    const Reference ref = reference(dir, seed);
    // The reference must reach the stage ends the kills aim at, each saving all four records.
    if (int(ref.savingFrames.size()) < kLastStageEnd || ref.after.size() < ref.savingFrames.size() + 1) {
        std::fprintf(stderr, "FAIL: the reference run saved %zu stage ends, not %d\n", ref.savingFrames.size(),
                     kLastStageEnd);
        return 1;
    }

    std::mt19937_64 rng(seed * 7919 + 17);
    int failures = 0, before = 0, during = 0, afterCount = 0, anyFrame = 0;
    const std::uint64_t lastFrame = ref.savingFrames[kLastStageEnd - 1] + 4;
    for (int i = 0; i < kills; ++i) {
        // Stage end k (1-based, at least 2, so the one before it saved records too).
        const int k = 2 + int(rng() % (kLastStageEnd - 1));
        const std::uint64_t saving = ref.savingFrames[k - 1];
        Target target;
        int expected;  // index into ref.after
        const int mode = int(rng() % 4);
        if (mode == 0) {  // a frame before the saving frame, or at its start
            target.frame = saving - rng() % 4;
            expected = k - 1;
            ++before;
        } else if (mode == 1) {  // at a record write inside the saving frame
            target.write = ref.firstWrite[k - 1] + int(rng() % ref.writes[k - 1]);
            expected = k - 1;
            ++during;
        } else if (mode == 2) {  // a frame after it
            target.frame = saving + 1 + rng() % 4;
            expected = k;
            ++afterCount;
        } else {  // any frame of the run: the saving frames before it have completed
            target.frame = rng() % (lastFrame + 1);
            expected = int(std::count_if(ref.savingFrames.begin(), ref.savingFrames.end(),
                                         [&](std::uint64_t f) { return f < target.frame; }));
            ++anyFrame;
        }
        const std::string path = dir + "/kill-" + std::to_string(i) + ".sqlite";
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            play(
                path, seed, [&](int n) { if (n == target.write) raise(SIGKILL); },
                [&](std::uint64_t frame, Engine&) {
                    if (target.write < 0 && frame == target.frame) raise(SIGKILL);
                    return true;
                });
            _exit(3);  // the target was never reached
        }
        int status = 0;
        waitpid(pid, &status, 0);
        std::string why;
        auto fail = [&](const std::string& what) {
            ++failures;
            std::fprintf(stderr, "FAIL kill %d (stage end %d, %s %lld): %s\n", i, k,
                         target.write >= 0 ? "write" : "frame",
                         (long long)(target.write >= 0 ? target.write : std::int64_t(target.frame)), what.c_str());
        };
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            fail("the run ended before it was killed");
            continue;
        }
        if (!integrityOk(path, why)) {
            fail("integrity check: " + why);
            continue;
        }
        auto prefs = Preferences::openFile(path);
        const Records got = readRecords(*prefs);
        // Killed before the first stage end: nothing saved yet, which is as it should be.
        if (!got.allValid() && !(expected == 0 && got == ref.after[0]))
            fail("a record is missing or refused: " + got.text());
        else if (!(got == ref.after[expected]))
            fail("records " + got.text() + ", expected " + ref.after[expected].text());
        prefs.reset();
        fs::remove(path);
        for (const char* extra : {"-journal", "-wal", "-shm", ".lock"}) fs::remove(path + extra);
    }
    std::printf("kill_at_stage_end: %d kills (%d before the saving frame, %d at its record writes, %d after, "
                "%d at any frame), %d failed\n",
                kills, before, during, afterCount, anyFrame, failures);

    // Two games on one folder, started together, each killed at its own frame.
    int pairFailures = 0, withRecords = 0;
    for (int i = 0; i < pairs; ++i) {
        const std::string path = dir + "/pair-" + std::to_string(i) + ".sqlite";
        pid_t kids[2];
        std::uint64_t killAt[2];
        for (int c = 0; c < 2; ++c) {
            killAt[c] = ref.savingFrames[0] + rng() % (lastFrame - ref.savingFrames[0] + 1);
            std::fflush(nullptr);
            kids[c] = fork();
            if (kids[c] == 0) {
                const std::uint64_t at = killAt[c];
                play(path, seed, [](int) {}, [&](std::uint64_t frame, Engine&) {
                    if (frame == at) raise(SIGKILL);
                    return true;
                });
                _exit(3);
            }
        }
        bool bothKilled = true;
        for (pid_t k : kids) {
            int status = 0;
            waitpid(k, &status, 0);
            bothKilled = bothKilled && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        }
        std::string why;
        auto fail = [&](const std::string& what) {
            ++pairFailures;
            std::fprintf(stderr, "FAIL pair %d (killed at frames %llu and %llu): %s\n", i,
                         (unsigned long long)killAt[0], (unsigned long long)killAt[1], what.c_str());
        };
        if (!bothKilled) {
            fail("a game ended before it was killed");
        } else if (!integrityOk(path, why)) {
            fail("integrity check: " + why);
        } else {
            auto prefs = Preferences::openFile(path);
            const Records got = readRecords(*prefs);
            // The game that held the folder saved whole stage ends; the other saved nothing.
            bool known = false;
            for (const Records& r : ref.after) known = known || got == r;
            if (!known) fail("records " + got.text() + " are no stage end's");
            if (got.allValid()) ++withRecords;
        }
        for (const char* extra : {"", "-journal", "-wal", "-shm", ".lock"}) fs::remove(path + extra);
    }
    std::printf("kill_at_stage_end: %d pairs of games on one folder (%d with saved stage ends), %d failed\n", pairs,
                withRecords, pairFailures);
    failures += pairFailures;
    if (ownDir) fs::remove_all(dir);
    return failures ? 1 : 0;
}
