// Whether a swipe joins two gems as they are drawn: on the real scene at 540 x 960,
// two gems of a colour are laid side by side with a drawn gap between them, and a
// swipe from one to the other through the pointer either takes both or only the first.
// Only what every pile must give is asked: round cuts and facing narrow sides join
// when they look touching, and nothing joins across a gap a player sees (tips apart).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/mesh.h"
#include "platform/physics2d.h"
#include "scene/game_scene.h"
#include "scene/gem_meshes.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"
#include "tests/live_gems.h"

using namespace plk;

namespace {

// A pixel of the 540 x 960 picture on the field's plane, in world units.
constexpr float kOnePixel = 12.70f / 960.0f;

EngineConfig portrait() {
    EngineConfig c = test::withGameAssets();
    c.screenWidth = 540;
    c.screenHeight = 960;
    return c;
}

// How far the cut reaches from its middle towards `direction` (degrees, in the
// field), turned by `turn` degrees: its outline's support there.
float support(const Mesh& mesh, float turn, float direction) {
    const float a = glm::radians(direction - turn);
    const Vec2 u(std::cos(a), std::sin(a));
    float far = -INFINITY;
    for (Vec3 p : mesh.positions) far = std::max(far, glm::dot(Vec2(p), u));
    return far;
}

struct Layout {
    const char* colour;
    float turnA, turnB;  // degrees
    float direction;     // degrees: where the second lies from the first
    float gapPixels;     // between the drawn outlines
    bool joins;
};

std::string describe(const Layout& l) {
    return std::string(l.colour) + " turned " + std::to_string(int(l.turnA)) + " and " + std::to_string(int(l.turnB)) +
           ", the second at " + std::to_string(int(l.direction)) + " deg, " + std::to_string(l.gapPixels) + " px apart";
}

// The game's scene at 540 x 960 in a still stage.
struct Touching : ::testing::Test {
    Engine engine{portrait()};
    HeadlessRunner run{engine};
    Main* main = nullptr;

    void SetUp() override {
        main = test::stillStage(engine, run);
    }

    Vec2 screen(const Gem* g) { return Vec2(engine.mainCamera()->worldToScreenPoint(g->gameObject().position())); }

    // Lays the pair out, swipes from the first to the second and says how many the
    // chain took; then lets go, and the pair goes through the game's release.
    size_t swipeAcross(const Layout& l, int n) {
        const Mesh mesh = buildGemMesh(l.colour);
        const float apart =
            support(mesh, l.turnA, l.direction) + support(mesh, l.turnB, l.direction + 180.0f) + l.gapPixels * kOnePixel;
        const float a = glm::radians(l.direction);
        const Vec2 from(-0.5f * apart * std::cos(a), -1.0f - 0.5f * apart * std::sin(a));
        const Vec2 to = from + apart * Vec2(std::cos(a), std::sin(a));
        const std::string tag = std::to_string(n);
        Gem* first = test::putLiveGem(engine, *main, l.colour, Vec3(from, 0.0f), "first " + tag);
        Gem* second = test::putLiveGem(engine, *main, l.colour, Vec3(to, 0.0f), "second " + tag);
        first->gameObject().setRotation(rotationZ(l.turnA));
        second->gameObject().setRotation(rotationZ(l.turnB));
        run.frames(1);
        run.press(screen(first));
        run.frames(2);
        run.pointer(screen(second));
        run.frames(3);
        const size_t took = main->current_chain.size();
        // Still where they were laid: the swipe, not a drift, decided.
        EXPECT_LT(glm::distance(Vec2(second->gameObject().position()), to), kOnePixel) << describe(l);
        run.release();
        run.frames(2);
        // What the release left (the second, when it was not taken) goes too; the next
        // pair is laid once the shards and the gone gems themselves have left (5 s).
        if (took < 2) second->gameObject().setActive(false);
        std::erase_if(main->live_gems, [&](const Ref<Gem>& g) { return g.get() == second; });
        run.frames(330);
        return took;
    }
};

TEST_F(Touching, GemsThatLookTouchingJoinAndGemsThatLookApartDoNot) {
    const Layout layouts[] = {
        // The round cut, any way round.
        {"blue", 0.0f, 0.0f, 0.0f, 1.5f, true},
        {"blue", 11.25f, 0.0f, 30.0f, 1.5f, true},
        {"blue", 0.0f, 0.0f, 0.0f, 12.5f, false},
        // The hexagon: flat to flat and corner to corner, touching; flat to flat, apart.
        {"orange", 0.0f, 0.0f, 0.0f, 1.5f, true},
        {"orange", 0.0f, 0.0f, 90.0f, 1.5f, true},
        {"orange", 0.0f, 0.0f, 0.0f, 12.5f, false},
        // The long and pointed cuts, their narrowest sides facing and touching.
        {"green", 0.0f, 0.0f, 90.0f, 1.5f, true},
        {"purple", 0.0f, 0.0f, 0.0f, 1.5f, true},
        {"pink", 45.0f, 45.0f, 0.0f, 1.5f, true},
        {"yellow", 180.0f, 0.0f, 90.0f, 1.5f, true},
        {"red", 0.0f, 180.0f, 225.0f, 1.5f, true},
        // Their tips apart by a gap a player sees.
        {"green", 0.0f, 0.0f, 0.0f, 12.5f, false},
        {"purple", 0.0f, 0.0f, 90.0f, 12.5f, false},
        {"pink", 0.0f, 0.0f, 0.0f, 12.5f, false},
        {"yellow", 0.0f, 180.0f, 90.0f, 12.5f, false},
        {"red", 0.0f, 180.0f, 270.0f, 12.5f, false},
    };
    int n = 0;
    for (const Layout& l : layouts) EXPECT_EQ(swipeAcross(l, ++n), l.joins ? 2u : 1u) << describe(l);
}

}  // namespace
