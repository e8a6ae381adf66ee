// The shatter's piece system on its own: the knock between pieces of different
// bursts, and the grid that finds the touching pairs, against a search of all pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/pieces.h"

using namespace plk;

namespace {

// A small right triangle about the object's origin (radius about 0.047).
const Vec3 kCorners[3] = {{-0.04f, -0.02f, 0.0f}, {0.04f, -0.02f, 0.0f}, {0.0f, 0.04f, 0.0f}};
const Vec3 kNormals[3] = {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}};
const Vec2 kUv[3] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};

struct PiecesTest : ::testing::Test {
    Engine engine;
    Pieces& pieces = engine.physics3d().pieces();

    GameObject* piece(std::uint32_t burst, Vec3 at, Vec3 velocity) {
        GameObject* o = engine.createObject("Triangle 0");
        o->setPosition(at);
        pieces.add(burst, *o, 0, kCorners, kNormals, kUv, velocity);
        return o;
    }
    Vec3 velocityOf(const GameObject* o) const { return pieces.find(*o)->velocity; }
};

// Two pieces closing in head on: the parts of their velocities along the line
// between them change places; what is across that line stays.
TEST_F(PiecesTest, PiecesOfTwoBurstsKnockLikeEqualMasses) {
    struct Case {
        const char* what;
        Vec3 b;              // where the second piece is; the first is at the origin
        Vec3 va, vb;
        bool sameBurst;
        Vec3 wantA, wantB;
    };
    const std::vector<Case> cases = {
        {"head on", {0.05f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, false, {-1.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}},
        {"one at rest", {0.05f, 0.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, {0.0f, 2.0f, 0.0f}, {2.0f, 0.0f, 0.0f}},
        {"parting already", {0.05f, 0.0f, 0.0f}, {-3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false, {-3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"of one burst", {0.05f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, true, {3.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {"not touching", {0.2f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, false, {3.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {"across cells", {0.0f, 0.06f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, false, {0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        Pieces& p = e.physics3d().pieces();
        const auto b1 = p.beginBurst({std::make_shared<Material>()});
        const auto b2 = c.sameBurst ? b1 : p.beginBurst({std::make_shared<Material>()});
        GameObject* a = e.createObject("Triangle 0");
        GameObject* b = e.createObject("Triangle 1");
        // Slightly off the cells' lines, so "across cells" really straddles one.
        const Vec3 base(0.013f, 0.085f, 0.0f);
        a->setPosition(base);
        b->setPosition(base + c.b);
        p.add(b1, *a, 0, kCorners, kNormals, kUv, c.va);
        p.add(b2, *b, 0, kCorners, kNormals, kUv, c.vb);
        p.step(0.001f);
        EXPECT_NEAR(glm::distance(p.find(*a)->velocity, c.wantA), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(p.find(*b)->velocity, c.wantB), 0.0f, 1e-5f);
        // Each moved on by its velocity after the knock, and its object with it.
        EXPECT_NEAR(glm::distance(a->position(), base + 0.001f * c.wantA), 0.0f, 1e-6f);
    }
}

// Pieces of many bursts strewn about: the search finds exactly the pairs a search
// of every pair finds. A field with a heap in one spot and a few pieces far off;
// a strip far wider than the grid's window, where the cells past its edges are
// pressed together; bursts mixed in one diagonal streak; and bursts added one
// after another as the shatter adds them, each flying out along its own diagonal,
// where the bursts' boxes leave most pieces out.
TEST_F(PiecesTest, TheGridFindsEveryTouchingPairOfDifferentBursts) {
    struct Layout {
        const char* what;
        int pieces;
        Vec3 (*place)(std::mt19937&, int, int);  // piece, its burst
        int atLeast;        // touching pairs, so the case tests something
        float scale = 0.0f;  // of every piece; 0: many sizes
        bool inOrder = false;  // each burst's pieces added together, else the bursts take turns
    };
    const std::vector<Layout> layouts = {
        {"field, heap and far off", 1500,
         [](std::mt19937& rng, int i, int) {
             if (i % 10 == 0) return Vec3(0.5f, 0.5f, 0.0f);          // a heap in one spot
             if (i % 97 == 0) return Vec3(4000.0f, -9000.0f, 0.0f);  // far off the field
             std::uniform_real_distribution<float> x(-3.0f, 3.0f), y(-5.0f, 5.0f), z(-0.3f, 0.3f);
             return Vec3(x(rng), y(rng), z(rng));
         },
         1000},
        {"strip wider than the grid", 2000,  // a row of pieces with pairs over every cell's edge
         [](std::mt19937& rng, int i, int) {
             std::uniform_real_distribution<float> y(-0.02f, 0.02f);
             return Vec3(-150.0f + 0.15f * float(i), y(rng), 0.0f);
         },
         1990, 2.0f},
        {"diagonal streak", 800,
         [](std::mt19937& rng, int, int) {
             std::uniform_real_distribution<float> t(-20.0f, 20.0f), off(-0.4f, 0.4f);
             const float d = t(rng);
             return Vec3(d + off(rng), d + off(rng), 0.0f);
         },
         200},
        {"bursts in order, each on its diagonal", 1200,
         [](std::mt19937& rng, int, int b) {
             std::uniform_real_distribution<float> t(-8.0f, 8.0f), off(-0.45f, 0.45f);
             const Vec3 gem(0.93f * float(b % 4), 0.93f * float(b / 4), 0.0f);  // a pile of gems
             const float d = t(rng);
             return gem + Vec3(d + off(rng), d + off(rng), 0.0f);
         },
         200, 0.0f, true},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        Engine e;
        Pieces& p = e.physics3d().pieces();
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> size(0.3f, 2.5f);
        std::vector<std::uint32_t> bursts;
        for (int b = 0; b < 12; ++b) bursts.push_back(p.beginBurst({std::make_shared<Material>()}));
        for (int i = 0; i < l.pieces; ++i) {
            GameObject* o = e.createObject("Triangle " + std::to_string(i));
            const int b = l.inOrder ? i * int(bursts.size()) / l.pieces : i % int(bursts.size());
            o->setPosition(l.place(rng, i, b));
            o->setLocalScale(Vec3(l.scale > 0.0f ? l.scale : size(rng)));
            p.add(bursts[std::size_t(b)], *o, 0, kCorners, kNormals, kUv, Vec3(0.0f));
        }
        int expected = 0;
        for (std::size_t i = 0; i < p.size(); ++i)
            for (std::size_t j = i + 1; j < p.size(); ++j) {
                const auto a = p.view(i), b = p.view(j);
                if (a.burst == b.burst) continue;
                const float reach = a.radius + b.radius;
                if (glm::distance(a.sphereCenter, b.sphereCenter) < reach) ++expected;
            }
        ASSERT_GT(expected, l.atLeast);
        p.step(0.02f);  // at rest, nothing moves: the count is of the same pairs
        EXPECT_EQ(p.contacts(), expected);
    }
}

// Pieces leave with their objects; the rest stay together by burst, and a burst
// with no pieces left lets its materials go.
TEST_F(PiecesTest, PiecesGoWithTheirObjects) {
    auto mat = std::make_shared<Material>();
    mat->name = "kept";
    std::weak_ptr<Material> watch = mat;
    const auto b1 = pieces.beginBurst({mat});
    mat.reset();
    const auto b2 = pieces.beginBurst({std::make_shared<Material>()});
    std::vector<GameObject*> first, second;
    for (int i = 0; i < 4; ++i) first.push_back(piece(b1, Vec3(float(i), 0.0f, 0.0f), Vec3(0.0f)));
    for (int i = 0; i < 3; ++i) second.push_back(piece(b2, Vec3(float(i), 5.0f, 0.0f), Vec3(0.0f)));
    engine.destroy(first[1]);
    engine.destroy(second[0]);
    engine.frame(0.02);
    pieces.sweep();  // objects go after the frame's step; drawing sweeps, as does the next step
    EXPECT_EQ(pieces.size(), 5u);
    int runs = 0;
    pieces.forEachBurst([&](std::size_t a, std::size_t b) {
        ++runs;
        for (std::size_t i = a; i < b; ++i) EXPECT_EQ(pieces.view(i).burst, runs == 1 ? b1 : b2);
        EXPECT_EQ(b - a, runs == 1 ? 3u : 2u);
    });
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(watch.expired());
    // first[1] went in the frame above: its pointer is dangling now.
    for (std::size_t i = 0; i < first.size(); ++i)
        if (i != 1) engine.destroy(first[i]);
    engine.frame(0.02);
    pieces.sweep();
    EXPECT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(watch.expired()) << "a spent burst keeps no material alive";
}

}  // namespace
