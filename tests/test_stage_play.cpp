// Whole stages played headless on the real scene, with gravity, real Box2D and
// the player's store in a real file: the test taps gems off the pile as a player
// would until the stage ends, then checks the next stage's message and what the
// store file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/prefs.h"
#include "platform/services/local_services.h"
#include "platform/services/services_slot.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/number_format.h"
#include "platform/toolkit/widget.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/texture.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "state/global_objects.h"
#include "state/gpgs_ids.h"
#include "state/records.h"
#include "tests/game_engine_config.h"
#include "tests/test_support.h"
#include "ui/floating_messages.h"

using namespace plk;

namespace {

// Each test gets its own temporary directory, engine and built scene, so nothing carries over from
// one test to the next. A test starts a stage with NewGame, confirms its message where there is
// one, taps landed gems until stageOver(), then compares the live state with a fresh read of the
// store file. Member order matters: file is built from dir, and destruction runs backwards, so the
// runner goes before the engine it refers to and the directory goes last.
struct WholeStages : ::testing::Test {
    test::TempDir dir{"plk-stage-play"};
    std::string file = (dir.path / "player.sqlite").string();
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessRunner> run;
    services::LocalGameServices* service = nullptr;
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;

    void SetUp() override {
        EngineConfig c = test::withGameAssets(file);
        engine = std::make_unique<Engine>(std::move(c));
        run = std::make_unique<HeadlessRunner>(*engine);
        ui::setNumberLocale(*engine, ui::NumberLocale::English);
        GameConfig config;
        // A fixed seed, set before the scene is built, makes the draws repeat from run to run.
        config.seed = 13;
        setGameConfig(*engine, config);
        auto local = std::make_unique<services::LocalGameServices>(*engine);
        // The raw pointer is taken before the move, because local is empty afterwards; the slot
        // then owns the service and the tests only look at it.
        service = local.get();
        services::ServicesSlot::of(*engine).install(std::move(local));
        main = buildGameScene(*engine, {}).main;
        run->frames(1);
        // This finds the shared object the scene already uses, so values written through globals
        // are the ones Main sees.
        globals = findOrCreateGlobalObjects(*engine);
        ASSERT_TRUE(globals->main_menu);
    }

    // The stage's message confirmed, as its OK control does.
    void confirm() {
        // A failed ASSERT leaves only this function, and the calling test carries on after it.
        ASSERT_TRUE(globals->messagebox_active);
        globals->messagebox_active = false;
        globals->pause = false;
        // The timer starts again for each stage, so a test that needs the previous stage's time
        // must copy it before calling confirm().
        globals->level_playing_timer = 0.0f;
        main->NewGame(false, false, false);
    }
    // Both flags are needed: this is also true while a starting message is up, so confirm() has to
    // come before tapUntilTheStageEnds(), which would otherwise return 0 at once.
    bool stageOver() const { return globals->pause && globals->messagebox_active; }

    Vec2 screenOf(const Gem& g) const {
        return Vec2(engine->mainCamera()->worldToScreenPoint(g.gameObject().position()));
    }

    // Taps landed gems one at a time until the stage has ended; the taps made.
    int tapUntilTheStageEnds(int maxFrames) {
        int taps = 0;
        // The limit counts from the current frame, so 60 * 60 allows 3600 more frames whatever the
        // earlier steps used.
        const std::uint64_t last = engine->time().frameCount() + std::uint64_t(maxFrames);
        while (!stageOver() && engine->time().frameCount() < last) {
            Gem* target = nullptr;
            // While a chain is in progress no target is chosen, and the loop just steps a frame.
            if (!main->chain_in_progress)
                for (auto& g : main->live_gems)
                    // Not a gem under a window: confirm() leaves the message window where it was.
                    if (g && g->has_hit_ground && !g->disappear && !ui::widgetAt(*engine, screenOf(*g))) {
                        // The pointer serves this pass only; the next pass searches again, since a
                        // tap can take gems out of live_gems.
                        target = g.get();
                        break;
                    }
            if (!target) {
                run->frames(1);
                continue;
            }
            run->tap(screenOf(*target));
            ++taps;
        }
        // Running out of frames also ends up here, so callers assert stageOver() before trusting
        // the count.
        return taps;
    }

    // These readers open the file afresh on each call, so they see what was really written, not
    // the engine's own copy. They dereference the result directly and are meant for use after a
    // stage has been saved.
    records::IntRecord savedStage() { return records::readStage(*Preferences::openReadOnly(file)); }
    records::IntRecord savedScore() { return records::readScore(*Preferences::openReadOnly(file)); }
    records::IntRecord savedGems() { return records::readGems(*Preferences::openReadOnly(file)); }
    records::FloatRecord savedTime() { return records::readPlayTime(*Preferences::openReadOnly(file)); }
};

TEST_F(WholeStages, TheFirstTwoTutorialStagesFillPlayClearAndSave) {
    main->NewGame(false, true, false);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(main->messagebox_scrollable_label->text.rfind("Welcome!\n\n", 0), 0u);
    confirm();

    // Stage 1: ten blue gems from its own points; the hint shows once one lands.
    ASSERT_TRUE(run->runUntil([&] { return globals->first_gem_has_hit_ground; }, 600));
    // The hint is checked one frame after the landing flag is seen.
    run->frames(1);
    EXPECT_TRUE(main->initial_slash_gesture->gameObject().activeSelf());
    ASSERT_TRUE(run->runUntil([&] { return !main->initial_spawn; }, 600));
    EXPECT_EQ(main->live_gems.size(), 10u);
    for (auto& g : main->live_gems) EXPECT_EQ(g->color, "blue");
    const int taps = tapUntilTheStageEnds(60 * 60);
    ASSERT_TRUE(stageOver()) << "stage 1 did not end after " << taps << " taps";
    EXPECT_FALSE(main->initial_slash_gesture->gameObject().activeSelf()) << "the first press hid the hint";
    EXPECT_EQ(taps, 10);
    const float firstStage = globals->level_playing_timer;
    EXPECT_GT(firstStage, 1.0f);

    // Ten single gems earn their own ten points each, and no time bonus before stage 20.
    EXPECT_EQ(globals->current_stage, 2);
    EXPECT_EQ(globals->current_score, 100);
    EXPECT_EQ(main->messagebox_static_label->text, "Well done! Ready for the next level?");
    EXPECT_TRUE(main->live_gems.empty());
    EXPECT_EQ(savedStage().value, 2);
    EXPECT_EQ(savedScore().value, 100);
    EXPECT_EQ(savedGems().value, 10);
    ASSERT_EQ(savedTime().state, records::RecordState::Valid);
    // The first stage's time is stored as it is, so exact equality holds; after stage 2 the record
    // is a sum of two floats and is compared with a tolerance.
    EXPECT_EQ(savedTime().value, firstStage);
    EXPECT_EQ(service->scores(serviceIds(*engine).valueOf(GPGSIds::leaderboard_best_of_the_best)).back().score, 100);

    // Stage 2: blue and red, from the common points.
    confirm();
    ASSERT_TRUE(run->runUntil([&] { return !main->initial_spawn; }, 600));
    tapUntilTheStageEnds(60 * 60);
    ASSERT_TRUE(stageOver());
    EXPECT_EQ(globals->current_stage, 3);
    // The first stage's 100 plus ten more gems at ten points each.
    EXPECT_EQ(globals->current_score, 200);
    EXPECT_EQ(main->messagebox_static_label->text, "Excellent! Now let's add a few more gems.");
    EXPECT_EQ(main->max_gems, 15);
    EXPECT_EQ(savedStage().value, 3);
    EXPECT_EQ(savedScore().value, 200);
    EXPECT_EQ(savedGems().value, 20);
    EXPECT_FLOAT_EQ(savedTime().value, firstStage + globals->level_playing_timer);
    EXPECT_TRUE(service->unlocks().empty()) << "no achievement reaches the service before stage 20";
}

TEST_F(WholeStages, StageTwentyRefillsAndEndsWithATimeBonus) {
    globals->current_stage = 20;
    globals->current_score = 5000;
    globals->leaderboards_available = true;
    main->NewGame(false, true, false);
    EXPECT_EQ(main->messagebox_static_label->text.rfind("Perfect, now you know how to play! ", 0), 0u);
    confirm();
    ASSERT_TRUE(run->runUntil([&] { return !main->initial_spawn; }, 600));
    EXPECT_EQ(main->live_gems.size(), 40u);
    const int taps = tapUntilTheStageEnds(60 * 120);
    ASSERT_TRUE(stageOver()) << "stage 20 did not end after " << taps << " taps";
    EXPECT_GT(taps, 40) << "the field went on filling while it was cleared";
    const float played = globals->level_playing_timer;
    // From 90 seconds on, the formula below would give zero or less.
    ASSERT_LT(played, 90.0f);
    // The time is cut to whole seconds: 35.8 seconds played counts as 35, which gives 55 * 222 =
    // 12210.
    const int bonus = (90 - int(played)) * 222;
    EXPECT_EQ(main->time_bonus->value, bonus);
    EXPECT_TRUE(main->time_bonus->gameObject().activeSelf());
    // With 50 taps and that bonus the score would be 5000 + 500 + 12210 = 17710.
    EXPECT_EQ(globals->current_score, 5000 + taps * 10 + bonus);
    EXPECT_EQ(globals->current_stage, 21);
    EXPECT_EQ(main->messagebox_static_label->text, "Stage cleared!\n\nGreat! Ready for the next challenge?");
    EXPECT_EQ(savedStage().value, 21);
    EXPECT_EQ(savedScore().value, globals->current_score);
    // The gem record starts from an empty store, so it equals this stage's taps even though the
    // stage and score were set by hand.
    EXPECT_EQ(savedGems().value, taps);
    // The unlocks land in the same file as the records.
    std::vector<std::string> unlocked;
    for (auto& u : service->unlocks()) unlocked.push_back(u.id);
    const auto& ids = serviceIds(*engine);
    // Only membership is checked, so other unlocks may be present too.
    EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), ids.valueOf(GPGSIds::achievement_sightseer)),
              unlocked.end());
}

TEST_F(WholeStages, AQuickGameEndsWithItsScoreAndLeavesTheStoreAsItWas) {
    globals->quick_game = true;
    globals->current_stage = 101;
    for (auto* t : {main->gem_blue.get(), main->gem_green.get(), main->gem_pink.get(), main->gem_purple.get(),
                    main->gem_red.get(), main->gem_yellow.get(), main->gem_orange.get()})
        t->setActive(true);
    main->max_gems = 60;
    main->timer_spawn_accelerator_live_value = 1.2425f;
    main->NewGame(false, false, false);
    EXPECT_FALSE(globals->messagebox_active) << "no message at its start";
    ASSERT_TRUE(run->runUntil([&] { return !main->initial_spawn; }, 900));
    const int taps = tapUntilTheStageEnds(60 * 180);
    ASSERT_TRUE(stageOver()) << "the quick game did not end after " << taps << " taps";
    EXPECT_EQ(globals->current_stage, 102);
    EXPECT_EQ(main->messagebox_static_label->text,
              "Stage cleared!\n\nYour score: " + ui::formatGrouped(*engine, globals->current_score));
    // Two more frames give a late write the chance to show up before the file is read.
    run->frames(2);
    // The result may be null here, which also counts as no record stored.
    auto prefs = Preferences::openReadOnly(file);
    for (auto key : {records::kStageKey, records::kScoreKey, records::kGemsKey, records::kPlayTimeKey})
        EXPECT_FALSE(prefs && prefs->hasKey(key)) << key;
    EXPECT_TRUE(service->scores(serviceIds(*engine).valueOf(GPGSIds::leaderboard_best_of_the_best)).empty());
}

}  // namespace
