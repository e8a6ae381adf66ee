#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "platform/engine.h"
#include "scene/gem_meshes.h"

namespace plk {
namespace {

// Positions quantised, so that the corners of neighbouring facets (which have
// vertices of their own) compare equal.
using Key = std::tuple<int, int, int>;
Key key(Vec3 p) { return {int(std::lround(p.x * 1e4f)), int(std::lround(p.y * 1e4f)), int(std::lround(p.z * 1e4f))}; }

class GemCut : public ::testing::TestWithParam<std::string_view> {};

TEST_P(GemCut, HasCrownAndPavilionWithFullVertexData) {
    Mesh m = buildGemMesh(GetParam());
    ASSERT_GE(m.subMeshCount(), 2);
    for (auto& s : m.submeshes) {
        EXPECT_FALSE(s.empty());
        EXPECT_EQ(s.size() % 3, 0u);
        for (auto i : s) ASSERT_LT(i, m.positions.size());
    }
    EXPECT_EQ(m.normals.size(), m.positions.size());
    EXPECT_EQ(m.uv.size(), m.positions.size());
    for (Vec2 uv : m.uv) {
        EXPECT_GE(uv.x, 0.0f);
        EXPECT_LE(uv.x, 1.0f);
        EXPECT_GE(uv.y, 0.0f);
        EXPECT_LE(uv.y, 1.0f);
    }
}

// Facets wind counter-clockwise around their normal, the normal is the facet's
// own, and the crown faces the camera (-z) while the pavilion faces away.
TEST_P(GemCut, FacetsAreFlatAndFaceOutwards) {
    Mesh m = buildGemMesh(GetParam());
    for (int s = 0; s < m.subMeshCount(); ++s) {
        auto& idx = m.submeshes[s];
        for (size_t t = 0; t < idx.size(); t += 3) {
            Vec3 a = m.positions[idx[t]], b = m.positions[idx[t + 1]], c = m.positions[idx[t + 2]];
            Vec3 g = glm::normalize(glm::cross(b - a, c - a));
            for (int j = 0; j < 3; ++j) {
                Vec3 n = m.normals[idx[t + j]];
                EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
                EXPECT_GT(glm::dot(n, g), 0.999f) << "sub-mesh " << s << " triangle " << t / 3;
            }
            if (s == 0) {
                EXPECT_LT(g.z, 0.0f) << "crown triangle " << t / 3 << " looks away from the camera";
            } else {
                EXPECT_GT(g.z, 0.0f) << "pavilion triangle " << t / 3 << " looks towards the camera";
            }
        }
    }
}

// A closed stone: every edge is shared by exactly two facets that run along it in
// opposite directions. A flipped or missing facet breaks this.
TEST_P(GemCut, IsClosedWithConsistentWinding) {
    Mesh m = buildGemMesh(GetParam());
    std::map<std::pair<Key, Key>, int> directed;
    for (auto& idx : m.submeshes)
        for (size_t t = 0; t < idx.size(); t += 3)
            for (int j = 0; j < 3; ++j) {
                Key a = key(m.positions[idx[t + j]]), b = key(m.positions[idx[t + (j + 1) % 3]]);
                ++directed[{a, b}];
            }
    for (auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << "an edge is walked twice the same way";
        auto back = directed.find({edge.second, edge.first});
        EXPECT_TRUE(back != directed.end() && back->second == 1) << "an edge without its twin";
    }
}

// The cut's size in the world is its reach from the origin, and the origin is the
// middle of the smallest circle around it: moved any way, some corner gets farther.
TEST_P(GemCut, ReachesItsSizeFromTheMiddleOfItsSmallestCircle) {
    Mesh m = buildGemMesh(GetParam());
    const float reach = gemReach(GetParam());
    EXPECT_NEAR(meshReach(m), reach, 1e-5f);
    EXPECT_GT(reach, 0.45f);
    EXPECT_LT(reach, 0.65f);
    for (int k = 0; k < 8; ++k) {
        const float a = 0.785398f * float(k);
        const Vec2 moved = 0.01f * Vec2(std::cos(a), std::sin(a));
        float far = 0.0f;
        for (Vec3 p : m.positions) far = std::max(far, glm::length(Vec2(p) - moved));
        EXPECT_GT(far, reach) << "a smaller circle is centred " << moved.x << ", " << moved.y << " off";
    }
    for (Vec3 p : m.positions) EXPECT_LT(std::abs(p.z), reach) << "deeper than wide";
}

// Two round gems that look touching (2 px apart at 540 x 960, tip to tip) are still
// within the join rule's 1.0 of each other.
TEST(GemMeshes, RoundCutsThatLookTouchingAreWithinReachOfEachOther) {
    const float twoPixels = 2.0f * 12.70f / 960.0f;
    for (auto word : {"blue", "orange"}) EXPECT_LT(2.0f * gemReach(word) + twoPixels, 1.0f) << word;
}

float polygonArea(const std::vector<Vec2>& p) {
    float a = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 u = p[i], v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5f * a;
}

// How far `q` lies outside the convex counter-clockwise polygon (0 inside or on it).
float outside(const std::vector<Vec2>& poly, Vec2 q) {
    float worst = 0.0f;
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], e = poly[(i + 1) % poly.size()] - a;
        float side = (e.x * (q.y - a.y) - e.y * (q.x - a.x)) / glm::length(e);
        worst = std::max(worst, -side);
    }
    return worst;
}

// Every turn goes left: convex and counter-clockwise.
void expectConvexCounterClockwise(const std::vector<Vec2>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f) << "corner " << (i + 1) % p.size();
    }
}

// The 2D collider's outline: what Box2D takes, around the whole cut, and close to it.
TEST_P(GemCut, OutlineHullEnclosesTheCutClosely) {
    Mesh m = buildGemMesh(GetParam());
    std::vector<Vec2> hull = outlineHull(m);
    ASSERT_GE(hull.size(), 3u);
    ASSERT_LE(hull.size(), 8u);
    expectConvexCounterClockwise(hull);
    for (Vec3 p : m.positions) EXPECT_LE(outside(hull, Vec2(p)), 1e-5f) << "a corner of the cut sticks out";
    // Against the exact hull of the outline: little more area, and no corner far out.
    std::vector<Vec2> exact = outlineHull(m, 1000);
    float grown = polygonArea(hull) / polygonArea(exact);
    EXPECT_LT(grown, 1.06f);
    for (Vec2 c : hull) EXPECT_LE(outside(exact, c), 0.05f) << "a collider corner stands far off the cut";
}

// What the gem's collider takes: drawn in from outlineHull until the cut reaches
// past it by the allowance, so it strays less from the outline than the cut corners
// of outlineHull do, on either side.
TEST_P(GemCut, ColliderOutlineStraysLittleEitherWay) {
    Mesh m = buildGemMesh(GetParam());
    const float allowed = 0.0066f;  // half a pixel on the field
    const std::vector<Vec2> enclosing = outlineHull(m), exact = outlineHull(m, 1000);
    const std::vector<Vec2> collider = colliderOutline(m, allowed);
    ASSERT_EQ(collider.size(), enclosing.size());
    expectConvexCounterClockwise(collider);
    float out = 0.0f, standsOff = 0.0f, enclosingStandsOff = 0.0f;
    for (Vec3 p : m.positions) out = std::max(out, outside(collider, Vec2(p)));
    for (Vec2 c : collider) standsOff = std::max(standsOff, outside(exact, c));
    for (Vec2 c : enclosing) enclosingStandsOff = std::max(enclosingStandsOff, outside(exact, c));
    EXPECT_LE(out, allowed + 1e-5f);
    if (exact.size() <= 8) {
        // Nothing was cut off: the outline itself.
        EXPECT_EQ(collider, enclosing);
    } else {
        EXPECT_GT(out, 0.5f * allowed) << "drawn in less than it could be";
        EXPECT_LT(standsOff, enclosingStandsOff);
    }
    EXPECT_EQ(colliderOutline(m, 0.0f), enclosing);
}

INSTANTIATE_TEST_SUITE_P(Colors, GemCut, ::testing::ValuesIn(kGemColorWords),
                         [](const auto& param) { return std::string(param.param); });

// Told apart by shape alone: the outline (the corners on the girdle plane) and its
// proportions differ between every two colours.
TEST(GemMeshes, EveryColourHasItsOwnOutline) {
    std::set<std::pair<size_t, int>> outlines;
    for (auto word : kGemColorWords) {
        Mesh m = buildGemMesh(word);
        std::set<Key> girdle;
        Vec2 lo(1e9f), hi(-1e9f);
        for (Vec3 p : m.positions)
            if (std::abs(p.z) < 1e-6f) {
                girdle.insert(key(p));
                lo = glm::min(lo, Vec2(p));
                hi = glm::max(hi, Vec2(p));
            }
        int aspect = int(std::lround(10.0f * (hi.x - lo.x) / (hi.y - lo.y)));
        EXPECT_TRUE(outlines.insert({girdle.size(), aspect}).second) << word << " has the outline of another colour";
    }
}

TEST(GemMeshes, SharedMeshIsBuiltOncePerColourAndEngine) {
    Engine engine, other;
    EXPECT_EQ(sharedGemMesh(engine, "green"), sharedGemMesh(engine, "green"));
    EXPECT_NE(sharedGemMesh(engine, "green"), sharedGemMesh(engine, "red"));
    EXPECT_NE(sharedGemMesh(engine, "green"), sharedGemMesh(other, "green")) << "engines share nothing";
    EXPECT_EQ(sharedGemMesh(engine, "green")->positions.size(), buildGemMesh("green").positions.size());
}

TEST(GemMeshes, MaterialsCarryTheColourAndAGlowParameter) {
    std::set<std::tuple<int, int, int>> colours;
    for (auto word : kGemColorWords) {
        auto mats = gemMaterials(word);
        ASSERT_EQ(mats.size(), 2u);
        EXPECT_EQ(mats[0]->color, gemColor(word));
        EXPECT_EQ(mats[0]->floats.count("_GlowStrength"), 1u);
        EXPECT_EQ(mats[0]->getFloat("_GlowStrength", -1.0f), 0.0f);
        EXPECT_LT(mats[1]->color.r + mats[1]->color.g + mats[1]->color.b,
                  mats[0]->color.r + mats[0]->color.g + mats[0]->color.b);  // the pavilion is deeper
        EXPECT_NE(mats[0], mats[1]);
        Color c = gemColor(word);
        colours.insert({int(c.r * 10), int(c.g * 10), int(c.b * 10)});
    }
    EXPECT_EQ(colours.size(), kGemColorWords.size());
}

TEST(GemMeshes, OutlineHullOfSmallAndDegenerateMeshes) {
    auto hullOf = [](std::vector<Vec3> pts, size_t maxPoints = 8) {
        Mesh m;
        m.positions = std::move(pts);
        return outlineHull(m, maxPoints);
    };
    // Inner, repeated and edge points go; the corners stay in counter-clockwise order.
    std::vector<Vec2> square = hullOf({{1, 1, 0}, {-1, -1, 0.3f}, {0, 0, 0}, {1, -1, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 1, -1}});
    ASSERT_EQ(square.size(), 4u);
    expectConvexCounterClockwise(square);
    EXPECT_FLOAT_EQ(polygonArea(square), 4.0f);
    // Nothing to collide with: no polygon rather than a broken one.
    EXPECT_TRUE(hullOf({}).empty());
    EXPECT_TRUE(hullOf({{0, 0, 0}, {0, 0, 1}}).empty());
    EXPECT_TRUE(hullOf({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}).empty()) << "points on a line";
    // A fine circle cut down to any count from 8 to 3 still encloses the circle.
    std::vector<Vec3> circle;
    for (int i = 0; i < 40; ++i) {
        float a = 6.2831853f * float(i) / 40.0f;
        circle.emplace_back(std::cos(a), std::sin(a), 0.0f);
    }
    for (size_t n : {8u, 5u, 3u}) {
        std::vector<Vec2> h = hullOf(circle, n);
        ASSERT_EQ(h.size(), n);
        expectConvexCounterClockwise(h);
        for (Vec3 p : circle) EXPECT_LE(outside(h, Vec2(p)), 1e-5f) << n << " corners";
    }
}

TEST(GemMeshes, UnknownWordFallsBackToTheRoundCutInWhite) {
    Mesh m = buildGemMesh("teal");
    EXPECT_EQ(m.positions, buildGemMesh("blue").positions);
    EXPECT_EQ(gemColor("teal"), Color(1.0f));
    EXPECT_EQ(gemColor(""), Color(1.0f));
}

}  // namespace
}  // namespace plk
