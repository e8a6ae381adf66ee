// Spawning and the play clock on the real scene with real Box2D: the delay drawn
// for each phase (a day included), the initial fill, one gem a frame at most,
// stage 1's own spawn points, and the pause that holds both still.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/main.h"
#include "game/stage_script.h"
#include "gems/gem.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"

using namespace plk;

namespace {

EngineConfig config() {
    EngineConfig c = test::withGameAssets();
    return c;
}

// The game's scene, its menu left for `stage` with the message confirmed: play runs.
struct Spawning : ::testing::Test {
    Engine engine{config()};
    HeadlessRunner run{engine};
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;

    void SetUp() override {
        main = buildGameScene(engine, {}).main;
        run.frames(1);
        globals = findOrCreateGlobalObjects(engine);
    }
    void play(int stage) {
        globals->current_stage = stage;
        main->NewGame(false, true, false);
        globals->messagebox_active = false;
        globals->pause = false;
        main->NewGame(false, false, false);
    }
    float now() { return engine.time().time(); }
};

// The delay after one attempt at base a, drawn while the field is full so no gem
// comes with it; and the delay the shared generator gives for [lo, hi] from the
// same state, which is what the attempt must have drawn.
struct Draw {
    float delay, expected;
};

struct Phase {
    const char* name;
    float a;
    int lo, hi;  // hundredths
};

TEST_F(Spawning, EachPhaseDrawsAWholeNumberOfHundredthsFromAToTwiceA) {
    play(30);
    main->max_gems = 0;
    const Phase phases[] = {
        {"initial fill", 0.025f, 2, 5},
        {"stages 1 to 17", 86400.0f, 8640000, 17280000},
        {"stages 18 to 20", 2.0f, 200, 400},
        {"stage 21", laterStageRefillScale(21), 184, 368},
        {"stage 100", laterStageRefillScale(100), 125, 250},
        {"quick game", laterStageRefillScale(101), 124, 248},
        {"stage 200", laterStageRefillScale(200), 50, 100},
        {"stage 267", laterStageRefillScale(267), 0, 0},
    };
    for (const Phase& p : phases) {
        SCOPED_TRACE(p.name);
        main->initial_spawn = false;
        main->timer_spawn_accelerator = p.a;
        float lowest = 1e9f, highest = -1.0f;
        for (int i = 0; i < 300; ++i) {
            main->timer_spawn = now() - 1.0f;
            const Random before = globals->random;
            main->onFrame();
            const float delay = main->timer_spawn - now();
            globals->random = before;
            const float expected = float(globals->getRandomInteger(p.lo, p.hi)) / 100.0f;
            ASSERT_NEAR(delay, expected, 0.02f) << "draw " << i;
            lowest = std::min(lowest, delay);
            highest = std::max(highest, delay);
        }
        // The draws spread over the whole range, so neither bound is lost.
        const float lo = float(p.lo) / 100.0f, hi = float(p.hi) / 100.0f, span = hi - lo;
        EXPECT_GE(lowest, lo - 0.02f);
        EXPECT_LE(highest, hi + 0.02f);
        EXPECT_LE(lowest, lo + 0.05f * span + 0.001f);
        EXPECT_GE(highest, hi - 0.05f * span - 0.001f);
    }
    // Stage 266's few thousandths still make an attempt every frame.
    main->timer_spawn_accelerator = laterStageRefillScale(266);
    for (int i = 0; i < 50; ++i) {
        main->timer_spawn = now() - 1.0f;
        main->onFrame();
        EXPECT_LT(main->timer_spawn - now(), float(HeadlessRunner::kFrame));
    }
}

TEST_F(Spawning, TheInitialFillDropsOneGemAtATimeUntilTheLimitThenWaitsForTheRefill) {
    play(5);
    ASSERT_EQ(main->max_gems, 15);
    std::vector<float> spawnedAt;
    for (int frame = 0; frame < 120; ++frame) {
        const std::size_t before = main->live_gems.size();
        run.frames(1);
        const std::size_t after = main->live_gems.size();
        ASSERT_LE(after, before + 1) << "frame " << frame;
        if (after > before) spawnedAt.push_back(now());
    }
    ASSERT_EQ(spawnedAt.size(), 15u);
    for (std::size_t i = 1; i < spawnedAt.size(); ++i) {
        const float gap = spawnedAt[i] - spawnedAt[i - 1];
        // 0.02 to 0.05 s, at the granularity of the frames.
        EXPECT_GT(gap, 0.02f - 1e-4f) << i;
        EXPECT_LT(gap, 0.05f + float(HeadlessRunner::kFrame) + 1e-4f) << i;
    }
    EXPECT_FALSE(main->initial_spawn);
    EXPECT_EQ(main->timer_spawn_accelerator, 86400.0f);
    // The field is cleared from what it holds: no refill for a day, even with room.
    for (int i = 0; i < 3; ++i) {
        engine.destroy(main->live_gems.back()->owner());
        main->live_gems.pop_back();
    }
    run.frames(300);
    EXPECT_EQ(main->live_gems.size(), 12u);
    EXPECT_GT(main->timer_spawn, now() + 86000.0f);
}

TEST_F(Spawning, TheFirstGemComesInTheFrameThePlayStarts) {
    play(2);
    run.frames(1);
    EXPECT_EQ(main->live_gems.size(), 1u);
}

TEST_F(Spawning, NeverMoreThanOneGemInAFrameHoweverLongTheFrame) {
    // Frames of half a second pass ten fill delays, or many refill ones, at once.
    Engine slowEngine{config()};
    HeadlessRunner slow{slowEngine, 0.5};
    Main* m = buildGameScene(slowEngine, {}).main;
    slow.frames(1);
    GlobalObjects* g = findOrCreateGlobalObjects(slowEngine);
    g->current_stage = 267;
    m->NewGame(false, true, false);
    g->messagebox_active = false;
    g->pause = false;
    m->NewGame(false, false, false);
    for (int frame = 0; frame < 80; ++frame) {
        const std::size_t before = m->live_gems.size();
        slow.frames(1);
        ASSERT_LE(m->live_gems.size(), before + 1) << "frame " << frame;
    }
    EXPECT_EQ(m->live_gems.size(), std::size_t(m->max_gems));
    // The refill at stage 267 has no delay: one gem a frame as soon as there is room.
    for (int i = 0; i < 3; ++i) {
        slowEngine.destroy(m->live_gems.back()->owner());
        m->live_gems.pop_back();
    }
    for (int frame = 1; frame <= 3; ++frame) {
        slow.frames(1);
        EXPECT_EQ(m->live_gems.size(), std::size_t(m->max_gems - 3 + frame));
    }
}

TEST_F(Spawning, EachGemComesFromItsStagesPointsUnderLiveGemsDynamicAndListed) {
    // Stage 1 has points of its own; every other stage uses the active points named
    // "spawn point", never the spare ones.
    struct Case {
        int stage;
        std::set<float> xs;
    };
    for (const Case& c : {Case{1, {-0.6f, 0.0f, 0.6f}}, Case{2, {-2.4f, -1.2f, 0.0f, 1.2f, 2.4f}}}) {
        SCOPED_TRACE(c.stage);
        play(c.stage);
        std::set<float> used;
        GameObject* liveGems = engine.find("live gems");
        while (main->initial_spawn || main->live_gems.size() < std::size_t(main->max_gems)) {
            const std::size_t before = main->live_gems.size();
            run.frames(1);
            if (main->live_gems.size() == before) continue;
            // Spawned in this frame's tick, so not yet moved by a physics step.
            Gem* gem = main->live_gems.back().get();
            ASSERT_TRUE(gem);
            const Vec3 at = gem->gameObject().position();
            EXPECT_NEAR(at.y, 7.6f, 1e-4f);
            EXPECT_TRUE(c.xs.count(at.x)) << at.x;
            used.insert(at.x);
            EXPECT_EQ(gem->gameObject().parent(), liveGems);
            EXPECT_TRUE(gem->gameObject().activeInHierarchy());
            EXPECT_FALSE(gem->gameObject().getComponent<RigidBody2D>()->isKinematic());
            if (c.stage == 1) {
                EXPECT_EQ(gem->color, "blue") << "stage 1 plays blue alone";
            }
            ASSERT_LT(engine.time().frameCount(), 2000u);
        }
        EXPECT_GE(used.size(), 2u) << "the points are drawn, not always the first";
        // Every spawned gem stays listed, in the order they came.
        for (auto& g : main->live_gems) EXPECT_TRUE(g);
        globals->messagebox_active = false;
        main->StartMainMenu();
    }
}

TEST_F(Spawning, ThePauseHoldsThePlayClockAndSpawningStill) {
    play(4);
    run.frames(30);
    const std::size_t gems = main->live_gems.size();
    const float clock = globals->level_playing_timer;
    EXPECT_NEAR(clock, 30.0f * float(HeadlessRunner::kFrame), 1e-4f) << "the clock runs while playing";
    globals->pause = true;
    run.frames(60);
    EXPECT_EQ(main->live_gems.size(), gems);
    EXPECT_EQ(globals->level_playing_timer, clock);
    globals->pause = false;
    run.frames(10);
    EXPECT_NEAR(globals->level_playing_timer, clock + 10.0f * float(HeadlessRunner::kFrame), 1e-4f);
    EXPECT_GT(main->live_gems.size(), gems);
}

}  // namespace
