// The container and the view on the real scene: whatever shape the screen takes,
// before or during a stage, every gem can be seen and reached and the stage can
// be cleared; a landscape screen plays a portrait field in its middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplayer.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"
#include "tests/live_gems.h"
#include "platform/physics2d.h"

using namespace plk;

namespace {

EngineConfig screenOf(int w, int h, std::uint64_t seed = 5) {
    EngineConfig c = test::withGameAssets();
    c.screenWidth = w;
    c.screenHeight = h;
    c.seed = seed;
    return c;
}

struct Field {
    Engine engine;
    HeadlessRunner run{engine};
    Main* main = nullptr;
    explicit Field(int w, int h, std::uint64_t seed = 5) : engine(screenOf(w, h, seed)) {
        // The game's own draws too: the same game every run.
        GameConfig game;
        game.seed = seed;
        setGameConfig(engine, std::move(game));
        main = buildGameScene(engine, {}).main;
        run.frames(1);
    }
    float x(const char* name) { return engine.find(name)->position().x; }
    float y(const char* name) { return engine.find(name)->position().y; }
    // Where a world point shows, in [0, 1] across and up the screen.
    Vec3 onScreen(Vec3 world) { return engine.mainCamera()->worldToViewportPoint(world); }
    void resize(int w, int h) { engine.screen().resize(w, h); }
    // The live gems that lie outside the picture (beside it or below it: above it
    // they are still falling in).
    int gemsOutOfView() {
        int out = 0;
        for (const auto& g : main->live_gems) {
            if (!g) continue;
            const Vec3 v = onScreen(g->gameObject().position());
            if (v.x < 0.0f || v.x > 1.0f || v.y < 0.0f) ++out;
        }
        return out;
    }
    // The container's inner faces and floor, and the top of the screen above the
    // floor, are all in the picture.
    void expectContainerInView(const std::string& what) {
        const float floorY = y("gem container bottom") + 0.3f;
        const Vec3 l = onScreen({x("gem container left"), floorY, 0.0f});
        const Vec3 r = onScreen({x("gem container right"), floorY, 0.0f});
        EXPECT_GE(l.x, -1e-3f) << what;
        EXPECT_LE(r.x, 1.0f + 1e-3f) << what;
        EXPECT_GE(l.y, -1e-3f) << what << ": the floor is below the picture";
        EXPECT_LT(l.y, 0.05f) << what << ": the floor stands on the picture's bottom edge";
    }
};

// Plays a quick game through the pointer until its stage ends, at most `frames`
// frames; `midway` runs once, when the field is full.
bool clearQuickGame(Field& f, int frames, const std::function<void()>& midway = {}) {
    Autoplayer player(f.engine, AutoplayOptions{1, true});
    bool done = false;
    for (int i = 0; i < frames && !player.finished(); ++i) {
        if (!done && midway && f.main->live_gems.size() >= 55) {
            done = true;
            midway();
        }
        player.beforeFrame();
        f.run.frames(1);
    }
    return player.finished();
}

}  // namespace

// Every accepted shape, from the smallest window to the tallest and widest: the
// spawn points stand inside the walls, far enough for a gem to fall in, and the
// container is wholly in view.
TEST(FieldFit, SpawnPointsLieInsideTheWallsAtEveryAcceptedShape) {
    for (auto [w, h] : {std::pair{320, 480}, std::pair{320, 8192}, std::pair{540, 960}, std::pair{1080, 2400},
                        std::pair{3840, 2160}, std::pair{8192, 480}}) {
        const std::string shape = std::to_string(w) + "x" + std::to_string(h);
        Field f(w, h);
        const float left = f.x("gem container left"), right = f.x("gem container right");
        ASSERT_LT(left + 2.0f, right) << shape << ": a container too narrow for gems";
        std::vector<ObjectRef> points = f.main->spawn_points;
        points.insert(points.end(), f.main->level_1_spawnpoints.begin(), f.main->level_1_spawnpoints.end());
        ASSERT_FALSE(points.empty());
        for (const auto& p : points) {
            EXPECT_GT(p->position().x, left + 0.5f) << shape;
            EXPECT_LT(p->position().x, right - 0.5f) << shape;
        }
        f.expectContainerInView(shape);
    }
}

// Wider than 3:4 the field keeps that shape in the middle of the screen.
TEST(FieldFit, ALandscapeScreenPlaysAPortraitFieldInItsMiddle) {
    Field wide(3840, 2160), tall(540, 960);
    const float wideWidth = wide.x("gem container right") - wide.x("gem container left") + 0.2f;
    const float floorToTop = 2.0f * 11.0f * std::tan(glm::radians(30.0f));
    EXPECT_NEAR(wideWidth / floorToTop, 0.75f, 1e-3f);
    EXPECT_NEAR(wide.x("gem container left") + wide.x("gem container right"), 0.0f, 1e-4f) << "centred";
    // Its walls show where a 3:4 field's edges are on the screen.
    const Vec3 l = wide.onScreen({wide.x("gem container left") - 0.1f, 0.0f, 0.0f});
    EXPECT_NEAR(l.x, 0.5f - 0.5f * 0.75f * 2160.0f / 3840.0f, 1e-3f);
    // And the portrait screen's field is the screen, as before.
    const Vec3 tl = tall.onScreen({tall.x("gem container left") - 0.1f, 0.0f, 0.0f});
    EXPECT_NEAR(tl.x, 0.0f, 1e-3f);
}

// Narrowing a 1280x960 quick game to 500x900 once left half its gems outside the
// view, and the stage could never be cleared.
TEST(FieldFit, NarrowedInTheMiddleOfAStageEveryGemStaysInViewAndTheStageIsCleared) {
    Field f(1280, 960);
    const float leftBefore = f.x("gem container left");
    int outAfterResize = -1;
    ASSERT_TRUE(clearQuickGame(f, 40000, [&] {
        f.resize(500, 900);
        f.run.frames(1);
        outAfterResize = f.gemsOutOfView();
        EXPECT_EQ(f.x("gem container left"), leftBefore) << "the walls stay while gems lie between them";
        f.expectContainerInView("narrowed");
    }));
    EXPECT_EQ(outAfterResize, 0);
    // With the field empty (the last shards gone) the walls fit the new shape, and
    // the view is the scene's again.
    f.run.frames(400);
    EXPECT_GT(f.x("gem container left"), leftBefore);
    EXPECT_NEAR(f.engine.mainCamera()->gameObject().position().z, -11.0f, 1e-4f);
}

TEST(FieldFit, WidenedInTheMiddleOfAStageThePileStaysInViewAndTheNextStageTakesTheWidth) {
    Field f(500, 900);
    const float leftBefore = f.x("gem container left");
    ASSERT_TRUE(clearQuickGame(f, 40000, [&] {
        f.resize(1280, 960);
        f.run.frames(1);
        EXPECT_EQ(f.gemsOutOfView(), 0);
        f.expectContainerInView("widened");
    }));
    f.run.frames(400);
    EXPECT_LT(f.x("gem container left"), leftBefore) << "the next stage plays in the wider field";
}

// Every shape a window can be dragged to, one after the other during one stage.
TEST(FieldFit, ResizedAgainAndAgainDuringAStageTheContainerNeverLeavesTheView) {
    Field f(540, 960);
    const std::pair<int, int> shapes[] = {{320, 480}, {8192, 480}, {320, 8192}, {1920, 1080}, {540, 960}};
    ASSERT_TRUE(clearQuickGame(f, 40000, [&] {
        for (auto [w, h] : shapes) {
            f.resize(w, h);
            f.run.frames(5);
            const std::string shape = std::to_string(w) + "x" + std::to_string(h);
            EXPECT_EQ(f.gemsOutOfView(), 0) << shape;
            f.expectContainerInView(shape);
        }
        // Back at the shape it was fitted to, the view is the scene's own.
        EXPECT_NEAR(f.engine.mainCamera()->gameObject().position().z, -11.0f, 1e-5f);
    }));
}

// At --size 200x960 gems once fell outside the walls and a stage never ended: at
// the smallest window, narrower than the narrowest field (the view moves back)
// and at the widest, a quick game is cleared.
TEST(FieldFit, AQuickGameIsClearedAtTheSmallestTheNarrowestAndTheWidestShapes) {
    for (auto [w, h] : {std::pair{320, 480}, std::pair{400, 1200}, std::pair{8192, 480}}) {
        const std::string shape = std::to_string(w) + "x" + std::to_string(h);
        Field f(w, h);
        EXPECT_TRUE(clearQuickGame(f, 40000)) << shape;
        EXPECT_EQ(f.gemsOutOfView(), 0) << shape;
    }
}

// Far taller than wide, the view would move back past the reach of a gem's
// pointer ray (100 units); it widens its angle instead, and a press on a gem in
// a corner of the floor, the furthest from the view, still starts a chain.
TEST(FieldFit, OnTheTallestShapesAGemInTheFloorsCornerIsStillWithinThePointersReach) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{320, 5000}, std::pair{320, 8192}}) {
        const std::string shape = std::to_string(w) + "x" + std::to_string(h);
        Field f(w, h);
        auto* g = findGlobalObjects(f.engine);
        g->pause = false;
        g->main_menu = false;
        g->current_stage = 5;
        f.main->main_menu_window->setActive(false);
        f.main->spawn = false;
        f.engine.physics2d().setGravity({0.0f, 0.0f});
        const float floorY = f.y("gem container bottom") + 0.3f;
        Gem* gem = test::putLiveGem(f.engine, *f.main, "green",
                                    Vec3(f.x("gem container left") + 0.6f, floorY + 0.5f, 0.0f), "green 1");
        f.run.frames(2);  // a gem in play: the view follows the field as it is
        const Vec3 camera = f.engine.mainCamera()->gameObject().position();
        for (const char* wall : {"gem container left", "gem container right"})
            EXPECT_LT(glm::length(Vec3(f.x(wall), floorY, 0.0f) - camera), 95.0f) << shape << " " << wall;
        f.expectContainerInView(shape);
        f.run.press(Vec2(f.engine.mainCamera()->worldToScreenPoint(gem->gameObject().position())));
        f.run.frames(2);
        EXPECT_EQ(f.main->current_chain.size(), 1u) << "the press did not reach the gem at " << shape;
        f.run.release();
        f.run.frames(2);
    }
}
