// The game-services link: the sign-in steps, the gates of every report, the two
// screens while signed out and in, and the desktop's local client on a real
// SQLite file (unlock times, scores, the screens' rows and texts, the debug log).
#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/game_services_backend.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/prefs.h"
#include "platform/services/game_services.h"
#include "game/award_conditions.h"
#include "platform/services/local_services.h"
#include "platform/services/services_slot.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/ui_root.h"
#include "state/config.h"
#include "state/global_objects.h"
#include "state/gpgs_ids.h"

using namespace plk;
using namespace plk::services;
namespace fs = std::filesystem;

namespace {

// Keeps what the client would have put in front of the player.
struct Shown {
    // Screens are appended as they come, so the index is the order of the requests and the size is
    // how many got through.
    std::vector<AchievementsScreen> achievements;
    std::vector<LeaderboardScreen> leaderboards;
};

// Hands each screen on to the test by copy. The Shown is not owned: the client owns this presenter
// through the slot, so the Shown must outlive the engine.
class KeepingPresenter : public ScreenPresenter {
public:
    explicit KeepingPresenter(Shown* s) : shown_(s) {}
    void showAchievements(const AchievementsScreen& s) override { shown_->achievements.push_back(s); }
    void showLeaderboard(const LeaderboardScreen& s) override { shown_->leaderboards.push_back(s); }

private:
    Shown* shown_;
};

// A fresh fixture is made for each test. The engines live in the test body or in a derived
// fixture, so they end before these members, and the pointer to shown and the clock callback stay
// valid as long as an engine can use them.
struct ServicesTest : ::testing::Test {
    Shown shown;
    std::int64_t clock = 1714564800;  // 2024-05-01 12:00 UTC

    // Sets the engine up as the app does, with this test's clock and presenter.
    LocalGameServices& configure(Engine& engine, GameConfig config = {}) {
        // The configuration goes in first because localServicesOptions is given only the engine
        // and reads sign-in state, identifiers and verbosity from there. Set later, it would not
        // reach the client built below.
        setGameConfig(engine, std::move(config));
        auto options = localServicesOptions(engine);
        // The callback reads the member at each call, so a test that adds to clock changes the
        // time of the reports that follow.
        options.clock = [this] { return clock; };
        auto client = std::make_unique<LocalGameServices>(engine, options);
        client->setPresenter(std::make_unique<KeepingPresenter>(&shown));
        // Taken before the move: the slot becomes the owner, but the object stays where it is on
        // the heap. The reference returned is good for as long as the slot holds this client.
        LocalGameServices& local = *client;
        ServicesSlot::of(engine).install(std::move(client));
        return local;
    }
};

// Keeps the order and any duplicates that unlocks() gives, so a comparison with a whole list also
// fails on a repeated or misplaced id.
std::vector<std::string> unlockedIds(LocalGameServices& client) {
    std::vector<std::string> ids;
    for (const auto& u : client.unlocks()) ids.push_back(u.id);
    return ids;
}

// ---- The six steps of sign-in ----

class RecordingClient : public GameServicesClient {
public:
    // Calls of different methods go into one list as lines of text, so a single comparison checks
    // what was called, with which arguments and in which order. Neither pointer is owned.
    std::vector<std::string>* calls;
    Social* social;
    // Stays false until a test sets it. authenticate() below does not change it and does not run
    // the completion, so a second Init meets the same state as the first.
    bool signedIn = false;
    RecordingClient(std::vector<std::string>* c, Social* s) : calls(c), social(s) {}
    void authenticate(Completion done, bool silent) override {
        calls->push_back(std::string("authenticate ") + (silent ? "silent" : "interactive") +
                         (done ? " with completion" : ""));
    }
    void initializeInstance(const ClientConfiguration&) override { calls->push_back("initialise"); }
    void setDebugLogEnabled(bool on) override { calls->push_back(on ? "debug on" : "debug off"); }
    // Besides the record, this does the one real effect the sequence needs: the achievements
    // screen asks the social layer, which must have this client as its platform to count as signed
    // in.
    void activate() override { calls->push_back("activate"); social->setActivePlatform(this); }
    bool isAuthenticated() const override { return signedIn; }
    void reportProgress(const std::string& id, double p, Completion done) override {
        // Progress is cut to a whole number, so a full unlock reads "100" and the text does not
        // depend on how a double is printed.
        calls->push_back("progress " + id + " " + std::to_string(int(p)) + (done ? " with completion" : ""));
    }
    void reportScore(std::int64_t s, const std::string& board, Completion done) override {
        calls->push_back("score " + std::to_string(s) + " " + board + (done ? " with completion" : ""));
    }
    void showAchievementsUI(Completion done) override { calls->push_back(done ? "achievements+cb" : "achievements"); }
    void showLeaderboardUI(const std::string& board, TimeScope scope, Completion done) override {
        calls->push_back("leaderboard " + board + (scope == TimeScope::AllTime ? " all-time" : " other") +
                         (done ? " with completion" : ""));
    }
};

TEST_F(ServicesTest, SignInStepsRunInOrderOnEveryInit) {
    std::vector<std::string> calls;
    Engine engine;
    auto& slot = ServicesSlot::of(engine);
    // The client must be in the slot before the global objects are made, since their create hook
    // already runs Init and signs in.
    slot.install(std::make_unique<RecordingClient>(&calls, &slot.social()));
    GlobalObjects* g = findOrCreateGlobalObjects(engine);  // create hook: Init
    g->Init();                                      // and again, as Main's start hook does
    const std::vector<std::string> once = {"authenticate interactive with completion", "initialise", "debug on",
                                           "activate"};
    // Two runs of Init give the four steps twice, eight lines in all. A step skipped because the
    // first run had already done it would fail here.
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(calls, twice);

    // What passes on each report and screen, signed in.
    static_cast<RecordingClient&>(slot.client()).signedIn = true;
    calls.clear();
    // 20 is the lowest stage from which unlocks are reported.
    g->current_stage = 20;
    g->unlockAchievement("plinkora14", GPGSIds::achievement_gem_boss);
    // The largest 32-bit signed value has to arrive unchanged, although the client takes a 64-bit
    // score.
    g->reportScoreToLeaderboard(2147483647);
    g->showAchievements();
    g->showLeaderboards();
    g->sendAnalyticsData("stage 20 cleared");
    // Four lines for five calls: the analytics call leaves none. The unlock is recorded under its
    // second argument, not "plinkora14", and no call carries a completion, unlike the sign-in.
    EXPECT_EQ(calls, (std::vector<std::string>{"progress achievement_gem_boss 100",
                                                "score 2147483647 leaderboard_best_of_the_best",
                                                "achievements",
                                                "leaderboard leaderboard_best_of_the_best all-time"}));
}

// ---- Gates ----

TEST_F(ServicesTest, UnlocksReportOnlyFromStageTwentyWhileSignedIn) {
    Engine engine;
    LocalGameServices& client = configure(engine);
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    ASSERT_TRUE(client.isAuthenticated());

    struct Case {
        int stage;
        bool signedIn;
        const std::string& id;
        bool reported;
    };
    // The cases share one client and run in order. The signed-out one has to be last, because
    // nothing in the loop signs in again.
    const Case cases[] = {
        {1, true, GPGSIds::achievement_gem_warrior, false},
        {19, true, GPGSIds::achievement_gem_master, false},
        {20, true, GPGSIds::achievement_gem_hero, true},
        {101, true, GPGSIds::achievement_speedy_slasher_30, true},  // a quick game passes the gate
        {25, false, GPGSIds::achievement_gem_boss, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        g->current_stage = c.stage;
        if (!c.signedIn) client.signOut();
        g->unlockAchievement("ignored", c.id);
        const auto ids = unlockedIds(client);
        // An exact count of 0 or 1 is asked for, so an unlock stored twice fails as well as one
        // that is missing.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), c.id), c.reported ? 1 : 0);
    }
    // What was refused below stage 20 is not remembered: it never shows up later.
    client.authenticate(nullptr, false);
    g->current_stage = 30;
    g->unlockAchievement("plinkora24", GPGSIds::achievement_explorer);
    // Of the five cases only stages 20 and 101 are left: 1 and 19 were below the gate, and 25 came
    // while signed out. The list is in the order of the unlocks, with the new one at the end.
    EXPECT_EQ(unlockedIds(client), (std::vector<std::string>{GPGSIds::achievement_gem_hero,
                                                              GPGSIds::achievement_speedy_slasher_30,
                                                              GPGSIds::achievement_explorer}));
}

TEST_F(ServicesTest, SignedOutDropsEveryReportAndScreen) {
    GameConfig config;
    // With this set the sign-in itself fails, unlike after signOut(), where the next screen
    // request can sign the player in again.
    config.signed_out = true;
    Engine engine;
    LocalGameServices& client = configure(engine, config);
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    EXPECT_FALSE(client.isAuthenticated());
    EXPECT_FALSE(ServicesSlot::of(engine).social().localUser().authenticated());

    // Stage 40 is well past the stage gate, so only the missing sign-in can hold the unlock back.
    g->current_stage = 40;
    g->unlockAchievement("plinkora23", GPGSIds::achievement_sightseer);
    g->reportScoreToLeaderboard(50000);
    // Repeated on purpose: where sign-in works, a first request signs in and a second shows the
    // screen. Three rounds with nothing shown prove that no attempt got through.
    for (int i = 0; i < 3; ++i) {
        g->showAchievements();
        g->showLeaderboards();
    }
    EXPECT_TRUE(client.unlocks().empty());
    EXPECT_TRUE(client.scores(GPGSIds::leaderboard_best_of_the_best).empty());
    EXPECT_TRUE(shown.achievements.empty());
    EXPECT_TRUE(shown.leaderboards.empty());
}

TEST_F(ServicesTest, AScreenRequestWhileSignedOutSignsInAndTheNextShowsIt) {
    Engine engine;
    LocalGameServices& client = configure(engine);
    GlobalObjects* g = findOrCreateGlobalObjects(engine);

    // Init has signed in by now, so the test signs out first. Sign-in is still possible here, as
    // the configuration does not forbid it.
    client.signOut();
    g->showLeaderboards();
    // The first request is used up by the sign-in: it leaves the player signed in but does not go
    // on to open the screen by itself.
    EXPECT_TRUE(shown.leaderboards.empty());
    EXPECT_TRUE(client.isAuthenticated());
    g->showLeaderboards();
    EXPECT_EQ(shown.leaderboards.size(), 1u);

    // The same two steps for the other screen, which takes its answer from the social layer
    // instead of the client.
    client.signOut();
    g->showAchievements();
    EXPECT_TRUE(shown.achievements.empty());
    g->showAchievements();
    EXPECT_EQ(shown.achievements.size(), 1u);
}

TEST_F(ServicesTest, AchievementsAskTheSocialLayerTheOthersAskTheClient) {
    Engine engine;
    LocalGameServices& client = configure(engine);
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    ASSERT_TRUE(client.isAuthenticated());

    // Signed in, but no longer the social layer's platform.
    Social& social = ServicesSlot::of(engine).social();
    // Splits the two answers to "signed in?": the client still says yes, while the social layer
    // has no platform left to ask. In normal play both change together, which would hide which one
    // a method uses.
    social.setActivePlatform(nullptr);
    g->showLeaderboards();
    // The leaderboard and the score below go through at the first try, so they look at the client
    // alone.
    EXPECT_EQ(shown.leaderboards.size(), 1u);
    g->reportScoreToLeaderboard(1200);
    EXPECT_EQ(client.scores(GPGSIds::leaderboard_best_of_the_best).size(), 1u);

    g->showAchievements();  // signs in again, which activates the client, and shows nothing
    EXPECT_TRUE(shown.achievements.empty());
    EXPECT_EQ(social.activePlatform(), &client);
    g->showAchievements();
    EXPECT_EQ(shown.achievements.size(), 1u);
}

// ---- The local client on a real file ----

struct TempDir : plk::test::TempDir {
    TempDir() : plk::test::TempDir("plk-services") {}
};

// Each call opens the file anew, so two engines built one after the other on the same path stand
// for two runs of the game.
EngineConfig onFile(const fs::path& file) {
    EngineConfig c;
    c.prefs = Preferences::openFile(file.string());
    return c;
}

TEST_F(ServicesTest, UnlocksAndScoresStayInThePreferencesFile) {
    TempDir dir;
    const fs::path file = dir.path / "plinkora.db";
    {
        // The inner block ends this engine before the next one opens the file. No frame is run and
        // no commit is called, so what was reported must reach the file as the engine goes away.
        Engine engine(onFile(file));
        configure(engine);
        GlobalObjects* g = findOrCreateGlobalObjects(engine);
        g->current_stage = 21;
        g->unlockAchievement("plinkora23", GPGSIds::achievement_sightseer);
        // An hour later, so a time that was overwritten would read 1714568400 and not the
        // 1714564800 checked below.
        clock += 3600;
        g->unlockAchievement("plinkora23", GPGSIds::achievement_sightseer);  // again: the first time stays
        g->reportScoreToLeaderboard(19980);
        g->reportScoreToLeaderboard(5000);
    }
    // The next run, on the same file.
    Engine engine(onFile(file));
    LocalGameServices& client = configure(engine);
    findOrCreateGlobalObjects(engine);
    const auto unlocks = client.unlocks();
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0].id, GPGSIds::achievement_sightseer);
    EXPECT_EQ(unlocks[0].unlocked_at, 1714564800);
    const auto scores = client.scores(GPGSIds::leaderboard_best_of_the_best);
    // Both scores are there, the lower one too, because no game was begun with beginScoredGame;
    // scores outside a game keep a row each.
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].score, 19980);
    EXPECT_EQ(scores[1].score, 5000);
    // The preferences themselves are untouched by the client's tables.
    engine.prefs().setInt("probe", 1);
    EXPECT_TRUE(engine.prefs().commit());
}

TEST_F(ServicesTest, UnlocksAndScoresAnEarlierVersionWroteAreRead) {
    TempDir dir;
    const fs::path file = dir.path / "plinkora.db";
    // Called for what it does to the file; the handle is not kept. The preferences open the file
    // first, and the old tables are then added to it.
    Preferences::openFile(file.string());
    {
        // The tables as the client once made them itself, with what it wrote.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // The old score table has a board, a score and a time, but nothing that tells games apart.
        // Its rows must still be read, each as a row of its own.
        const char* sql =
            "CREATE TABLE service_achievements (id TEXT PRIMARY KEY NOT NULL, unlocked_at INTEGER NOT NULL);"
            "CREATE TABLE service_scores (board TEXT NOT NULL, score INTEGER NOT NULL, reported_at INTEGER NOT NULL);"
            "INSERT INTO service_achievements VALUES ('achievement_explorer', 1714000000);"
            "INSERT INTO service_scores VALUES ('leaderboard_best_of_the_best', 4200, 1714000000);";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the engine opens the same file, so this connection can hold no lock that
        // gets in its way.
        sqlite3_close(db);
    }
    Engine engine(onFile(file));
    LocalGameServices& client = configure(engine);
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    g->current_stage = 20;
    // The stored time, 1714000000, lies before the fixture's clock of 1714564800, so a kept time
    // can be told from a new one.
    g->unlockAchievement("plinkora24", GPGSIds::achievement_explorer);  // again: the first time stays
    g->reportScoreToLeaderboard(100);
    // The new score has to go into the old table as well, so the commit must succeed with the
    // tables as they were found.
    ASSERT_TRUE(engine.prefs().commit());
    const auto unlocks = client.unlocks();
    // One unlock and two scores: the repeated unlock added no second row, while the new score of
    // 100 joined the old 4200.
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0].unlocked_at, 1714000000);
    const auto scores = client.scores(GPGSIds::leaderboard_best_of_the_best);
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].score, 4200);
    EXPECT_EQ(scores[1].score, 100);
}

TEST_F(ServicesTest, AFramesUnlocksScoresAndRecordsCommitTogether) {
    struct Case {
        const char* name;
        int frames;        // frames ended after the first stage's reports
        bool secondStage;  // the next stage reports too, and the game is killed before its frame ends
        bool landed;       // the first stage's unlock, score and saved score are there
    };
    const Case cases[] = {
        {"killed before the frame ends", 0, false, false},
        {"killed after the frame", 1, false, true},
        {"killed in the next frame", 1, true, true},
    };
    // A child process plays and dies, then the parent opens the file as the next run would. Each
    // case has a directory of its own, so nothing carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path / "plinkora.db";
        // The fork comes before any engine of this case exists, and the parent's engine from the
        // case before has already gone out of scope. No open SQLite connection is therefore
        // carried into the child, which SQLite does not allow.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Engine engine(onFile(file));
            configure(engine);
            GlobalObjects* g = findOrCreateGlobalObjects(engine);
            g->current_stage = 21;
            g->unlockAchievement("plinkora23", GPGSIds::achievement_sightseer);
            g->reportScoreToLeaderboard(19980);
            g->saveScore(19980);
            // The end of a frame is what commits. With 0 frames the three writes above are still
            // pending at the exit and must be lost together.
            for (int i = 0; i < c.frames; ++i) engine.frame(1.0 / 60.0);
            // These writes stay pending when the process ends, so none of them may show up: still
            // one unlock, one score, and 19980 as the saved score.
            if (c.secondStage) {
                g->unlockAchievement("plinkora24", GPGSIds::achievement_explorer);
                g->reportScoreToLeaderboard(5000);
                g->saveScore(5000);
            }
            ::_exit(0);  // as a kill: no destructors, no commit on the way out
        }
        int status = 0;
        // Waits until the child is gone, so the parent does not read the file while the child
        // still has it open.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child killed by a signal fails here, and is not mistaken for a case in which nothing
        // was written.
        ASSERT_TRUE(WIFEXITED(status));

        Engine engine(onFile(file));
        LocalGameServices& client = configure(engine);
        GlobalObjects* g = findOrCreateGlobalObjects(engine);
        // The unlock, the reported score and the saved score are checked against the same flag:
        // they land together or not at all. A saved score that is not there loads as -1.
        EXPECT_EQ(unlockedIds(client),
                  c.landed ? std::vector<std::string>{GPGSIds::achievement_sightseer} : std::vector<std::string>{});
        EXPECT_EQ(client.scores(GPGSIds::leaderboard_best_of_the_best).size(), c.landed ? 1u : 0u);
        EXPECT_EQ(g->loadScore(), c.landed ? 19980 : -1);
    }
}

TEST_F(ServicesTest, EachEngineHasItsOwnClientSocialLayerAndIdentifiers) {
    Engine a, b;
    GameConfig config;
    config.signed_out = true;
    config.service_ids = {{"achievement_gem_boss", "CgkIboss"}};
    LocalGameServices& handed = configure(a, config);
    GlobalObjects* ga = findOrCreateGlobalObjects(a);
    GlobalObjects* gb = findOrCreateGlobalObjects(b);  // b was handed nothing: a local client of its own

    // The slot made this client by itself, so its type is checked at run time; a null result would
    // mean that some other kind of client was put in.
    auto* made = dynamic_cast<LocalGameServices*>(&ServicesSlot::of(b).client());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, &handed);
    EXPECT_FALSE(handed.isAuthenticated());
    EXPECT_TRUE(made->isAuthenticated());
    EXPECT_EQ(ServicesSlot::of(a).social().activePlatform(), &handed);
    EXPECT_EQ(ServicesSlot::of(b).social().activePlatform(), made);

    // Both engines stand on a stage that passes the gate, so only the sign-in, refused in a and
    // granted in b, makes the difference below.
    ga->current_stage = gb->current_stage = 20;
    gb->unlockAchievement("plinkora14", GPGSIds::achievement_gem_boss);
    ga->unlockAchievement("plinkora14", GPGSIds::achievement_gem_boss);
    // b was given no identifiers and stores the default one. The "CgkIboss" set for a must not
    // appear here.
    EXPECT_EQ(unlockedIds(*made), std::vector<std::string>{"achievement_gem_boss"});
    EXPECT_TRUE(handed.unlocks().empty());
    EXPECT_EQ(serviceIds(a).valueOf(GPGSIds::achievement_gem_boss), "CgkIboss");
    // No frame has run, so b's unlock is still waiting. a dropped its report before storing
    // anything and has nothing to write.
    EXPECT_TRUE(b.prefs().hasPendingWrites()) << "the unlock waits for b's frame";
    EXPECT_FALSE(a.prefs().hasPendingWrites());
}

TEST_F(ServicesTest, LeaderboardScreenShowsTheTenBestWithTheirDates) {
    Engine engine;
    configure(engine);
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    // Twelve stage ends, a day apart; 3000 is reached twice.
    const int scores[] = {1200, 45000, 3000, 999, 1234567, 3000, 88, 77000, 15, 250000, 640, 12};
    for (int s : scores) {
        g->reportScoreToLeaderboard(s);
        // The clock moves on after each report, so the score at index n is dated n days after the
        // start.
        clock += 86400;
    }
    g->showLeaderboards();
    ASSERT_EQ(shown.leaderboards.size(), 1u);
    const LeaderboardScreen& s = shown.leaderboards[0];
    EXPECT_EQ(s.heading, "Scores");
    EXPECT_EQ(s.scope, "Best of the Best \u00b7 all time");
    ASSERT_EQ(s.rows.size(), 10u);
    std::vector<std::string> texts;
    for (const auto& r : s.rows) texts.push_back(r.score);
    EXPECT_EQ(texts, (std::vector<std::string>{"1,234,567", "250,000", "77,000", "45,000", "3,000", "3,000", "1,200",
                                                "999", "640", "88"}));
    EXPECT_EQ(s.rows[0].rank, 1);
    EXPECT_EQ(s.rows[9].rank, 10);
    // The first 3000 came on the third day; the best on the fifth.
    const std::int64_t third = 1714564800 + 2 * 86400;
    // The offset of the machine's own time zone is added just as the screen does it, so the test
    // holds wherever it runs. Row 4 is the earlier of the two 3000s, reported at index 2.
    EXPECT_EQ(s.rows[4].date, formatDate(third + localUtcOffset(third), "EN"));
    EXPECT_NE(s.rows[0].date, s.rows[1].date);
}

// One row a game at its best, as a game service keeps a player's best: the stage
// ends of one game (4,100 after 2,100) are one row, a new game is another, and a
// game continued in the next run keeps its row. Scores from before games were
// told apart keep a row each.
TEST_F(ServicesTest, TheLeaderboardKeepsOneRowAGameAtItsBest) {
    TempDir dir;
    const fs::path file = dir.path / "plinkora.db";
    {
        Engine engine(onFile(file));
        configure(engine);
        GlobalObjects* g = findOrCreateGlobalObjects(engine);
        // No game has been begun yet, so 700 and 650 belong to none and do not replace each other.
        g->reportScoreToLeaderboard(700);  // before any game was told apart
        g->reportScoreToLeaderboard(650);
        beginScoredGame(engine);
        g->reportScoreToLeaderboard(2100);
        g->reportScoreToLeaderboard(4100);
        // From here on scores count for a second game, so 3000 gets a row of its own although it
        // is below the first game's 4100.
        beginScoredGame(engine);
        g->reportScoreToLeaderboard(3000);
        ASSERT_TRUE(engine.prefs().commit());
    }
    // The next run continues the last game: it climbs past its own row.
    Engine engine(onFile(file));
    LocalGameServices& client = configure(engine);
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    // beginScoredGame is not called in this run, so the score belongs to the last game stored in
    // the file. 5200 takes the place of its 3000.
    g->reportScoreToLeaderboard(5200);
    std::vector<std::string> texts;
    for (const auto& r : client.leaderboardScreen(GPGSIds::leaderboard_best_of_the_best).rows) texts.push_back(r.score);
    // Six reports give four rows: 2100 gave way to 4100 and 3000 to 5200, while 700 and 650 were
    // left alone.
    EXPECT_EQ(texts, (std::vector<std::string>{"5,200", "4,100", "700", "650"}));
}

TEST(ServiceScreens, LeaderboardOrderTextsAndLanguage) {
    // The fields are the id, the English and German titles, then the English and German
    // conditions; a board has no condition.
    const EntryInfo board{"lb", "Best of the Best", "Die Besten der Besten", "", ""};
    // Each record is a score and then its time in seconds. They are given out of order, so the
    // sorting is left to the builder.
    const std::vector<ScoreRecord> scores = {{500, 200}, {1500000, 300}, {500, 100}, {7, 400}};
    const LeaderboardScreen de = buildLeaderboardScreen(board, scores, "DE");
    EXPECT_EQ(de.heading, "Bestenliste");
    EXPECT_EQ(de.scope, "Die Besten der Besten \u00b7 aller Zeiten");
    ASSERT_EQ(de.rows.size(), 4u);
    EXPECT_EQ(de.rows[0].score, "1.500.000");
    EXPECT_EQ(de.rows[1].date, "01.01.1970");  // equal scores: the earlier one first
    EXPECT_EQ(de.rows[1].score, "500");
    EXPECT_EQ(de.close, "Schließen");

    const LeaderboardScreen none = buildLeaderboardScreen(board, {}, "EN");
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.empty, "No scores yet");

    // The date is the player's local one: an offset moves it across midnight.
    EXPECT_EQ(formatDate(1714600000, "EN"), "2024-05-01");
    EXPECT_EQ(formatDate(1714600000 + 3 * 3600, "DE"), "02.05.2024");
    EXPECT_EQ(formatScore(0, "EN"), "0");
    // The minus sign stays outside the grouping, which counts digits only.
    EXPECT_EQ(formatScore(-1234, "DE"), "-1.234");
}

TEST_F(ServicesTest, AchievementsScreenListsAllThirtySevenInBothLanguages) {
    Engine engine;
    configure(engine);
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    g->current_stage = 20;
    // The awards numbered 1 and 37 are chosen because they are the first and last rows of the
    // screen, so the loop below also checks both ends.
    g->unlockAchievement("plinkora1", GPGSIds::achievement_swift_swiper_60);
    g->unlockAchievement("plinkora37", GPGSIds::achievement_gem_emperor);

    g->showAchievements();
    // The language is read when a screen is asked for, so the same client gives German texts on
    // the next request without being set up again.
    g->current_language = "DE";
    g->showAchievements();
    ASSERT_EQ(shown.achievements.size(), 2u);
    const AchievementsScreen& en = shown.achievements[0];
    const AchievementsScreen& de = shown.achievements[1];
    ASSERT_EQ(en.rows.size(), 37u);
    ASSERT_EQ(de.rows.size(), 37u);
    EXPECT_EQ(en.heading, "Awards");
    EXPECT_EQ(de.heading, "Erfolge");
    EXPECT_EQ(en.summary, "2 of 37 unlocked");
    EXPECT_EQ(de.summary, "2 von 37 freigeschaltet");

    // Listed by Game Center number; every title readable, and none shared.
    EXPECT_EQ(en.rows.front().title, "Swift Swiper 60");
    EXPECT_EQ(en.rows.back().title, "Gem Emperor");
    EXPECT_EQ(de.rows.back().title, "Steinkaiser");
    std::set<std::string> titles;
    for (std::size_t i = 0; i < 37; ++i) {
        EXPECT_FALSE(en.rows[i].title.empty());
        // A title equal to its identifier would be no name a player could read.
        EXPECT_NE(en.rows[i].title, en.rows[i].id);
        EXPECT_NE(de.rows[i].title, de.rows[i].id);
        titles.insert(en.rows[i].title);
        // The suffix keeps a title that is the same in both languages from counting as shared. 37
        // titles in two languages make the 74 expected below.
        titles.insert(de.rows[i].title + " (de)");
        EXPECT_EQ(en.rows[i].unlocked, i == 0 || i == 36) << en.rows[i].title;
    }
    EXPECT_EQ(titles.size(), 74u);
    // rfind from position 0 tests how the text begins. The last digit of the day is left open,
    // since noon UTC on 1 May is already 2 May in some time zones.
    EXPECT_EQ(en.rows[0].status.rfind("Unlocked 2024-05-0", 0), 0u) << en.rows[0].status;
    // A locked one says how it is won.
    EXPECT_EQ(en.rows[1].status, "Clear a stage from 20 on within 30 s");
    EXPECT_EQ(de.rows[1].status, "Ein Level ab 20 in 30 s schaffen");
}

// An award not yet won says how it is won, in the player's language; one without
// a condition says it is locked.
TEST(ServiceScreens, ALockedAwardSaysHowItIsWon) {
    // The second award has no condition in either language and is the one that must fall back to
    // the plain word for locked.
    const std::vector<EntryInfo> catalogue = {
        {"a", "Gem Warrior", "Steinkrieger", "Clear a chain of 9 gems", "Eine Kette aus 9 Steinen"},
        {"b", "Sightseer", "Tourist", "", ""},
        {"c", "Explorer", "Entdecker", "Clear stage 30", "Level 30 schaffen"},
    };
    // Only the third is won. It has a condition too, so its row shows that the date of winning
    // takes precedence over the condition.
    const std::vector<UnlockRecord> unlocks = {{"c", 1714564800}};
    const AchievementsScreen en = buildAchievementsScreen(catalogue, unlocks, "EN");
    const AchievementsScreen de = buildAchievementsScreen(catalogue, unlocks, "DE");
    EXPECT_EQ(en.rows[0].status, "Clear a chain of 9 gems");
    EXPECT_EQ(de.rows[0].status, "Eine Kette aus 9 Steinen");
    EXPECT_EQ(en.rows[1].status, "Locked");
    EXPECT_EQ(de.rows[1].status, "Gesperrt");
    EXPECT_EQ(en.rows[2].status.rfind("Unlocked ", 0), 0u) << "a won one tells when";
}

// Every award of the game has its condition in both languages, and no two share one.
TEST(AwardConditions, EveryAwardSaysHowItIsWonInBothLanguages) {
    std::set<std::string> seen;
    int awards = 0;
    for (const auto& e : GPGSIds::entries()) {
        // The leaderboard stands in the same table as the awards and has no condition to win, so
        // it is passed over and not counted.
        if (e.leaderboard) continue;
        ++awards;
        const AwardCondition c = awardCondition(e.constant);
        EXPECT_FALSE(c.en.empty()) << e.constant;
        EXPECT_FALSE(c.de.empty()) << e.constant;
        // insert reports false for a text already in the set, so two awards with the same English
        // condition fail at the second one.
        EXPECT_TRUE(seen.insert(c.en).second) << c.en;
    }
    EXPECT_EQ(awards, 37);
    // An unknown name gives an empty text and no error; an empty condition is what makes a screen
    // row say "Locked".
    EXPECT_TRUE(awardCondition("no_such_award").en.empty());
}

TEST_F(ServicesTest, DebugLogGoesToStderrOnlyWhenVerbose) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose);
        GameConfig config;
        config.verbose = verbose;
        // Capturing starts before the engine exists, and the engine ends inside the block below,
        // so output from setup and teardown is caught too.
        testing::internal::CaptureStderr();
        {
            Engine engine;
            configure(engine, config);
            GlobalObjects* g = findOrCreateGlobalObjects(engine);
            g->Init();
            g->current_stage = 20;
            g->unlockAchievement("plinkora20", GPGSIds::achievement_superb_strategist);
            g->reportScoreToLeaderboard(10);
            g->showLeaderboards();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        if (verbose) {
            // The first sign-in comes before logging is on; the second Init's is logged.
            EXPECT_NE(err.find("interactive sign-in succeeded"), std::string::npos) << err;
            EXPECT_NE(err.find(GPGSIds::achievement_superb_strategist + " unlocked"), std::string::npos) << err;
        } else {
            // The whole output must be empty, not just free of the client's messages, although the
            // same sign-in, unlock, score and screen were gone through.
            EXPECT_EQ(err, "");
        }
    }
}

// ---- The overlay windows ----

// A control of the menu behind a window.
class Behind : public Component {
    PLK_COMPONENT(Behind)
public:
    int presses = 0, clicks = 0;
    // A bool adds 1 for a press and 0 for a release, so one tap counts as one press.
    void onPress(bool down) override { presses += down; }
    void onClick() override { ++clicks; }
};

struct WindowTest : ServicesTest {
    // Declared before the runner, which holds a reference to it: members are built in this order
    // and destroyed in reverse.
    Engine engine;
    HeadlessRunner run{engine};
    GameObject* root = nullptr;
    Behind* outside = nullptr;  // beside the window's card, on the dimmed backdrop
    Behind* under = nullptr;    // right under the card
    GlobalObjects* g = nullptr;

    // Makes a control of 200 by 40 units under the UI root, so root must be set first. The
    // component returned counts what reaches it.
    Behind* control(const char* name, Vec2 at) {
        GameObject* o = engine.createObject(name, root);
        o->setLocalPosition({at, 0.0f});
        o->addComponent<ui::Texture>()->setDimensions(200.0f, 40.0f);
        o->addComponent<ui::Button>();
        return o->addComponent<Behind>();
    }
    void SetUp() override {
        // Without the keeping presenter the client puts up its own windows. The fixture's shown
        // therefore stays empty, and these tests look at the objects in the engine.
        configure(engine).setPresenter(nullptr);  // the real windows
        root = engine.createObject("UI Root");
        root->addComponent<ui::UIRoot>();
        outside = control("outside", {0.0f, 455.0f});
        under = control("under", {0.0f, 0.0f});
        g = findOrCreateGlobalObjects(engine);
        // Lets the unlocks of the tests below pass the stage gate.
        g->current_stage = 20;
        run.frames(1);
    }
    void tapUI(Vec2 ui) { run.tap(ui::uiToScreen(engine, ui)); }

    // Gives the texts in the order of the walk. A missing window gives an empty list, and without
    // an object name the labels of the whole window are taken.
    std::vector<std::string> labelsUnder(const char* windowName, const char* objectName = nullptr) {
        std::vector<std::string> out;
        GameObject* w = engine.find(windowName);
        if (!w) return out;
        w->walk([&](GameObject& o) {
            // This only leaves the callback for the one object; the walk goes on, so labels below
            // an object with another name are still found.
            if (objectName && o.name() != objectName) return;
            if (auto* l = o.getComponent<ui::Label>()) out.push_back(l->text);
        });
        return out;
    }
};

TEST_F(WindowTest, AchievementsWindowListsEveryTitleAndShowsWhichAreUnlocked) {
    g->unlockAchievement("plinkora14", GPGSIds::achievement_gem_boss);
    g->showAchievements();
    run.frames(1);
    ASSERT_NE(engine.find("Achievements Window"), nullptr);
    const auto titles = labelsUnder("Achievements Window", "Title");
    ASSERT_EQ(titles.size(), 37u);
    for (const auto& e : GPGSIds::entries()) {
        if (e.leaderboard) continue;
        // The count has to be exactly one, so a title listed twice fails as well as one left out.
        EXPECT_EQ(std::count(titles.begin(), titles.end(), std::string(e.title_en)), 1) << e.title_en;
    }
    const auto statuses = labelsUnder("Achievements Window", "Status");
    // Every award not won says how it is won instead of a bare "Locked".
    EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(),
                            [](const std::string& s) { return s.rfind("Unlocked", 0) != 0; }), 36);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Locked"), 0);

    // The heading is on screen, drawn above the menu.
    const ui::DrawList list = ui::buildDrawList(engine);
    ASSERT_EQ(ui::findTextItems(list, "Awards").size(), 1u);
    const ui::DrawItem* menu = ui::findItem(list, outside->gameObject().getComponent<ui::Texture>());
    ASSERT_NE(menu, nullptr);
    EXPECT_GT(ui::findTextItems(list, "Awards")[0], menu);  // later in the list: drawn on top
    EXPECT_EQ(ui::findTextItems(list, "1 of 37 unlocked").size(), 1u);

    // In German.
    g->current_language = "DE";
    // Asked for while the English window is still open, to see that a second request does not
    // stack a second window on the first.
    g->showAchievements();
    run.frames(1);
    EXPECT_EQ(engine.findAll("Achievements Window").size(), 1u);  // the new window replaced the old
    const auto de = labelsUnder("Achievements Window", "Title");
    EXPECT_EQ(std::count(de.begin(), de.end(), "Steinboss"), 1);
    // The list is a temporary that is gone after this statement, so only the number of items is
    // used and none of the pointers.
    EXPECT_EQ(ui::findTextItems(ui::buildDrawList(engine), "Schließen").size(), 1u);
}

TEST_F(WindowTest, WindowSwallowsPressesUntilItIsClosed) {
    g->showLeaderboards();
    run.frames(1);
    ASSERT_NE(engine.find("Leaderboard Window"), nullptr);

    // The two taps hit exactly the places of the two menu controls, which would count them if the
    // window let them through.
    tapUI({0.0f, 455.0f});  // on the backdrop
    tapUI({0.0f, 0.0f});    // on the card
    EXPECT_EQ(outside->presses + outside->clicks + under->presses + under->clicks, 0);
    // Each press on the window counts as a press on a control: gems wait.
    const float pressedAt = engine.time().time() + float(run.frameSeconds());
    tapUI({0.0f, 455.0f});
    EXPECT_FLOAT_EQ(g->wait_for_next_click_timer, pressedAt + 0.02f);

    tapUI({0.0f, -378.0f});  // the close control
    EXPECT_EQ(engine.find("Leaderboard Window"), nullptr);
    // The same two taps as before the closing. That they count now shows the zeros above were the
    // window's doing and not taps that missed.
    tapUI({0.0f, 455.0f});
    tapUI({0.0f, 0.0f});
    EXPECT_EQ(outside->clicks, 1);
    EXPECT_EQ(under->clicks, 1);
}

TEST_F(WindowTest, TheBackKeyClosesTheWindowAndGoesNoFurther) {
    // Stands for the game behind: the back key there quits or leaves the stage.
    struct BackReader : Component {
        // The component macro makes its members end up under its own access level, so public is
        // stated again below it.
        PLK_COMPONENT(BackReader)
    public:
        int seen = 0;
        // Counts the frame in which the key is released, and reads it late in the frame. The
        // window must have taken the key by then, or the same release would be seen here as well.
        void onLateFrame() override { seen += engine().input().keyWentUp(Key::Back); }
    };
    auto* behind = engine.createObject("game")->addComponent<BackReader>();
    g->showAchievements();
    run.frames(1);
    ASSERT_NE(engine.find("Achievements Window"), nullptr);
    run.keyTap(Key::Back);
    EXPECT_EQ(engine.find("Achievements Window"), nullptr);
    EXPECT_EQ(behind->seen, 0) << "the game behind did not get the key";
    // Without this second tap the zero above would prove little, since a reader that sees no key
    // at all would pass too.
    run.keyTap(Key::Back);
    EXPECT_EQ(behind->seen, 1) << "with the window gone it does";
}

TEST_F(WindowTest, LeaderboardWindowShowsTheTenBestWithDates) {
    // Twelve scores again, out of order; 3 and 1 are the two that do not fit into the ten rows.
    for (int s : {500, 9000, 120, 77, 66000, 3, 1500, 8, 250, 40, 12345, 1}) {
        g->reportScoreToLeaderboard(s);
        clock += 86400;
    }
    g->showLeaderboards();
    run.frames(1);
    EXPECT_EQ(labelsUnder("Leaderboard Window", "Score"),
              (std::vector<std::string>{"66,000", "12,345", "9,000", "1,500", "500", "250", "120", "77", "40", "8"}));
    const auto dates = labelsUnder("Leaderboard Window", "Date");
    ASSERT_EQ(dates.size(), 10u);
    // A date in the English form, such as 2024-05-01, has ten characters, so a missing or cut one
    // shows up whatever the time zone.
    for (const auto& d : dates) EXPECT_EQ(d.size(), 10u) << d;
    EXPECT_EQ(labelsUnder("Leaderboard Window", "Subheading"), std::vector<std::string>{"Best of the Best \u00b7 all time"});
}

TEST_F(WindowTest, EmptyLeaderboardSaysSo) {
    g->showLeaderboards();
    // A frame is run before looking, as in the other window tests, so the window is complete when
    // its labels are read.
    run.frames(1);
    EXPECT_EQ(labelsUnder("Leaderboard Window", "Empty"), std::vector<std::string>{"No scores yet"});
}

// ---- Identifiers ----

TEST(GpgsIds, DeclaredOrderAndGameCenterIdentifiers) {
    const auto entries = GPGSIds::entries();
    ASSERT_EQ(entries.size(), 38u);
    EXPECT_EQ(entries[0].constant, "achievement_swift_swiper_60");
    EXPECT_EQ(entries[1].constant, "achievement_gem_boss");
    // The one leaderboard stands in the middle of the table, so a position in entries() is not an
    // award number. Code that wants awards has to test the flag.
    EXPECT_EQ(entries[29].constant, "leaderboard_best_of_the_best");
    EXPECT_TRUE(entries[29].leaderboard);
    EXPECT_EQ(entries[37].constant, "achievement_gem_gatherer");
    std::set<std::string> centre;
    for (const auto& e : entries)
        if (!e.leaderboard) centre.insert(std::string(e.game_center_id));
    // 37 different identifiers, together with the loop below that finds each number from 1 to 37,
    // leave no room for a gap, a duplicate or a stray one.
    EXPECT_EQ(centre.size(), 37u);
    for (int n = 1; n <= 37; ++n) EXPECT_EQ(centre.count("plinkora" + std::to_string(n)), 1u) << n;
    EXPECT_EQ(GPGSIds::gameCenterId(GPGSIds::achievement_gem_boss), "plinkora14");
    EXPECT_EQ(GPGSIds::gameCenterId(GPGSIds::achievement_gem_gatherer), "plinkora6");
}

TEST_F(ServicesTest, IdentifierValuesComeFromTheConfiguration) {
    GameConfig config;
    // Two good values, a name the game does not have, and an empty value. The last two must be
    // reported and otherwise have no effect.
    config.service_ids = {{"achievement_gem_boss", "CgkIboss"}, {"leaderboard_best_of_the_best", "CgkIboard"},
                          {"achievement_no_such_thing", "x"}, {"achievement_gem_fan", ""}};
    Engine engine;
    // The capture surrounds configure alone, because the complaints about bad identifiers are
    // expected while the engine is being set up.
    testing::internal::CaptureStderr();
    LocalGameServices& client = configure(engine, config);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("achievement_no_such_thing"), std::string::npos) << err;
    EXPECT_NE(err.find("achievement_gem_fan"), std::string::npos) << err;

    const ServiceIds& ids = serviceIds(engine);
    EXPECT_EQ(ids.valueOf(GPGSIds::achievement_gem_boss), "CgkIboss");
    EXPECT_EQ(ids.valueOf(GPGSIds::achievement_gem_fan), "achievement_gem_fan");  // an empty value keeps the default
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    g->current_stage = 20;
    g->unlockAchievement("plinkora14", GPGSIds::achievement_gem_boss);
    g->reportScoreToLeaderboard(77);
    // The game asks with its own constant, and the client stores the configured value. Scores are
    // likewise filed under the configured board, as the next check shows.
    EXPECT_EQ(unlockedIds(client), std::vector<std::string>{"CgkIboss"});
    EXPECT_EQ(client.scores("CgkIboard").size(), 1u);

    // An identifier the client does not offer is refused.
    g->unlockAchievement("plinkora14", "CgkIsomething_else");
    EXPECT_EQ(client.unlocks().size(), 1u);

    // Another engine has its own configuration: the defaults.
    Engine other;
    EXPECT_EQ(serviceIds(other).valueOf(GPGSIds::achievement_gem_boss), "achievement_gem_boss");
    // The options list the awards by Game Center number starting from index 0, so number 14 is at
    // index 13. In entries() the same award is at index 1.
    EXPECT_EQ(localServicesOptions(other).achievements[13].id, "achievement_gem_boss");  // plinkora14
}

}  // namespace
