// Play without a mouse, on the real scene with real Box2D: the arrow keys (or a
// stick) move the drawn cursor, Space held swipes, and a stage is played from its
// first gem to the next stage's message with keys alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/chain_finder.h"
#include "app/keyboard_cursor.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"
#include "tests/keyed_play.h"
#include "tests/live_gems.h"

using namespace plk;

namespace {

EngineConfig seeded(std::uint64_t seed) {
    EngineConfig c = test::withGameAssets();
    c.seed = seed;
    return c;
}

// The game as a window's loop runs it, with the keyboard cursor before each frame.
struct KeyboardPlay {
    Engine engine;
    HeadlessRunner run{engine};
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;
    KeyboardCursor cursor{engine};

    explicit KeyboardPlay(std::uint64_t seed = 3) : engine(seeded(seed)) {
        main = buildGameScene(engine, {}).main;
        run.frames(1);
        globals = findOrCreateGlobalObjects(engine);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            cursor.beforeFrame();
            run.frames(1);
        }
    }
    Input& in() { return engine.input(); }
    void hold(Key k, bool down) { in().feedKey(k, down); }
    // The keyed player on this game, which steers with the arrow keys.
    test::KeyedPlayer player() {
        return {engine, *main, *globals, [this](int n) { frames(n); }, [this](Key k, bool down) { hold(k, down); }};
    }
    Vec2 screenOf(const Gem& g) { return player().screenOf(g); }
    bool steerTo(const std::function<Vec2()>& to) { return player().steerTo(to); }
    // A stage in play with nothing spawning and no gravity: gems stay where they are put.
    void stillField() { test::stillField(engine, *main, 5); }
};

TEST(KeyboardCursor, ArrowsAndSpaceSwipeAChainThatScoresAsAMousesWould) {
    KeyboardPlay k;
    k.stillField();
    std::vector<Gem*> reds;
    for (int i = 0; i < 3; ++i)
        reds.push_back(test::putLiveGem(k.engine, *k.main, "red", Vec3(0.95f * float(i - 1), -2.0f, 0.0f),
                                        "red " + std::to_string(i)));
    k.frames(1);
    const int before = k.globals->current_score;
    ASSERT_TRUE(k.steerTo([&] { return k.screenOf(*reds[0]); }));
    EXPECT_TRUE(k.cursor.steering());
    EXPECT_TRUE(k.globals->demonstration_mode) << "the drawn cursor shows where the keys point";
    EXPECT_FALSE(k.engine.screen().systemPointerVisible() && (k.frames(1), k.engine.screen().systemPointerVisible()));
    k.hold(Key::Press, true);
    k.frames(2);
    EXPECT_EQ(k.main->current_chain.size(), 1u);
    for (int i = 1; i < 3; ++i) ASSERT_TRUE(k.steerTo([&] { return k.screenOf(*reds[size_t(i)]); }));
    k.frames(2);
    EXPECT_EQ(k.main->current_chain.size(), 3u);
    k.hold(Key::Press, false);
    k.frames(2);
    EXPECT_EQ(k.globals->current_score - before, 600) << "50 x 3 x 4, as a swipe of the mouse scores";
}

TEST(KeyboardCursor, TheMouseTakesThePointerBackAndAWindowOnTopStopsTheKeys) {
    KeyboardPlay k;
    k.stillField();
    k.hold(Key::Right, true);
    k.frames(30);
    ASSERT_TRUE(k.cursor.steering());
    const Vec2 steered = k.in().pointerPosition();
    EXPECT_GT(steered.x, 0.5f * float(k.engine.screen().width())) << "from the middle, to the right";
    // Held for long, it speeds up, but never leaves the screen.
    k.frames(200);
    EXPECT_EQ(k.in().pointerPosition().x, float(k.engine.screen().width() - 1));
    k.hold(Key::Right, false);
    // The mouse moves: the pointer is its again, and the drawn cursor goes.
    k.in().feedPointer({100.0f, 200.0f});
    k.frames(1);
    EXPECT_FALSE(k.cursor.steering());
    EXPECT_FALSE(k.globals->demonstration_mode);
    EXPECT_EQ(k.in().pointerPosition(), Vec2(100.0f, 200.0f));
    k.frames(1);
    EXPECT_TRUE(k.engine.screen().systemPointerVisible());
    // The pause window (or any window on top): the keys are the window's, not the cursor's.
    k.globals->pause = true;
    k.hold(Key::Left, true);
    k.hold(Key::Press, true);
    k.frames(10);
    EXPECT_FALSE(k.cursor.steering());
    EXPECT_EQ(k.in().pointerPosition(), Vec2(100.0f, 200.0f));
    EXPECT_FALSE(k.in().pointerHeld());
    // Back in play, a press held when the window closed is no swipe; a new one is.
    k.globals->pause = false;
    k.hold(Key::Left, false);
    k.hold(Key::Press, false);
    k.frames(2);
    EXPECT_FALSE(k.in().pointerHeld());
}

// A controller's stick: its slant is the cursor's, a little push a slow one.
TEST(KeyboardCursor, TheStickSteersWithItsSlant) {
    KeyboardPlay k;
    k.stillField();
    k.in().feedStick({0.5f, -0.5f});
    k.frames(20);
    const Vec2 moved = k.in().pointerPosition() - Vec2(0.5f * float(k.engine.screen().width()),
                                                       0.5f * float(k.engine.screen().height()));
    EXPECT_GT(moved.x, 0.0f);
    EXPECT_NEAR(moved.x, -moved.y, 1.0f) << "down and to the right alike";
    k.in().feedStick({0.0f, 0.0f});
    const Vec2 still = k.in().pointerPosition();
    k.frames(10);
    EXPECT_EQ(k.in().pointerPosition(), still);
}

// Stage 1 from its first gem to stage 2's message, with the arrow keys and Space
// only: the longest chain each time, a lone gem tapped when none joins.
TEST(KeyboardCursor, StageOneIsPlayedThroughToStageTwosMessageWithKeysAlone) {
    KeyboardPlay k;
    test::startStageOne(*k.main, *k.globals, [&](int n) { k.frames(n); });
    test::KeyedPlayer player = k.player();
    EXPECT_TRUE(player.playUntilMessageOf(2)) << "after " << player.chains << " chains";
    EXPECT_GT(k.globals->current_score, 0);
}

}  // namespace
