// A gem's shatter into flying triangles on the real engine and its piece system,
// and the effect object that grows to full size and goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gems/gem.h"
#include "gems/gem_explosion.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/mesh.h"
#include "platform/physics3d.h"
#include "platform/pieces.h"
#include "scene/game_scene.h"
#include "scene/gem_meshes.h"
#include "tests/game_engine_config.h"

using namespace plk;

namespace {

constexpr double kFrame = 1.0 / 64.0;  // exact in binary, so times add up exactly

// Two sub-meshes of 4 and 2 triangles; every triangle has corners of its own,
// with positions along x and a texture coordinate that names the corner.
Mesh twoPartMesh() {
    // Vertices are not shared: triangle t owns vertices 3t to 3t+2, so damage to one vertex or one
    // index spoils a single triangle and expected counts stay easy to work out.
    Mesh m;
    m.name = "fixture";
    for (int t = 0; t < 6; ++t)
        for (int c = 0; c < 3; ++c) {
            // Triangles start 0.1 apart and are 0.08 wide, so their boxes leave a gap of 0.02 and
            // no two overlap in the mesh itself.
            const float x = 0.1f * float(t);
            m.positions.push_back({x + (c == 1 ? 0.08f : 0.0f), c == 2 ? 0.08f : 0.0f, 0.0f});
            m.normals.push_back({0.0f, 0.0f, -1.0f});
            // The pair (triangle, corner) survives the split unchanged, which lets a test tell
            // which source vertex a piece's corner came from. The triangle number runs on across
            // both sub-meshes, 0 to 5.
            m.uv.push_back({float(t), float(c)});
        }
    m.submeshes.push_back({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    m.submeshes.push_back({12, 13, 14, 15, 16, 17});
    return m;
}

std::vector<std::shared_ptr<Material>> twoMaterials() {
    auto crown = std::make_shared<Material>();
    crown->name = "crown";
    // Only the crown carries this property. The pavilion lacks it on purpose, so a test can see
    // whether the split adds it where it was absent.
    crown->setFloat("_GlowStrength", 0.7f);
    auto pavilion = std::make_shared<Material>();
    pavilion->name = "pavilion";
    return {crown, pavilion};
}

// Looks at root objects only, so a piece parented to anything would not be counted. Objects
// already marked destroyed but still listed are skipped; the rfind at position 0 is a starts-with
// test on the name.
std::vector<GameObject*> piecesIn(const Engine& engine) {
    std::vector<GameObject*> out;
    for (GameObject* o : engine.roots())
        if (!o->isDestroyed() && o->name().rfind("Triangle ", 0) == 0) out.push_back(o);
    return out;
}

struct ShatterTest : ::testing::Test {
    Engine engine;

    // The turn and the scale of 1.2 differ from the defaults so that pieces which ignore the gem's
    // placement fail the checks. The closing frame steps the whole engine, so a gem made earlier
    // in the same test advances too.
    GameObject* makeGem(Mesh mesh, std::vector<std::shared_ptr<Material>> materials, Vec3 at = Vec3(0.0f)) {
        GameObject* o = engine.createObject("gem");
        o->setPosition(at);
        o->setRotation(rotationZ(30.0f));
        o->setLocalScale(Vec3(1.2f));
        o->addComponent<Gem>();
        o->addComponent<MeshFilter>()->sharedMesh = std::make_shared<Mesh>(std::move(mesh));
        o->addComponent<MeshRenderer>()->setMaterials(materials);
        o->addComponent<BoxCollider3D>();
        engine.frame(kFrame);  // started
        return o;
    }
    // Only starts the task; the pieces appear during the next engine.frame, so callers must run
    // one before counting.
    void shatter(GameObject* gem) {
        Gem* g = gem->getComponent<Gem>();
        g->startTask(g->SplitMesh());
    }
    std::vector<GameObject*> pieces() const { return piecesIn(engine); }
};

TEST_F(ShatterTest, EveryTriangleBecomesAPieceOfItsSubMesh) {
    GameObject* gem = makeGem(twoPartMesh(), twoMaterials(), {1.0f, 2.0f, 0.0f});
    const Mesh source = *gem->getComponent<MeshFilter>()->sharedMesh;
    shatter(gem);
    engine.frame(kFrame);

    auto made = pieces();
    ASSERT_EQ(made.size(), 6u);
    ASSERT_EQ(engine.physics3d().pieces().size(), 6u);
    const std::vector<std::string> names = {"Triangle 0", "Triangle 1", "Triangle 2", "Triangle 3",
                                            "Triangle 0", "Triangle 1"};
    const Quat turn = gem->rotation();
    const Vec3 scale = gem->localScale();
    for (std::size_t k = 0; k < made.size(); ++k) {
        SCOPED_TRACE(k);
        GameObject* p = made[k];
        EXPECT_EQ(p->name(), names[k]);
        EXPECT_EQ(p->parent(), nullptr);
        auto piece = engine.physics3d().pieces().find(*p);
        ASSERT_TRUE(piece.has_value());
        ASSERT_NE(piece->material, nullptr);
        EXPECT_EQ(piece->material->name, k < 4 ? "crown" : "pavilion");
        EXPECT_EQ(piece->material->getFloat("_GlowStrength", -1.0f), k < 4 ? 0.0f : -1.0f);

        // Placed, turned and scaled as the gem; the corners are the triangle's in index order.
        EXPECT_NEAR(std::abs(glm::dot(p->rotation(), turn)), 1.0f, 1e-5f);
        EXPECT_EQ(p->localScale(), scale);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(piece->uv[c], Vec2(float(k), float(c)));
            const Vec3 local = source.positions[3 * k + std::size_t(c)];
            EXPECT_NEAR(glm::distance(piece->corners[c], turn * (scale * local)), 0.0f, 1e-5f);
            // The sphere holds every corner, and is no bigger than it needs to be.
            EXPECT_LE(glm::distance(piece->position + piece->corners[c], piece->sphereCenter), piece->radius + 1e-5f);
        }
        EXPECT_LT(piece->radius, 0.08f * 1.2f);
        // The facet's normal turned as the gem is (the mesh's normals face -z).
        EXPECT_NEAR(glm::distance(piece->normal, turn * Vec3(0.0f, 0.0f, -1.0f)), 0.0f, 1e-5f);

        // Along the screen's diagonal, without gravity.
        EXPECT_EQ(piece->velocity.x, piece->velocity.y);
        EXPECT_EQ(piece->velocity.z, 0.0f);
        EXPECT_LE(std::abs(piece->velocity.x), 20.0f);
        EXPECT_EQ(piece->position, p->position()) << "the object stands where its piece is";
    }
}

TEST_F(ShatterTest, SplitsOneFrameAfterTheStartAndLeavesTheGemUnseen) {
    GameObject* gem = makeGem(twoPartMesh(), twoMaterials());
    auto* renderer = gem->getComponent<MeshRenderer>();
    shatter(gem);
    // The frame it explodes in still shows the whole gem.
    EXPECT_TRUE(pieces().empty());
    EXPECT_TRUE(renderer->enabled());
    EXPECT_EQ(renderer->materials()[0]->getFloat("_GlowStrength"), 0.7f);
    EXPECT_TRUE(gem->getComponent<BoxCollider3D>()->enabled());

    engine.frame(kFrame);
    EXPECT_EQ(pieces().size(), 6u);
    EXPECT_FALSE(renderer->enabled());
    // Read through the gem's own renderer: the glow goes to zero there as well, not just on the
    // pieces.
    EXPECT_EQ(renderer->materials()[0]->getFloat("_GlowStrength", -1.0f), 0.0f);
    EXPECT_FALSE(gem->getComponent<BoxCollider3D>()->enabled());

    // Once only: later frames make nothing more, and the gem stays.
    engine.frame(kFrame);
    EXPECT_EQ(pieces().size(), 6u);
    EXPECT_FALSE(gem->isDestroyed());
}

TEST_F(ShatterTest, PiecesLiveHalfASecondToASecondAndOwnNothingOfTheGem) {
    GameObject* gem = makeGem(twoPartMesh(), twoMaterials());
    shatter(gem);
    engine.frame(kFrame);
    // Taken after the frame that made the pieces, so ages count from the clock time of that frame.
    const double born = engine.time().time();
    // Ref turns false once its object is gone, whereas the raw pointers from pieces() would
    // dangle.
    std::vector<Ref<GameObject>> alive;
    for (GameObject* p : pieces()) alive.emplace_back(p);
    ASSERT_EQ(alive.size(), 6u);

    // The gem going first does not take its pieces with it.
    engine.destroy(gem);
    // -1 means not yet seen to die. A piece that outlives the loop keeps it and fails the lower
    // bound below.
    std::vector<double> lived(alive.size(), -1.0);
    // 80 frames are 1.25 s, past the longest accepted life of 1 + 1/64 s.
    for (int f = 0; f < 80; ++f) {
        engine.frame(kFrame);
        for (std::size_t k = 0; k < alive.size(); ++k)
            if (lived[k] < 0.0 && !alive[k]) lived[k] = engine.time().time() - born;
    }
    for (double l : lived) {
        EXPECT_GE(l, 0.5);
        EXPECT_LE(l, 1.0 + kFrame);  // gone at the first frame past its life time
    }
    EXPECT_GT(*std::max_element(lived.begin(), lived.end()) - *std::min_element(lived.begin(), lived.end()), kFrame)
        << "life times are drawn, not one fixed value";
}

TEST_F(ShatterTest, PiecesOfOneGemNeverPairAndFlyStraight) {
    GameObject* gem = makeGem(twoPartMesh(), twoMaterials());
    shatter(gem);
    engine.frame(kFrame);
    const Pieces& all = engine.physics3d().pieces();
    std::map<GameObject*, std::pair<Vec3, Vec3>> start;  // position, velocity
    for (GameObject* p : pieces()) start[p] = {p->position(), all.find(*p)->velocity};
    ASSERT_EQ(start.size(), 6u);

    // Steps of 1/50 s: the split frame left 0.01125 s over, and ten frames of 1/64 s make it eight steps.
    for (int f = 0; f < 10; ++f) {
        engine.frame(kFrame);
        EXPECT_EQ(all.contacts(), 0);
    }
    for (auto& [p, was] : start) {
        const auto now = all.find(*p);
        ASSERT_TRUE(now.has_value());
        EXPECT_EQ(now->velocity, was.second);
        EXPECT_NEAR(glm::distance(p->position(), was.first + 8.0f * 0.02f * was.second), 0.0f, 1e-4f);
    }
}

TEST_F(ShatterTest, PiecesOfTwoGemsCollide) {
    // Two gems in one spot: each one's pieces pass through their own, not the other's.
    GameObject* a = makeGem(twoPartMesh(), twoMaterials());
    GameObject* b = makeGem(twoPartMesh(), twoMaterials());
    shatter(a);
    shatter(b);
    engine.frame(kFrame);
    const Pieces& all = engine.physics3d().pieces();
    std::map<GameObject*, Vec3> start;
    Vec3 momentum(0.0f);
    for (GameObject* p : pieces()) {
        start[p] = all.find(*p)->velocity;
        momentum += start[p];
    }
    ASSERT_EQ(start.size(), 12u);

    int mostContacts = 0;
    for (int f = 0; f < 4; ++f) {
        engine.frame(kFrame);
        mostContacts = std::max(mostContacts, all.contacts());
    }
    EXPECT_GT(mostContacts, 0);
    Vec3 after(0.0f);
    int turned = 0;
    for (auto& [p, v] : start) {
        const Vec3 now = all.find(*p)->velocity;
        after += now;
        if (glm::distance(now, v) > 1e-4f) ++turned;
    }
    EXPECT_GT(turned, 0) << "contacts between the two gems' pieces change velocities";
    EXPECT_NEAR(glm::distance(after, momentum), 0.0f, 1e-3f) << "a knock only passes velocity on";
}

// A pointer ray through a cloud of pieces finds none of them: they never count
// for a gem's hit test, so they stay out of the ray casts altogether.
TEST_F(ShatterTest, PointerRaysPassThroughPieces) {
    GameObject* gem = makeGem(twoPartMesh(), twoMaterials(), {0.2f, 0.0f, 0.0f});
    shatter(gem);
    engine.frame(kFrame);
    ASSERT_EQ(pieces().size(), 6u);
    for (GameObject* p : pieces()) {
        const Ray ray{p->position() + Vec3(0.0f, 0.0f, -5.0f), Vec3(0.0f, 0.0f, 1.0f)};
        for (const RaycastHit& hit : engine.physics3d().raycastAll(ray, 100.0f))
            EXPECT_FALSE(hit.object && hit.object->name().starts_with("Triangle ")) << hit.object->name();
    }
}

TEST_F(ShatterTest, GroupsAreFreshAndChangeTakesEffect) {
    Physics3D& world = engine.physics3d();
    const auto g1 = world.newBodyGroup(), g2 = world.newBodyGroup();
    EXPECT_NE(g1, 0u);
    EXPECT_NE(g1, g2);

    // Two overlapping boxes pair; put into one group they stop pairing, and
    // taken out again they pair once more.
    std::vector<RigidBody3D*> bodies;
    for (float x : {0.0f, 0.2f}) {
        GameObject* o = engine.createObject("box");
        o->setPosition({x, 0.0f, 0.0f});
        // Boxes 0.5 wide with centres 0.2 apart overlap by 0.3 along x.
        o->addComponent<BoxCollider3D>()->size = Vec3(0.5f);
        auto* body = o->addComponent<RigidBody3D>();
        body->useGravity = false;
        bodies.push_back(body);
    }
    engine.frame(0.02);
    EXPECT_EQ(world.overlappingPairs(), 1);
    // The group is changed on bodies already in the world; one frame must be enough for the change
    // to show in the pair count.
    for (auto* body : bodies) body->group = g1;
    engine.frame(0.02);
    EXPECT_EQ(world.overlappingPairs(), 0);
    // This is a second group, not a return to none: bodies in different groups pair just as
    // ungrouped ones do.
    bodies[1]->group = g2;
    engine.frame(0.02);
    EXPECT_EQ(world.overlappingPairs(), 1);
}

// The cases the cut is not made for: a piece is made only from a whole triangle
// with everything it needs, and a gem says so once.
TEST_F(ShatterTest, BrokenMeshesMakeOnlyWholePieces) {
    // One way to damage the fixture, with the pieces that should remain and whether a warning line
    // is due. The damage is done before the gem is built, so the renderer receives the spoiled
    // material list.
    struct Case {
        const char* what;
        std::function<void(Mesh&, std::vector<std::shared_ptr<Material>>&)> spoil;
        std::size_t pieces;
        bool warns;
    };
    // How the counts arise: 16 normals leave out vertices 16 and 17, so only the last triangle
    // fails. Index 4 belongs to the second triangle. One extra index makes 7, still two whole
    // triangles; 11 indices make three and two left over, so 3 + 2 = 5. With one material only the
    // first four triangles have one. With an empty sub-mesh in front, the four triangles take the
    // second material and the last two find none.
    const std::vector<Case> cases = {
        {"sound", [](Mesh&, auto&) {}, 6, false},
        {"a corner without a normal", [](Mesh& m, auto&) { m.normals.resize(16); }, 5, true},
        {"no texture coordinates", [](Mesh& m, auto&) { m.uv.clear(); }, 0, true},
        {"an index past the vertices", [](Mesh& m, auto&) { m.submeshes[0][4] = 99; }, 5, true},
        {"a loose end on an index list", [](Mesh& m, auto&) { m.submeshes[1].push_back(0); }, 6, true},
        {"two loose indices", [](Mesh& m, auto&) { m.submeshes[0].resize(11); }, 5, true},
        {"a sub-mesh without material", [](Mesh&, auto& mats) { mats.resize(1); }, 4, true},
        {"a null material", [](Mesh&, auto& mats) { mats[0] = nullptr; }, 6, false},  // a renderer makes a blank one
        // Materials go by sub-mesh number: an empty first one leaves the last without.
        {"an empty sub-mesh", [](Mesh& m, auto&) { m.submeshes.insert(m.submeshes.begin(), std::vector<std::uint32_t>{}); }, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh engine for each case keeps the pieces of earlier cases out of the count.
        Engine e;
        Mesh mesh = twoPartMesh();
        auto mats = twoMaterials();
        c.spoil(mesh, mats);
        GameObject* o = e.createObject("gem");
        Gem* gem = o->addComponent<Gem>();
        o->addComponent<MeshFilter>()->sharedMesh = std::make_shared<Mesh>(mesh);
        auto* renderer = o->addComponent<MeshRenderer>();
        renderer->setMaterials(mats);
        e.frame(kFrame);
        // Capture begins after the setup frame, so only output from the split and later is
        // counted.
        testing::internal::CaptureStderr();
        gem->startTask(gem->SplitMesh());
        e.frame(kFrame);
        // The second frame would reveal a repeated warning or a second batch of pieces.
        e.frame(kFrame);
        const std::string log = testing::internal::GetCapturedStderr();
        const std::size_t made = piecesIn(e).size();
        EXPECT_EQ(made, c.pieces);
        // The gem is hidden even when no piece could be made, as in the case without texture
        // coordinates.
        EXPECT_FALSE(renderer->enabled());
        // One line per gem, not per triangle: without texture coordinates all six triangles fail,
        // yet one newline is expected.
        const auto lines = std::count(log.begin(), log.end(), '\n');
        EXPECT_EQ(lines, c.warns ? 1 : 0) << log;
    }
}

// The two halves differ: a mesh without a renderer warns, a renderer without a mesh stays silent
// but is still switched off. Neither gem has a box collider, so the split must cope without one.
TEST_F(ShatterTest, GemWithoutMeshOrRendererMakesNothing) {
    for (bool withRenderer : {false, true}) {
        SCOPED_TRACE(withRenderer);
        Engine e;
        GameObject* o = e.createObject("gem");
        Gem* gem = o->addComponent<Gem>();
        if (withRenderer) {
            o->addComponent<MeshRenderer>()->setMaterials(twoMaterials());
        } else {
            o->addComponent<MeshFilter>()->sharedMesh = std::make_shared<Mesh>(twoPartMesh());
        }
        e.frame(kFrame);
        testing::internal::CaptureStderr();
        gem->startTask(gem->SplitMesh());
        e.frame(kFrame);
        const std::string log = testing::internal::GetCapturedStderr();
        const std::size_t made = piecesIn(e).size();
        EXPECT_EQ(made, 0u);
        // Without a renderer the mesh's triangles have no materials: said once.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), withRenderer ? 0 : 1) << log;
        if (withRenderer) {
            EXPECT_FALSE(o->getComponent<MeshRenderer>()->enabled());
        }
    }
}

TEST_F(ShatterTest, EveryCutShattersIntoAllItsTriangles) {
    for (auto word : kGemColorWords) {
        SCOPED_TRACE(std::string(word));
        Mesh cut = buildGemMesh(word);
        // Counted before the mesh is moved into the gem, since a moved-from mesh can no longer be
        // relied on.
        const int triangles = cut.triangleCount();
        GameObject* gem = makeGem(std::move(cut), gemMaterials(word), {0.0f, 0.0f, 0.0f});
        shatter(gem);
        engine.frame(kFrame);
        EXPECT_EQ(int(pieces().size()), triangles);
        // The engine is shared by all colours, so this round's pieces and gem must go before the
        // next count; the frame below carries out the destruction.
        for (GameObject* p : pieces()) engine.destroy(p);
        engine.destroy(gem);
        engine.frame(kFrame);
    }
}

// A gem of the real scene, cloned from its template into the live gems as the
// spawner does: one piece per triangle of its cut, its own parts left as they are.
TEST(ShatterSceneTest, ALiveGemShattersAndTheStageEffectGrows) {
    EngineConfig c = test::withGameAssets();
    Engine engine(std::move(c));
    HeadlessRunner run(engine);
    buildGameScene(engine, SceneConfig{});
    run.frames(2);
    // The closing effect as the stage end clones it: the burst grows to full size
    // within about a second and goes, the sound's object stays for its 5 s.
    GameObject* effect = engine.clone(*engine.findAll("explosion").front());
    effect->setActive(true);
    // The delayed destroy covers the whole effect, while the burst ends on its own much earlier.
    engine.destroy(effect, 5.0f);
    GameObject* burst = effect->findChild("burst");
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(burst->getComponent<GemExplosion>(), nullptr);
    const float before = burst->localScale().x;
    EXPECT_LT(before, 0.1f);
    run.frames(30);
    // Looked up again instead of using the earlier pointer, because the burst destroys itself at
    // full size.
    EXPECT_GT(effect->findChild("burst")->localScale().x, before + 0.4f);
    run.frames(40);
    EXPECT_EQ(effect->findChild("burst"), nullptr);
    // The burst's end must not take its parent along, or the sound would be cut off.
    EXPECT_TRUE(effect->getComponent<AudioSource>()->isPlaying());

    GameObject* gem = engine.clone(*engine.findAll("gem red").front(), Vec3(0.0f, 2.0f, 0.0f), rotationZ(20.0f),
                                   engine.find("live gems"));
    gem->setActive(true);
    run.frames(1);
    Gem* g = gem->getComponent<Gem>();
    g->startTask(g->SplitMesh());
    run.frames(1);
    // The gem hangs under a parent, yet its pieces are found among the roots, so they do not
    // inherit that parent.
    const auto made = piecesIn(engine);
    EXPECT_EQ(int(made.size()), buildGemMesh("red").triangleCount());
    EXPECT_FALSE(gem->getComponent<MeshRenderer>()->enabled());
    // The split turns off the gem's own box collider, as tested above, but must not reach into
    // colliders on its children.
    EXPECT_TRUE(gem->findChild("hit collider")->getComponent<SphereCollider3D>()->enabled());
    for (GameObject* p : made) EXPECT_NEAR(glm::distance(p->position(), Vec3(0.0f, 2.0f, 0.0f)), 0.0f, 0.5f);
}

// ---- GemExplosion ----

TEST(GemExplosionTest, GrowsToFullSizeAndGoesInThatFrame) {
    Engine e;
    GameObject* o = e.createObject("explosion");
    o->setLocalScale(Vec3(0.5f));
    o->addComponent<GemExplosion>();
    Ref<GameObject> ref(o);
    // 0.5 plus eight frames of 1/16 s is exactly 1.
    for (int f = 1; f < 8; ++f) {
        // Sixteenths are exact in binary, so scales compare with equality: after frame 3 it is 0.5
        // + 0.1875 = 0.6875.
        e.frame(1.0 / 16.0);
        ASSERT_TRUE(ref) << "frame " << f;
        EXPECT_EQ(o->localScale(), Vec3(0.5f + float(f) / 16.0f));
    }
    // The eighth step lands on exactly 1, which already counts as full size, and the object goes
    // without another frame.
    e.frame(1.0 / 16.0);
    EXPECT_FALSE(ref);
}

TEST(GemExplosionTest, FullSizeObjectsAreLeftAlone) {
    for (float scale : {1.0f, 2.5f}) {
        Engine e;
        GameObject* o = e.createObject("explosion");
        // Only x is at full size. The object staying unchanged shows that x alone decides, and
        // that a start at exactly 1 neither grows nor gets destroyed.
        o->setLocalScale(Vec3(scale, 0.2f, 0.2f));
        o->addComponent<GemExplosion>();
        Ref<GameObject> ref(o);
        // Two seconds would be ample for 0.2 to grow past 1 at one unit per second, so lasting
        // this long means no growth began.
        for (int f = 0; f < 120; ++f) e.frame(1.0 / 60.0);
        ASSERT_TRUE(ref);
        EXPECT_EQ(o->localScale(), Vec3(scale, 0.2f, 0.2f));
    }
}

TEST(GemExplosionTest, GrowsByTheFrameDurationOnEveryAxis) {
    Engine e;
    GameObject* o = e.createObject("explosion");
    // y starts above 1 and z at zero: the first must not end the growth early, and the second
    // would stay zero if growth multiplied the scale instead of adding to it.
    o->setLocalScale(Vec3(0.25f, 2.0f, 0.0f));
    o->addComponent<GemExplosion>();
    Ref<GameObject> ref(o);
    e.frame(0.25);
    EXPECT_EQ(o->localScale(), Vec3(0.5f, 2.25f, 0.25f));
    // x goes from 0.5 to 1.25, so the end test has to accept values beyond 1, not just a match.
    e.frame(0.75);  // past 1 in one step: gone in that frame
    EXPECT_FALSE(ref);
}

}  // namespace
