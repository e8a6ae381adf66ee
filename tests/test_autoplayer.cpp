// The autoplayer on the real scene with real Box2D: it swipes the longest chain
// through the pointer, so the game scores it as a player's, and taps a lone gem.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/autoplayer.h"
#include "app/widget_target.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "platform/toolkit/button.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"
#include "tests/live_gems.h"

using namespace plk;

namespace {

// A stage in play with nothing spawning and no gravity, so the gems stay where
// the test puts them, and the menu out of the way.
struct AutoplayerTest : ::testing::Test {
    Engine engine{test::withGameAssets()};
    HeadlessRunner run{engine};
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;
    int made = 0;

    void SetUp() override {
        main = buildGameScene(engine, {}).main;
        run.frames(1);
        globals = findOrCreateGlobalObjects(engine);
        test::stillField(engine, *main, 5);
    }
    Gem* put(const std::string& colour, Vec2 at) {
        return test::putLiveGem(engine, *main, colour, Vec3(at, 0.0f), colour + " " + std::to_string(++made));
    }
    // Plays until `done` holds, at most `frames` frames.
    bool playUntil(Autoplayer& player, const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            player.beforeFrame();
            run.frames(1);
        }
        return done();
    }
    static bool gone(const Gem* g) { return !g || g->disappear; }
};

}  // namespace

TEST_F(AutoplayerTest, SwipesTheLongestChainThenTapsTheLoneGem) {
    // Four reds in an L (each within reach of the one before), two greens, a blue apart.
    std::vector<Gem*> reds = {put("red", {-1.0f, -3.0f}), put("red", {-0.1f, -3.0f}), put("red", {0.8f, -3.0f}),
                              put("red", {0.8f, -2.1f})};
    std::vector<Gem*> greens = {put("green", {-2.5f, -1.0f}), put("green", {-2.5f, -0.1f})};
    Gem* blue = put("blue", {2.5f, 1.0f});
    run.frames(2);
    Autoplayer player(engine, AutoplayOptions{});
    const int before = globals->current_score;

    ASSERT_TRUE(playUntil(player, [&] { return std::all_of(reds.begin(), reds.end(), gone); }, 120));
    // Scored as one chain of four by the game itself: 100 + 200 + 300 + 400.
    EXPECT_GE(globals->current_score - before, 1000);
    EXPECT_FALSE(gone(greens[0]) || gone(greens[1]) || gone(blue)) << "one chain at a time, the longest first";

    ASSERT_TRUE(playUntil(player, [&] { return gone(greens[0]) && gone(greens[1]); }, 240));
    ASSERT_TRUE(playUntil(player, [&] { return gone(blue); }, 240)) << "a lone gem is tapped";
    const auto chains = player.report().chainsByLength;
    EXPECT_EQ(chains, (std::map<int, int>{{1, 1}, {2, 1}, {4, 1}}));
}

TEST_F(AutoplayerTest, AGemThatJoinedASwipeOnceOnlyStartsAChain) {
    // The middle red has joined a swipe in its life: the only chain takes it first.
    Gem* left = put("red", {-0.9f, -3.0f});
    Gem* middle = put("red", {0.0f, -3.0f});
    Gem* right = put("red", {0.9f, -3.0f});
    run.frames(2);
    middle->select_sound_allowed = false;
    Autoplayer player(engine, AutoplayOptions{});
    ASSERT_TRUE(playUntil(player, [&] { return gone(left) && gone(middle) && gone(right); }, 120));
    EXPECT_EQ(player.report().chainsByLength, (std::map<int, int>{{3, 1}}));
}

TEST_F(AutoplayerTest, CountsTheChainTheGameTookNotTheOnePlanned) {
    // Three reds in a row; once the swipe is planned the last one is knocked away.
    Gem* left = put("red", {-0.9f, -3.0f});
    Gem* middle = put("red", {0.0f, -3.0f});
    Gem* right = put("red", {0.9f, -3.0f});
    run.frames(2);
    Autoplayer player(engine, AutoplayOptions{});
    player.beforeFrame();
    run.frames(1);
    right->gameObject().setPosition({2.9f, 1.0f, 0.0f});
    ASSERT_TRUE(playUntil(player, [&] { return gone(left) && gone(middle); }, 120));
    EXPECT_FALSE(gone(right));
    const AutoplayReport r = player.report();
    EXPECT_EQ(r.chainsByLength, (std::map<int, int>{{2, 1}}));
    EXPECT_EQ(r.shortSwipes, 1);
    EXPECT_NE(r.json().find("\"short_swipes\":1"), std::string::npos);
}

// The kept lookup of controls by name answers as a search of the scene would,
// through every change that can touch the answer, and searches again only then.
TEST_F(AutoplayerTest, KeptControlLookupsFollowTheScene) {
    GameObject* root = engine.find("UI Root");
    ASSERT_NE(root, nullptr);
    auto make = [&](const char* name) {
        GameObject* o = engine.createObject(name, root);
        o->addComponent<ui::Button>()->setDimensions(50, 50);
        return o;
    };
    ControlLookup lookup(engine);
    const std::string name = "button test control";
    auto same = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(lookup.visible(name), visibleWidget(engine, name));
    };
    same("no control yet");
    GameObject* first = make("button test control");
    run.frames(1);
    ASSERT_NE(visibleWidget(engine, name), nullptr);
    same("made");
    const int searches = lookup.searches();
    for (int i = 0; i < 5; ++i) {
        // Gems and pieces come and go without a search.
        engine.createObject("Triangle 0");
        same("frame");
        run.frames(1);
    }
    EXPECT_LE(lookup.searches(), searches + 1) << "nothing that names a control changed";
    first->setActive(false);
    same("hidden");
    first->setActive(true);
    same("shown again");
    engine.destroy(first);
    run.frames(1);
    same("destroyed");
    GameObject* rebuilt = make("button test control");
    run.frames(1);
    same("rebuilt");
    EXPECT_EQ(lookup.visible(name), widgetOf(*rebuilt));
    rebuilt->setName("button other");
    same("renamed away");
    GameObject* plain = engine.createObject("button other", root);
    plain->addComponent<ui::Button>()->setDimensions(50, 50);
    run.frames(1);
    plain->setName("button test control");
    same("another renamed to it");
    EXPECT_EQ(lookup.visible(name), widgetOf(*plain));
    GameObject* parent = engine.createObject("holder");
    plain->setParent(parent);
    same("moved out of the interface");
}
