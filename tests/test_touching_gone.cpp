// A gem that has gone with its chain stays on the field for a few seconds, unseen,
// while its shards fly: a swipe over where it was must not take it again.
#include <gtest/gtest.h>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"
#include "tests/live_gems.h"

using namespace plk;

TEST(GoneGems, ASwipeOverWhereAGoneGemWasTakesOnlyTheGemsThere) {
    Engine engine{test::withGameAssets()};
    HeadlessRunner run{engine};
    Main* main = test::stillStage(engine, run);
    auto screen = [&](const Gem* gem) { return Vec2(engine.mainCamera()->worldToScreenPoint(gem->gameObject().position())); };

    Gem* first = test::putLiveGem(engine, *main, "red", {-0.5f, -1.0f, 0.0f}, "first");
    Gem* second = test::putLiveGem(engine, *main, "red", {0.45f, -1.0f, 0.0f}, "second");
    run.frames(1);
    run.press(screen(first));
    run.frames(2);
    run.pointer(screen(second));
    run.frames(3);
    ASSERT_EQ(main->current_chain.size(), 2u);
    run.release();
    run.frames(90);  // both have shattered; their objects go 5 s later
    ASSERT_TRUE(first->exploded);
    ASSERT_TRUE(second->exploded);

    // A new gem of the colour where the first was, pressed and held there.
    Gem* fresh = test::putLiveGem(engine, *main, "red", {-0.5f, -1.0f, 0.0f}, "fresh");
    run.frames(1);
    run.press(screen(fresh));
    run.frames(5);
    ASSERT_FALSE(main->current_chain.empty());
    EXPECT_EQ(main->current_chain.size(), 1u) << "a gone gem joined the chain";
    run.release();
    run.frames(2);
}
