// The end of a stage on the real scene with the player's store in a real file:
// the time bonus, the achievements by their tables (and none before stage 20),
// the leaderboard report, the four saved records and the lifetime play time over
// several stages, the quick game that saves nothing, the analytics note, the
// restart fade, and the chain state emptied with the field.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "platform/services/game_services.h"
#include "platform/services/services_slot.h"
#include "platform/toolkit/number_format.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/widget.h"
#include "platform/toolkit/label.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "state/global_objects.h"
#include "state/gpgs_ids.h"
#include "state/records.h"
#include "tests/game_engine_config.h"
#include "tests/live_gems.h"
#include "tests/request_log.h"
#include "tests/test_support.h"
#include "ui/floating_messages.h"

using namespace plk;

namespace {

// The four records as the store file holds them after its last commit.
struct Saved {
    // Each record carries a state beside its value, so a missing record can be told from a stored
    // 0.
    records::IntRecord stage, score, gems;
    records::FloatRecord time;
};

struct StageEnd : ::testing::Test {
    // Comes first because the file path is built from it. It is also destroyed last, after the
    // engine that uses the store in this directory.
    test::TempDir dir{"plk-stage-end"};
    std::string file = (dir.path / "player.sqlite").string();
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessRunner> run;
    // Filled through pointers by the request log that start() installs: achievement ids here,
    // leaderboard scores below. Both stay across a restart of the game within one test.
    std::vector<std::string> requests;
    std::vector<std::int64_t> scores;
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;

    // Starts on an empty store. A test may call start() again to play a relaunch, with the same
    // file still in place.
    void SetUp() override { start(); }

    // The game started on the store file, after `seed` has written to it.
    void start(const std::function<void(Preferences&)>& seed = {}) {
        // Taken down in order of dependence: the runner refers to the engine, and the engine has
        // to be gone before the store file is opened for seeding.
        main = nullptr;
        run.reset();
        engine.reset();
        if (seed) {
            // The handle lives in this block only, so it is closed again before the new engine
            // opens the same file.
            auto prefs = Preferences::openFile(file);
            seed(*prefs);
            ASSERT_TRUE(prefs->commit());
        }
        EngineConfig c = test::withGameAssets(file);
        engine = std::make_unique<Engine>(std::move(c));
        run = std::make_unique<HeadlessRunner>(*engine);
        ui::setNumberLocale(*engine, ui::NumberLocale::English);
        // Installed before the scene is built, so that the game works with the log from its first
        // frame.
        services::ServicesSlot::of(*engine).install(std::make_unique<test::RequestLog>(&requests, &scores));
        main = buildGameScene(*engine, {}).main;
        run->frames(1);
        globals = findOrCreateGlobalObjects(*engine);
    }

    // A stage in play, its message confirmed, with nothing spawning.
    void play(int stage, bool quick = false) {
        // An ordinary stage is set up twice, first with its message for the difficulty and then
        // without it for play. A quick game skips the first step.
        globals->current_stage = stage;
        globals->quick_game = quick;
        if (!quick) {
            main->NewGame(false, true, false);
            globals->messagebox_active = false;
            globals->pause = false;
        }
        main->NewGame(false, false, false);
        // The set-up switches spawning on; without this gems would fall and keep the field from
        // counting as cleared.
        main->spawn = false;
        // Drops whatever the set-up sent, so that a test sees just the requests of the stage end.
        requests.clear();
        scores.clear();
    }
    // The field found cleared after `seconds` of play: paused, so the clock holds
    // exactly that, since the detection does not look at the pause.
    void endAfter(float seconds) {
        globals->pause = true;
        globals->level_playing_timer = seconds;
        // The end is detected when this flag is set and no gem holds it back. The detection clears
        // the flag again, and that is what the wait looks for.
        globals->first_gem_has_hit_ground = true;
        ASSERT_TRUE(run->runUntil([&] { return !globals->first_gem_has_hit_ground; }, 3));
    }
    // The stage's message confirmed, as its OK control does.
    void confirm() {
        // Unlike play(), this keeps the current stage and the request logs, so a test can carry on
        // into the stage that the last end moved to.
        globals->messagebox_active = false;
        globals->pause = false;
        globals->level_playing_timer = 0.0f;
        main->NewGame(false, false, false);
        main->spawn = false;
    }
    Saved saved() {
        Saved s;
        // Opens the file separately from the running engine, so it sees what has been committed
        // and not the writes still pending in the game.
        auto prefs = Preferences::openReadOnly(file);
        // With no store to open, the records are returned as they are default-constructed.
        if (!prefs) return s;
        s.stage = records::readStage(*prefs);
        s.score = records::readScore(*prefs);
        s.gems = records::readGems(*prefs);
        s.time = records::readPlayTime(*prefs);
        return s;
    }
    bool timeBonusShown() { return main->time_bonus->gameObject().activeSelf(); }
    int made = 0;
    // The counter gives each gem a name of its own, such as "red 1" and then "blue 2", so that
    // several of one colour can be told apart.
    Gem* put(const std::string& colour, Vec2 at) {
        return test::putLiveGem(*engine, *main, colour, Vec3(at, 0.0f), colour + " " + std::to_string(++made));
    }
};

// ---- Time bonus ----

TEST_F(StageEnd, TheTimeBonusCountsWholeSecondsUnderNinetyFromStageTwentyOn) {
    struct Case {
        int stage;
        bool quick;
        float seconds;
        int bonus;
    };
    // The bonus is 222 points for each second left of 90, counting whole seconds played. 12.4 s
    // counts as 12 and gives 78 times 222 = 17316; 89.99 s still gives 222, 90 s nothing. Stages
    // 19 and 1 get none however fast they are, while a quick game at 101 does.
    const Case cases[] = {
        {20, false, 0.5f, 19980}, {20, false, 12.4f, 17316}, {25, false, 89.99f, 222}, {25, false, 90.0f, 0},
        {25, false, 95.0f, 0},    {19, false, 5.0f, 0},      {1, false, 0.1f, 0},      {101, true, 75.0f, 3330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " after " + std::to_string(c.seconds) + " s");
        main->time_bonus->gameObject().setActive(false);
        // A marker that no bonus can produce. When there is no bonus the display must stay hidden
        // and its value must not be written, so -1 is expected back.
        main->time_bonus->value = -1;
        play(c.stage, c.quick);
        // The two scores differ so that it shows which of them the bonus is added to.
        globals->current_score = 1000;
        globals->level_score = 700;
        endAfter(c.seconds);
        EXPECT_EQ(globals->current_score, 1000 + c.bonus);
        EXPECT_EQ(globals->level_score, 0) << "the next stage starts its own; the bonus never went there";
        EXPECT_EQ(globals->initial_score, 1000 + c.bonus) << "the next stage begins with the bonus";
        EXPECT_EQ(timeBonusShown(), c.bonus > 0);
        EXPECT_EQ(main->time_bonus->value, c.bonus > 0 ? c.bonus : -1);
        // Takes the next stage's message away and goes back to the menu, so that the following
        // case does not build on this one.
        globals->messagebox_active = false;
        main->StartMainMenu();
    }
}

// ---- Achievements ----

struct AchievementCase {
    // One stage end and the achievements it should request. The score is the one before the time
    // bonus, and quick comes last with a default so that most rows can leave it out.
    int stage;
    float seconds;
    int gems;
    int score;
    float overall, session;  // lifetime play time: loaded, and this run's clock
    std::vector<std::string> expected;
    bool quick = false;
};

using G = GPGSIds;

TEST_F(StageEnd, AchievementsFollowEachTablesBoundaries) {
    const std::string none;
    // Order matters, since vectors are compared element by element. Most rows outside the speed
    // block use 200 s to keep speed and bonus out, and stage 25 because it earns nothing itself.
    // With 89 s the bonus of 222 lifts 99,999 to 100,221 and over the line. Play time must exceed
    // its limit: 1800 s earns nothing, 1801 s does, and 80,000 plus 6,401 passes 86,400.
    const AchievementCase cases[] = {
        // Speed, by play time and stage.
        {20, 10.0f, 0, 0, 0, 0, {G::achievement_swift_swiper_30, G::achievement_sightseer}},
        {21, 30.0f, 0, 0, 0, 0, {G::achievement_swift_swiper_30}},
        {21, 30.5f, 0, 0, 0, 0, {G::achievement_swift_swiper_60}},
        {99, 60.0f, 0, 0, 0, 0, {G::achievement_swift_swiper_60}},
        {99, 60.5f, 0, 0, 0, 0, {}},
        {100, 30.0f, 0, 0, 0, 0, {G::achievement_speedy_slasher_30, G::achievement_voyager}},
        {100, 60.0f, 0, 0, 0, 0, {G::achievement_speedy_slasher_60, G::achievement_voyager}},
        {100, 75.0f, 0, 0, 0, 0, {G::achievement_voyager}},
        {101, 75.0f, 0, 0, 0, 0, {G::achievement_speedy_slasher_120}},
        {150, 120.0f, 0, 0, 0, 0, {G::achievement_speedy_slasher_120}},
        {150, 120.5f, 0, 0, 0, 0, {}},
        {101, 75.0f, 0, 0, 0, 0, {G::achievement_speedy_slasher_120}, true},
        // Gems collected: only the present range.
        {25, 200.0f, 4999, 0, 0, 0, {}},
        {25, 200.0f, 5000, 0, 0, 0, {G::achievement_gem_gatherer}},
        {25, 200.0f, 19999, 0, 0, 0, {G::achievement_gem_gatherer}},
        {25, 200.0f, 20000, 0, 0, 0, {G::achievement_gem_stasher}},
        {25, 200.0f, 99999, 0, 0, 0, {G::achievement_gem_stasher}},
        {25, 200.0f, 100000, 0, 0, 0, {G::achievement_gem_accumulator}},
        {25, 200.0f, 999999, 0, 0, 0, {G::achievement_gem_accumulator}},
        {25, 200.0f, 1000000, 0, 0, 0, {G::achievement_gem_hoarder}},
        // The stage just finished.
        {30, 200.0f, 0, 0, 0, 0, {G::achievement_explorer}},
        {50, 200.0f, 0, 0, 0, 0, {G::achievement_adventurer}},
        {200, 200.0f, 0, 0, 0, 0, {G::achievement_navigator}},
        {31, 200.0f, 0, 0, 0, 0, {}},
        {199, 200.0f, 0, 0, 0, 0, {}},
        // Score, time bonus included: only the present range.
        {25, 200.0f, 0, 99999, 0, 0, {}},
        {25, 89.0f, 0, 99999, 0, 0, {G::achievement_points_appreciator}},
        {25, 200.0f, 0, 100000, 0, 0, {G::achievement_points_appreciator}},
        {25, 200.0f, 0, 249999, 0, 0, {G::achievement_points_appreciator}},
        {25, 200.0f, 0, 250000, 0, 0, {G::achievement_points_aficionado}},
        {25, 200.0f, 0, 500000, 0, 0, {G::achievement_points_specialist}},
        {25, 200.0f, 0, 999999, 0, 0, {G::achievement_points_specialist}},
        {25, 200.0f, 0, 1000000, 0, 0, {G::achievement_points_expert}},
        {25, 200.0f, 0, 2999999, 0, 0, {G::achievement_points_expert}},
        {25, 200.0f, 0, 3000000, 0, 0, {G::achievement_points_savant}},
        // Lifetime play time, loaded plus this run: every line that holds.
        {25, 200.0f, 0, 0, 1800.0f, 0, {}},
        {25, 200.0f, 0, 0, 1801.0f, 0, {G::achievement_apprentice_player}},
        {25, 200.0f, 0, 0, 901.0f, 900.0f, {G::achievement_apprentice_player}},
        {25, 200.0f, 0, 0, 3601.0f, 0, {G::achievement_apprentice_player, G::achievement_determined_player}},
        {25, 200.0f, 0, 0, 18001.0f, 0,
         {G::achievement_apprentice_player, G::achievement_determined_player, G::achievement_professional_player}},
        {25, 200.0f, 0, 0, 86400.0f, 0,
         {G::achievement_apprentice_player, G::achievement_determined_player, G::achievement_professional_player}},
        {25, 200.0f, 0, 0, 80000.0f, 6401.0f,
         {G::achievement_apprentice_player, G::achievement_determined_player, G::achievement_professional_player,
          G::achievement_ultimate_fan}},
        // All of them at once, in the order of the steps.
        {20, 12.4f, 20000, 250000, 90000.0f, 0,
         {G::achievement_swift_swiper_30, G::achievement_gem_stasher, G::achievement_sightseer,
          G::achievement_points_aficionado, G::achievement_apprentice_player, G::achievement_determined_player,
          G::achievement_professional_player, G::achievement_ultimate_fan}},
        // Before stage 20 nothing reaches the service, however much was earned.
        {19, 10.0f, 2000000, 5000000, 90000.0f, 0, {}},
        {1, 10.0f, 2000000, 5000000, 90000.0f, 0, {}},
    };
    for (const AchievementCase& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + (c.quick ? " quick" : "") + ", " +
                     std::to_string(c.seconds) + " s, " + std::to_string(c.gems) + " gems, score " +
                     std::to_string(c.score) + ", lifetime " + std::to_string(c.overall) + " + " +
                     std::to_string(c.session));
        play(c.stage, c.quick);
        // Set after play(), so that the values are still these when the end is detected, whatever
        // the set-up does with them.
        globals->overall_gems_collected = c.gems;
        globals->current_score = c.score;
        globals->overall_playing_time = c.overall;
        // Read by the step that finds the field cleared, before it sets the clock again.
        globals->session_time = c.session;
        endAfter(c.seconds);
        // Compares the whole list, so a request too many, a duplicate or a wrong order fails as
        // well as a missing one.
        EXPECT_EQ(requests, c.expected);
        globals->messagebox_active = false;
        main->StartMainMenu();
    }
}

// ---- Leaderboard, records and the next stage ----

TEST_F(StageEnd, TheNextStageIsSetUpWithItsMessageReportedAndSaved) {
    play(24);
    globals->current_score = 50000;
    globals->overall_gems_collected = 777;
    // Past the 90 seconds, so no bonus is added and the 50,000 must arrive unchanged in the report
    // and the record.
    endAfter(100.0f);
    EXPECT_EQ(globals->current_stage, 25);
    EXPECT_TRUE(globals->pause && globals->messagebox_active);
    EXPECT_EQ(main->messagebox_static_label->text, "Stage cleared!\n\nGreat! Ready for the next challenge?");
    EXPECT_TRUE(main->spawn && main->initial_spawn);
    EXPECT_EQ(main->max_gems, 40);
    // A list with one element, so a second report for the same stage would fail.
    EXPECT_EQ(scores, (std::vector<std::int64_t>{50000}));
    const Saved s = saved();
    ASSERT_EQ(s.stage.state, records::RecordState::Valid);
    EXPECT_EQ(s.stage.value, 25) << "the stage that comes next";
    ASSERT_EQ(s.score.state, records::RecordState::Valid);
    EXPECT_EQ(s.score.value, 50000);
    ASSERT_EQ(s.gems.state, records::RecordState::Valid);
    EXPECT_EQ(s.gems.value, 777);
    ASSERT_EQ(s.time.state, records::RecordState::Valid);
    // The store was empty at the start, so the lifetime total is just the 100 seconds of this
    // stage.
    EXPECT_EQ(s.time.value, 100.0f);
}

TEST_F(StageEnd, TheFourRecordsLandInOneCommitAtTheEndOfTheFrame) {
    play(24);
    globals->current_score = 1234;
    globals->first_gem_has_hit_ground = true;
    globals->level_playing_timer = 40.0f;
    // The stage end as a physics tick of its own, outside a frame: nothing is on disk
    // until the frame's commit, and then all of it is.
    main->onPhysics();
    // Makes sure the tick really ended the stage. Without it the missing records below could mean
    // merely that nothing had happened.
    ASSERT_FALSE(globals->first_gem_has_hit_ground);
    EXPECT_TRUE(engine->prefs().hasPendingWrites());
    Saved s = saved();
    EXPECT_EQ(s.stage.state, records::RecordState::Missing);
    EXPECT_EQ(s.score.state, records::RecordState::Missing);
    EXPECT_EQ(s.gems.state, records::RecordState::Missing);
    EXPECT_EQ(s.time.state, records::RecordState::Missing);
    // A single frame is enough for the commit; after it no write may be left pending, and the four
    // records must all be there.
    run->frames(1);
    EXPECT_FALSE(engine->prefs().hasPendingWrites());
    s = saved();
    EXPECT_EQ(s.stage.state, records::RecordState::Valid);
    EXPECT_EQ(s.score.state, records::RecordState::Valid);
    EXPECT_EQ(s.gems.state, records::RecordState::Valid);
    EXPECT_EQ(s.time.state, records::RecordState::Valid);
}

TEST_F(StageEnd, EveryStageOfTheRunAddsToTheLifetimePlayTime) {
    // 1,000 s stored before; stages of 100 s and 80 s store 1,100 and then 1,180.
    start([](Preferences& p) { records::writePlayTime(p, 1000.0f); });
    // Confirms that the seeded record was loaded, since every total below is counted from it.
    ASSERT_EQ(globals->overall_playing_time, 1000.0f);
    play(30);
    endAfter(100.0f);
    EXPECT_EQ(saved().time.value, 1100.0f);
    // Goes on with stage 31, to which the first end has moved, instead of starting over with
    // play(). Ending that one as well makes the stored stage 32.
    confirm();
    endAfter(80.0f);
    const Saved s = saved();
    ASSERT_EQ(s.time.state, records::RecordState::Valid);
    EXPECT_EQ(s.time.value, 1180.0f);
    EXPECT_EQ(s.stage.value, 32);
    // The time of this run is kept apart from the loaded total. Adding it there too would count
    // the first stage twice: 1,000 + 100, and then another 180.
    EXPECT_EQ(globals->overall_playing_time, 1000.0f) << "the loaded total stays as it was loaded";
    // A quick game in between adds nothing, and a later start loads the whole total.
    globals->messagebox_active = false;
    main->StartMainMenu();
    play(101, true);
    endAfter(50.0f);
    confirm();
    // Turns the game back into an ordinary one by hand without a restart, so the play time of the
    // earlier stages still counts.
    globals->current_stage = 40;
    globals->quick_game = false;
    endAfter(20.0f);
    // 1,000 loaded plus 100, 80 and 20 seconds; the 50 seconds of the quick game are not among
    // them.
    EXPECT_EQ(saved().time.value, 1200.0f);
    // Started without a seed, so the total can come only from what the previous run committed.
    start();
    EXPECT_EQ(globals->overall_playing_time, 1200.0f);
}

TEST_F(StageEnd, AQuickGameReportsAndSavesNothing) {
    play(101, true);
    globals->current_score = 64000;
    globals->overall_gems_collected = 300;
    // 75 whole seconds leave 15 times 222 = 3,330 points, which takes the score to the 67,330
    // shown in the message.
    endAfter(75.0f);
    EXPECT_EQ(globals->current_stage, 102);
    EXPECT_EQ(globals->current_score, 64000 + 3330);
    EXPECT_EQ(main->messagebox_static_label->text, "Stage cleared!\n\nYour score: 67,330");
    EXPECT_TRUE(scores.empty());
    // Achievements are still requested in a quick game. It is the leaderboard report and the
    // saving that are left out.
    EXPECT_EQ(requests, (std::vector<std::string>{GPGSIds::achievement_speedy_slasher_120}));
    // Gives a commit the chance to happen; otherwise the missing records would prove nothing.
    run->frames(2);
    const Saved s = saved();
    EXPECT_EQ(s.stage.state, records::RecordState::Missing);
    EXPECT_EQ(s.score.state, records::RecordState::Missing);
    EXPECT_EQ(s.gems.state, records::RecordState::Missing);
    EXPECT_EQ(s.time.state, records::RecordState::Missing);
}

TEST_F(StageEnd, TheAnalyticsNoteGoesToTheVerboseLogOnly) {
    // A null line means that no note may appear at all.
    struct Case {
        bool verbose, quick;
        const char* line;
    };
    for (const Case c : {Case{true, false, "Level finished: 33"}, Case{true, true, "Quickgame finished!"},
                         Case{false, false, nullptr}}) {
        GameConfig config;
        config.verbose = c.verbose;
        // In place before the stage is set up and ended, so the note is written, or left out,
        // under this setting.
        setGameConfig(*engine, config);
        play(c.quick ? 101 : 33, c.quick);
        ::testing::internal::CaptureStderr();
        // Only the stage end is captured, so output from the set-up cannot match by accident.
        endAfter(100.0f);
        const std::string log = ::testing::internal::GetCapturedStderr();
        if (c.line) {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        } else {
            // Both notes contain the word "finished", so one search rules out either of them.
            EXPECT_EQ(log.find("finished"), std::string::npos) << log;
        }
        globals->messagebox_active = false;
        main->StartMainMenu();
    }
}

TEST_F(StageEnd, StragglersInTheAirAreDestroyedAndTheClosingEffectPlays) {
    play(22);
    // Without gravity the gems hang where they are put and cannot land, which leaves their flags
    // and ages to the test.
    engine->physics2d().setGravity({0.0f, 0.0f});
    globals->sound_volume = 0.3f;
    // A gem that never landed and is old enough: it no longer holds the end back.
    Ref<Gem> straggler(put("red", {0.0f, 20.0f}));
    run->frames(1);
    // The field holds a point in time and not a duration: 2.5 s before now makes the gem 2.5 s
    // old, past the two seconds for which a gem in the air holds the end back.
    straggler->lifetime = engine->time().time() - 2.5f;
    Ref<Gem> landed(put("blue", {1.0f, 20.0f}));
    run->frames(1);
    landed->lifetime = straggler->lifetime;
    landed->has_hit_ground = true;
    globals->first_gem_has_hit_ground = true;
    run->frames(5);
    EXPECT_TRUE(globals->first_gem_has_hit_ground) << "a landed gem holds the end";
    // No landed gem is left now, so if the end is still held back below, the reason must be the
    // young gem.
    landed->has_hit_ground = false;
    Ref<Gem> young(put("blue", {2.0f, 20.0f}));
    run->frames(5);
    EXPECT_TRUE(globals->first_gem_has_hit_ground) << "a gem under two seconds old holds the end";
    // Counted beforehand because the scene has an explosion object of its own; the end must add
    // exactly one.
    const std::size_t effectsBefore = engine->findAll("explosion").size();
    // Now all three are in the air and old enough, and the next detection may end the stage.
    young->lifetime = straggler->lifetime;
    run->frames(2);
    EXPECT_FALSE(globals->first_gem_has_hit_ground);
    // These references turn false once their object is destroyed, so they can be tested where a
    // raw pointer would dangle.
    EXPECT_FALSE(straggler);
    EXPECT_FALSE(landed);
    EXPECT_FALSE(young);
    EXPECT_TRUE(main->live_gems.empty());
    const auto effects = engine->findAll("explosion");
    ASSERT_EQ(effects.size(), effectsBefore + 1);
    Ref<GameObject> effect(effects.back());
    // The effect must be a new object. If the scene's own one were used, destroying it later would
    // leave nothing for the next stage end.
    EXPECT_NE(effect.get(), main->explosion.get());
    EXPECT_FLOAT_EQ(effect->getComponent<AudioSource>()->volume(), 0.3f);
    run->frames(1);
    int sounded = 0;
    for (auto& p : dynamic_cast<RecordingAudioDevice&>(engine->audio()).plays())
        if (p.clip == "Sound/Effects/stage_clear") {
            ++sounded;
            EXPECT_FLOAT_EQ(p.volume, 0.3f);
        }
    EXPECT_EQ(sounded, 1) << "the closing sound, at the stored sound volume";
    // Checks both sides of the five seconds: the effect is still there just after 4.9 s and gone
    // ten frames later.
    const float ended = engine->time().time();
    ASSERT_TRUE(run->runUntil([&] { return engine->time().time() > ended + 4.9f; }, 400));
    EXPECT_TRUE(effect);
    run->frames(10);
    EXPECT_FALSE(effect) << "destroyed five seconds later";
}

// ---- Restart fade ----

TEST_F(StageEnd, TheRestartFadeResetsTheFieldAndScoreBehindFullWhite) {
    play(23);
    // play() has switched spawning off, but this test needs gems on the field to see them
    // destroyed.
    main->spawn = true;
    globals->current_score = 9000;  // the stage began with this
    globals->initial_score = 9000;
    run->frames(20);
    // Set to 9,000 plus 6,000 from this attempt, so that going back to the starting score is
    // visible.
    globals->current_score = 15000;  // earned in the attempt
    globals->level_score = 6000;
    ASSERT_FALSE(main->live_gems.empty());
    // A copy of the references, because the live list itself is emptied and filled anew by the
    // reset.
    std::vector<Ref<Gem>> before(main->live_gems.begin(), main->live_gems.end());
    ui::Texture* plane = main->white_plane.get();
    const Color rgb = plane->color;
    const float clock = globals->level_playing_timer;

    main->RestartGame();
    float alpha = plane->alpha();
    int frames = 0;
    while (main->fade_white_plane_in) {
        run->frames(1);
        ++frames;
        // Ends the test instead of looping for ever if the fade should not finish.
        ASSERT_LT(frames, 30);
        // On the frame that ends the fade-in the field is already reset, so the step and the old
        // score are checked only while it is still running.
        if (main->fade_white_plane_in) {
            EXPECT_GT(plane->alpha(), alpha);
            // Opacity rises by 7 a second, so going from clear to full takes 1/7 s, about 0.14 s.
            EXPECT_NEAR(plane->alpha() - alpha, 7.0f * float(HeadlessRunner::kFrame), 1e-4f);
            EXPECT_EQ(globals->current_score, 15000) << "the field stays until full white";
        }
        alpha = plane->alpha();
    }
    EXPECT_LE(float(frames) * float(HeadlessRunner::kFrame), 0.2f) << "about a seventh of a second";
    // Behind full white: the same stage, its starting score, no message.
    EXPECT_TRUE(main->fade_white_plane_out);
    EXPECT_EQ(globals->current_stage, 23);
    EXPECT_EQ(globals->current_score, 9000);
    EXPECT_EQ(globals->level_score, 0);
    EXPECT_FALSE(globals->messagebox_active);
    EXPECT_FALSE(globals->pause);
    EXPECT_TRUE(main->initial_spawn);
    for (auto& g : before) EXPECT_FALSE(g) << "the old field is gone";
    // Confirming a message puts this clock back to 0; a restart must not, so the time of the
    // failed attempt still counts against the bonus.
    EXPECT_GE(globals->level_playing_timer, clock) << "the play clock goes on";

    frames = 0;
    while (main->fade_white_plane_out) {
        run->frames(1);
        ++frames;
        ASSERT_LT(frames, 30);
        // Down by 7 a second until at or below 0; the next frame ends the fade.
        if (alpha > 0.0f) EXPECT_NEAR(alpha - plane->alpha(), 7.0f * float(HeadlessRunner::kFrame), 1e-4f);
        else EXPECT_EQ(plane->alpha(), alpha);
        alpha = plane->alpha();
    }
    // The last step down is not cut off at 0, so the value may end slightly below it.
    EXPECT_LE(plane->alpha(), 0.0f);
    EXPECT_LE(float(frames) * float(HeadlessRunner::kFrame), 0.2f);
    // The fade may change the opacity alone; the colour has to come out as it went in.
    EXPECT_EQ(plane->color.r, rgb.r);
    EXPECT_EQ(plane->color.g, rgb.g);
    EXPECT_EQ(plane->color.b, rgb.b);
    // The stage fills again.
    run->frames(30);
    EXPECT_FALSE(main->live_gems.empty());
    EXPECT_EQ(globals->current_score, 9000);
}

// ---- The chain state goes with the field ----

TEST_F(StageEnd, NoDestroyedGemIsLeftInTheChainState) {
    // The three ways in which a field is emptied. Each is tried with a chain still being built and
    // with one already dissolving.
    enum class Way { NewGame, Restart, End };
    struct Case {
        Way way;
        bool dissolving;
        const char* name;
    };
    const Case cases[] = {
        {Way::NewGame, false, "NewGame while building"},   {Way::NewGame, true, "NewGame while dissolving"},
        {Way::Restart, false, "restart while building"}, {Way::Restart, true, "restart while dissolving"},
        {Way::End, false, "stage end while building"},  {Way::End, true, "stage end while dissolving"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(22);
        engine->physics2d().setGravity({0.0f, 0.0f});
        // A chain of five in the air, old enough that the field counts as cleared.
        std::vector<Ref<Gem>> chain;
        // Five gems 0.9 apart and centred on 0, from -1.8 to 1.8.
        for (int i = 0; i < 5; ++i) chain.emplace_back(put("red", {0.9f * float(i) - 1.8f, 3.0f}));
        run->frames(1);
        for (auto& g : chain) {
            g->lifetime = engine->time().time() - 3.0f;
            // The chain is filled directly instead of by simulated swipes, so each case starts
            // from exactly the same state.
            main->current_chain.emplace_back(g.get());
        }
        main->chain_in_progress = true;
        main->current_chain_color = "red";
        // The two phases differ in these flags: a chain being built has the button held down, a
        // dissolving one has resolve_chain set.
        main->mouse_down = !c.dissolving;
        main->resolve_chain = c.dissolving;
        // Away from its resting value of 1, so that the reset can be seen.
        main->gem_select_audio_pitch = 2.0f;
        main->timer_disappear_chain = engine->time().time() + 1000.0f;  // the dissolve waits

        switch (c.way) {
        case Way::NewGame: main->NewGame(false, false, false); break;
        case Way::Restart:
            main->RestartGame();
            // The field is reset at full white, not by the call itself, so the wait lasts until
            // the fade-out has begun.
            ASSERT_TRUE(run->runUntil([&] { return main->fade_white_plane_out; }, 30));
            break;
        case Way::End:
            globals->first_gem_has_hit_ground = true;
            ASSERT_TRUE(run->runUntil([&] { return !globals->first_gem_has_hit_ground; }, 3));
            break;
        }
        EXPECT_TRUE(main->current_chain.empty());
        EXPECT_FALSE(main->chain_in_progress);
        EXPECT_FALSE(main->resolve_chain);
        EXPECT_FALSE(main->mouse_down);
        EXPECT_EQ(main->gem_select_audio_pitch, 1.0f);
        const int score = globals->current_score;
        // Later frames, a release among them, touch nothing that is gone and score nothing.
        main->timer_disappear_chain = 0.0f;
        // With the dissolve timer at 0 as well, a chain left behind would have every cause to act
        // in the next frames: either the release or the dissolve would reach a destroyed gem or
        // add to the score.
        main->simulate_button_up = true;
        run->frames(5);
        for (auto& g : chain) EXPECT_FALSE(g);
        EXPECT_EQ(globals->current_score, score);
        globals->messagebox_active = false;
        // The restart case stops while the white is still fading out, so this is ended by hand to
        // keep it out of the next case.
        main->fade_white_plane_out = false;
        main->StartMainMenu();
    }
}

}  // namespace
