// A saved game near the top of the int range played on through a chain, its gems
// and the stage end: the score and the total stop at the top, and their records
// are still valid at the next start. A signed stage 0 is said once.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/number_format.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "state/records.h"
#include "state/saturating.h"
#include "tests/game_engine_config.h"
#include "tests/live_gems.h"
#include "tests/test_support.h"

using namespace plk;

namespace {

// A game continued from a store whose score and gem total are validly signed near the top.
struct NearTheTop : ::testing::Test {
    // Declared ahead of the engine, so it is destroyed after it and the folder outlasts the open
    // store.
    test::TempDir dir{"plk-saturating"};
    std::string file = (dir.path / "player.sqlite").string();
    std::unique_ptr<Engine> engine;
    // Refers to the engine, so it must stay below it: members are destroyed in reverse order.
    std::unique_ptr<HeadlessRunner> run;
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;
    // Numbers the gems across calls, so no two made by snake share a name.
    int made = 0;

    // Writes signed records, closes the store and then starts an engine on the same file, so the
    // high values enter the game through the normal loads.
    void start(int score, int stage, int gems) {
        {
            auto prefs = Preferences::openFile(file);
            records::writeScore(*prefs, score);
            records::writeStage(*prefs, stage);
            records::writeGems(*prefs, gems);
            ASSERT_TRUE(prefs->commit());
        }
        EngineConfig c = test::withGameAssets(file);
        engine = std::make_unique<Engine>(std::move(c));
        run = std::make_unique<HeadlessRunner>(*engine);
        // Fixes the digit grouping that the score label is later compared with.
        ui::setNumberLocale(*engine, ui::NumberLocale::English);
        main = buildGameScene(*engine, {}).main;
        run->frames(1);
        globals = findOrCreateGlobalObjects(*engine);
        globals->overall_gems_collected = globals->loadOverallGemsCollected();
        // Continue, then the stage message confirmed; nothing spawns or falls.
        main->ContinueGame();
        globals->messagebox_active = false;
        globals->pause = false;
        globals->level_playing_timer = 0.0f;
        main->NewGame(false, false, false);
        // With spawning off and gravity at zero, the only gems are the ones a test places, and
        // they don't fall.
        main->spawn = false;
        main->main_menu_window->setActive(false);
        engine->physics2d().setGravity({0.0f, 0.0f});
    }
    // Lays rows of five that run in alternating directions, so that each gem is next to the one
    // before. Gem 4 ends row 0 in column 4, and gem 5 starts row 1 in column 4, right above it.
    std::vector<Gem*> snake(int n) {
        std::vector<Gem*> out;
        for (int i = 0; i < n; ++i) {
            const int row = i / 5, col = row % 2 ? 4 - i % 5 : i % 5;
            out.push_back(test::putLiveGem(*engine, *main, "red",
                                           Vec3(0.95f * float(col - 2), -2.0f + 0.95f * float(row), 0.0f),
                                           "red " + std::to_string(++made)));
        }
        run->frames(1);
        return out;
    }
    // Gives an empty text when the object or its label is missing, so the comparison fails without
    // a null pointer being followed.
    std::string hudScore() {
        GameObject* o = engine->find("score label");
        auto* label = o ? o->getComponent<ui::Label>() : nullptr;
        return label ? label->text : "";
    }
};

TEST_F(NearTheTop, ChainGemsAndTheStageEndHoldTheScoreAndTotalAtTheTopAndTheRecordsStayValid) {
    // The score starts 3,647 below INT_MAX and the gem total 3 below, so the fourth of twenty
    // shattered gems would already pass the top.
    start(2147480000, 25, INT_MAX - 3);
    ASSERT_EQ(globals->current_score, 2147480000);
    ASSERT_EQ(globals->current_stage, 25);
    ASSERT_EQ(globals->overall_gems_collected, INT_MAX - 3);

    // Twenty in a row earns 21,000 and a bonus of 252,000: far past the top.
    const auto gems = snake(20);
    // Fills in the chain by hand and simulates the button's release, so the next frame scores it
    // as if a player had drawn it.
    for (Gem* g : gems) main->current_chain.emplace_back(g);
    main->chain_in_progress = true;
    main->current_chain_color = "red";
    main->simulate_button_up = true;
    run->frames(1);
    EXPECT_EQ(globals->current_score, INT_MAX);
    // The stage's own score still counts up while the overall score is held.
    EXPECT_GT(globals->level_score, 0);

    // Every gem that shatters adds 10 points and one to the lifetime total.
    ASSERT_TRUE(run->runUntil([&] { return main->live_gems.empty(); }, 600))
        << main->live_gems.size() << " live, resolving " << main->resolve_chain << ", chain " << main->current_chain.size();
    EXPECT_EQ(globals->current_score, INT_MAX);
    EXPECT_EQ(globals->overall_gems_collected, INT_MAX);
    run->frames(2);
    EXPECT_EQ(hudScore(), "Score: 2,147,483,647");

    // Cleared within a second at stage 25: a time bonus of 19,980 on top.
    globals->pause = true;
    globals->level_playing_timer = 0.5f;
    globals->first_gem_has_hit_ground = true;
    // The flag turning false marks the stage end as handled. The limit of 10 makes a stage end
    // that never comes a failure, not an endless wait.
    ASSERT_TRUE(run->runUntil([&] { return !globals->first_gem_has_hit_ground; }, 10));
    EXPECT_EQ(globals->current_score, INT_MAX);
    EXPECT_EQ(globals->current_stage, 26);
    run->frames(1);

    // The engine is still running, so these records were written by play itself and not on
    // closing.
    auto saved = Preferences::openReadOnly(file);
    ASSERT_TRUE(saved);
    const auto score = records::readScore(*saved), gemsSaved = records::readGems(*saved);
    ASSERT_EQ(score.state, records::RecordState::Valid) << score.why;
    EXPECT_EQ(score.value, INT_MAX);
    ASSERT_EQ(gemsSaved.state, records::RecordState::Valid) << gemsSaved.why;
    EXPECT_EQ(gemsSaved.value, INT_MAX);
}

TEST_F(NearTheTop, TheLastStageTheRecordHoldsIsPlayedAgainRatherThanWrappedToANegativeOne) {
    // INT_MAX is the last stage an int can hold, and adding 1 would overflow.
    start(1000, INT_MAX, 0);
    ASSERT_EQ(globals->current_stage, INT_MAX);
    globals->pause = true;
    globals->level_playing_timer = 100.0f;
    // Sets up the stage end by hand, so no gems have to be played first.
    globals->first_gem_has_hit_ground = true;
    ASSERT_TRUE(run->runUntil([&] { return !globals->first_gem_has_hit_ground; }, 10));
    EXPECT_EQ(globals->current_stage, INT_MAX);
    run->frames(1);
    auto saved = Preferences::openReadOnly(file);
    ASSERT_TRUE(saved);
    // The stored record must repeat INT_MAX as well, since it decides which stage the next start
    // continues with.
    const auto stage = records::readStage(*saved);
    ASSERT_EQ(stage.state, records::RecordState::Valid) << stage.why;
    EXPECT_EQ(stage.value, INT_MAX);
}

TEST(RaisedRecords, TheGameSaysOnceThatASignedStageZeroOrNegativePlayTimeWasRaised) {
    Engine engine;
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    Preferences& prefs = engine.prefs();
    prefs.setString("gemcount", records::integerText(records::encodeStage(0)));
    prefs.setString("gcmd5", records::signature("0"));
    prefs.setFloat("temp", records::encodePlayTime(-12.5f));
    prefs.setString("tempmd5", records::signature("-12.5"));
    // Capturing has to begin before the first load, as only that one prints.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g->loadCurrentStage(), 1);
        EXPECT_EQ(g->loadOverallPlayingTime(), 0.0f);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // Six loads, two lines: one for the stage and one for the play time.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("stage 0 is read as stage 1"), std::string::npos) << said;
    EXPECT_NE(said.find("negative play time"), std::string::npos) << said;
}

}  // namespace
