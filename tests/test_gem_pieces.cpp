// The gem's collider pieces, the keyboard spawner and how the templates pile up
// in the container under real Box2D.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/main.h"
#include "gems/gem.h"
#include "gems/gem_collider.h"
#include "gems/gem_spawner.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "scene/game_scene.h"
#include "scene/gem_meshes.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"

using namespace plk;

namespace {

EngineConfig assets(std::uint64_t seed = 1) {
    EngineConfig c = test::withGameAssets();
    c.seed = seed;
    return c;
}

// The game's own scene, started.
struct Game {
    Engine engine{assets()};
    HeadlessRunner run{engine};
    Game() {
        buildGameScene(engine, {});
        run.frames(1);
    }
    GameObject* templ(const std::string& word) { return engine.findAll("gem " + word).front(); }
    std::vector<GameObject*> rootsNamed(const std::string& name) {
        std::vector<GameObject*> out;
        for (GameObject* o : engine.roots())
            if (o->name() == name && !o->isDestroyed()) out.push_back(o);
        return out;
    }
};

// A spawner with plain objects for templates, and no second template.
struct SpawnerFixture {
    Engine engine;
    HeadlessRunner run{engine};
    GemSpawner* spawner = nullptr;
    std::vector<GameObject*> templates;

    explicit SpawnerFixture(float spread, std::uint64_t seed = 1) : engine(assets(seed)) {
        for (const char* n : {"one", "two", "three", "four"}) templates.push_back(engine.createObject(n));
        auto* o = engine.createObject("spawner");
        o->setPosition({1.0f, 2.0f, 3.0f});
        spawner = o->addComponent<GemSpawner>();
        spawner->gem1 = templates[0];
        spawner->gem3 = templates[2];
        spawner->gem4 = templates[3];
        spawner->spread = spread;
    }
    // Clones of a template: objects of its name at the root other than itself.
    std::vector<GameObject*> clones(int index) {
        std::vector<GameObject*> out;
        for (GameObject* o : engine.roots())
            if (o != templates[size_t(index)] && o->name() == templates[size_t(index)]->name()) out.push_back(o);
        return out;
    }
};

}  // namespace

TEST(GemSpawner, ClonesEveryFrameAKeyIsHeldAndOnlyThen) {
    struct Case {
        std::vector<Key> held;
        std::vector<size_t> expected;  // clones of templates one to four after 30 frames
    };
    const Case cases[] = {
        {{Key::Digit1}, {30, 0, 0, 0}},
        {{Key::Digit1, Key::Digit3}, {30, 0, 30, 0}},
        {{Key::Digit4}, {0, 0, 0, 30}},
        {{Key::Digit2}, {0, 0, 0, 0}},  // no template: nothing, and no crash
        {{Key::Back}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SpawnerFixture f(5.0f);
        for (Key k : c.held) f.run.keyDown(k);
        for (int frame = 1; frame <= 30; ++frame) {
            f.run.frames(1);
            // One of each held key's template per frame, not only on the frame it went down.
            for (int t = 0; t < 4; ++t)
                ASSERT_EQ(f.clones(t).size(), c.expected[size_t(t)] * size_t(frame) / 30) << "frame " << frame;
        }
        for (Key k : c.held) f.run.keyUp(k);
        f.run.frames(5);
        for (int t = 0; t < 4; ++t) EXPECT_EQ(f.clones(t).size(), c.expected[size_t(t)]) << "after the release";
    }
}

TEST(GemSpawner, ScattersClonesInTheBallOfItsSpreadFromTheEnginesRandomSource) {
    SpawnerFixture f(5.0f, 77);
    const Vec3 centre = f.spawner->gameObject().position();
    f.run.keyDown(Key::Digit1);
    f.run.frames(200);
    auto clones = f.clones(0);
    ASSERT_EQ(clones.size(), 200u);
    Random same(77);
    float farthest = 0.0f;
    bool offPlane = false;
    for (GameObject* c : clones) {
        Vec3 d = c->position() - centre;
        EXPECT_LE(glm::length(d), 5.0f + 1e-4f);
        farthest = std::max(farthest, glm::length(d));
        offPlane = offPlane || std::abs(d.z) > 1.0f;
        // Drawn in order from the engine's source, which nothing else here uses.
        Vec3 expected = centre + same.insideUnitSphere() * 5.0f;
        EXPECT_NEAR(glm::length(c->position() - expected), 0.0f, 1e-4f);
        EXPECT_EQ(c->parent(), nullptr);
    }
    EXPECT_GT(farthest, 4.0f) << "the whole ball is used";
    EXPECT_TRUE(offPlane) << "depth is scattered too";
}

TEST(GemSpawner, SpreadZeroPutsEveryCloneOnTheSpawner) {
    SpawnerFixture f(0.0f);
    f.run.keyDown(Key::Digit1);
    f.run.keyDown(Key::Digit3);
    f.run.frames(10);
    for (int t : {0, 2}) {
        auto clones = f.clones(t);
        ASSERT_EQ(clones.size(), 10u);
        for (GameObject* c : clones) EXPECT_EQ(c->position(), Vec3(1.0f, 2.0f, 3.0f));
    }
}

// In the game's scene: above the container, with the first four colours, and
// the clones are plain copies that nobody has put on the field.
TEST(GemSpawner, TheScenesSpawnerPoursTheFirstFourColoursFromAboveTheContainer) {
    Game g;
    auto* spawner = g.engine.find("keyboard gem spawner")->getComponent<GemSpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->spread, 5.0f);
    const Vec3 at = spawner->gameObject().position();
    EXPECT_GT(at.y - spawner->spread, g.engine.find("gem container left")->position().y + 6.0f)
        << "every clone starts above the screen";
    EXPECT_EQ(spawner->gem1.get(), g.templ("red"));
    EXPECT_EQ(spawner->gem2.get(), g.templ("blue"));
    EXPECT_EQ(spawner->gem3.get(), g.templ("green"));
    EXPECT_EQ(spawner->gem4.get(), g.templ("orange"));

    g.run.keyDown(Key::Digit2);
    g.run.frames(30);
    g.run.keyUp(Key::Digit2);
    g.run.frames(1);
    auto clones = g.rootsNamed("gem blue");
    ASSERT_EQ(clones.size(), 30u);
    EXPECT_TRUE(g.engine.find("live gems")->children().empty());
    for (GameObject* c : clones) {
        ASSERT_NE(c->getComponent<Gem>(), nullptr);
        EXPECT_EQ(c->getComponent<Gem>()->color, "blue");
    }
}

TEST(GemCollider, EachPieceOfEveryTemplateKnowsItsGemAndTheGemsSound) {
    Game g;
    GlobalObjects* globals = findOrCreateGlobalObjects(g.engine);
    for (auto word : kGemColorWords) {
        GameObject* gem = g.templ(std::string(word));
        GameObject* group = gem->findChild("colliders");
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->children().size(), 3u);
        for (GameObject* piece : group->children()) {
            auto* c = piece->getComponent<GemCollider>();
            ASSERT_NE(c, nullptr) << word;
            EXPECT_EQ(c->gemOf(), gem->getComponent<Gem>());
            EXPECT_EQ(c->audio.get(), gem->getComponent<AudioSource>());
            EXPECT_EQ(c->globalsOf(), globals);
            EXPECT_EQ(c->global_game_object.get(), &globals->gameObject());
            EXPECT_FALSE(c->last_gem_collider);
            ASSERT_EQ(c->audio_clips.size(), 2u);
            ASSERT_TRUE(c->audio_clips.at("gem 1"));
            ASSERT_TRUE(c->audio_clips.at("gem 2"));
            EXPECT_EQ(c->audio_clips.at("gem 1")->path, "Sound/Effects/gem_1");
            EXPECT_EQ(c->audio_clips.at("gem 2")->path, "Sound/Effects/gem_2");
            // The preselected contact clip is one of the two.
            const ClipPtr chosen = c->audio->clip;
            EXPECT_TRUE(chosen == c->audio_clips.at("gem 1") || chosen == c->audio_clips.at("gem 2"));
        }
    }
}

// Both contact clips come up, about equally often, from the shared generator.
TEST(GemCollider, PreselectsEitherContactClip) {
    Engine engine(assets());
    HeadlessRunner run(engine);
    auto* gem = engine.createObject("gem");
    auto* source = gem->addComponent<AudioSource>();
    auto* group = engine.createObject("colliders", gem);
    std::map<std::string, int> picked;
    for (int i = 0; i < 200; ++i) {
        source->clip = nullptr;
        engine.createObject("piece", group)->addComponent<GemCollider>();
        run.frames(1);
        ASSERT_TRUE(source->clip);
        ++picked[source->clip->path];
    }
    EXPECT_GT(picked["Sound/Effects/gem_1"], 60);
    EXPECT_GT(picked["Sound/Effects/gem_2"], 60);
}

TEST(GemCollider, APieceOutsideAGemLeavesItsReferencesEmpty) {
    Engine engine(assets());
    HeadlessRunner run(engine);
    struct Case {
        const char* what;
        GameObject* piece;
        bool audio;
    };
    auto* orphan = engine.createObject("piece at the root");
    auto* child = engine.createObject("piece", engine.createObject("parent only"));
    auto* silentOwner = engine.createObject("no audio, no gem");
    auto* inSilent = engine.createObject("piece", engine.createObject("group", silentOwner));
    auto* soundOwner = engine.createObject("audio, no gem");
    soundOwner->addComponent<AudioSource>();
    auto* inSound = engine.createObject("piece", engine.createObject("group", soundOwner));
    // A gem one level up, not two, is not the piece's gem.
    auto* nearGem = engine.createObject("gem one level up");
    nearGem->addComponent<Gem>();
    auto* tooClose = engine.createObject("piece", nearGem);
    const Case cases[] = {{"no parent", orphan, false},
                          {"no grandparent", child, false},
                          {"grandparent without gem or audio", inSilent, false},
                          {"grandparent with audio only", inSound, true},
                          {"gem as parent", tooClose, false}};
    for (const Case& c : cases) c.piece->addComponent<GemCollider>();
    run.frames(2);
    for (const Case& c : cases) {
        auto* gc = c.piece->getComponent<GemCollider>();
        ASSERT_TRUE(gc->started()) << c.what;
        EXPECT_EQ(gc->gemOf(), nullptr) << c.what;
        EXPECT_EQ(bool(gc->audio), c.audio) << c.what;
        EXPECT_NE(gc->globalsOf(), nullptr) << c.what;
        EXPECT_EQ(gc->audio_clips.size(), 2u) << c.what;
    }
    EXPECT_TRUE(inSound->parent()->parent()->getComponent<AudioSource>()->clip) << "the contact clip is still set";
}

namespace {

// Drops clones of the templates into the game's container, as the controller does,
// and lets them settle.
struct Pile {
    Game g;
    std::vector<GameObject*> gems;
    float left = 0, right = 0, floor = 0;

    Pile() {
        // Moving, as in play.
        findOrCreateGlobalObjects(g.engine)->pause = false;
        left = g.engine.find("gem container left")->position().x;
        right = g.engine.find("gem container right")->position().x;
        floor = g.engine.find("gem container bottom")->position().y + 0.3f;
    }
    void drop(const std::string& word, Vec3 at) {
        // The menu puts every colour out of play; a stage puts its own back.
        g.templ(word)->setActive(true);
        GameObject* c = g.engine.clone(*g.templ(word), at, identityRotation(), g.engine.find("live gems"));
        c->getComponent<RigidBody2D>()->setKinematic(false);
        // Listed, so the landed pile holds the stage end back as in play.
        findOrCreateGlobalObjects(g.engine)->main->live_gems.emplace_back(c->getComponent<Gem>());
        gems.push_back(c);
    }
    // Falling first, then every body asleep or all but still.
    bool settles() {
        g.run.frames(60);
        return g.run.runUntil([&] { return resting(); }, 60 * 30);
    }
    bool resting() const {
        for (GameObject* o : gems) {
            auto* body = o->getComponent<RigidBody2D>();
            if (body->isAwake() && glm::length(body->velocity()) > 0.05f) return false;
        }
        return true;
    }
};

}  // namespace

TEST(GemPile, TheTemplatesComeToRestInsideTheContainer) {
    Pile p;
    int n = 0;
    for (int row = 0; row < 6; ++row)
        for (float x : {-2.4f, -1.2f, 0.0f, 1.2f, 2.4f})
            p.drop(std::string(kGemColorWords[size_t(n++) % kGemColorWords.size()]),
                   {x + 0.1f * float(row % 2), 4.0f + 1.1f * float(row), 0.0f});
    ASSERT_TRUE(p.settles()) << "the pile never settles";
    for (GameObject* o : p.gems) {
        Vec3 at = o->position();
        EXPECT_GT(at.x, p.left) << o->name();
        EXPECT_LT(at.x, p.right) << o->name();
        EXPECT_GT(at.y, p.floor) << o->name();
        EXPECT_LT(at.y, 6.0f) << o->name() << " rests above the screen's top";
    }
}

// Gems falling one after another on the same point slide off each other's facets
// instead of standing in a column.
TEST(GemPile, GemsDroppedFromOnePointSpreadOut) {
    Pile p;
    for (int i = 0; i < 14; ++i) {
        p.drop(std::string(kGemColorWords[size_t(i) % kGemColorWords.size()]), {0.0f, 4.0f, 0.0f});
        p.g.run.frames(30);
    }
    ASSERT_TRUE(p.settles());
    float top = -100.0f, lo = 100.0f, hi = -100.0f;
    for (GameObject* o : p.gems) {
        top = std::max(top, o->position().y);
        lo = std::min(lo, o->position().x);
        hi = std::max(hi, o->position().x);
    }
    EXPECT_GT(hi - lo, 2.5f) << "the pile is " << hi - lo << " wide";
    EXPECT_LT(top - p.floor, 5.0f) << "a column of " << top - p.floor << " stands";
}

// The gem's shape is the one collider on its own object: the pieces and the hit
// collider take no part in 2D, so once that collider is off (as the explosion
// turns it off) the gem is no obstacle at all, long before it is destroyed.
TEST(GemPile, AGemWithItsOwnColliderOffIsNoObstacle) {
    Pile p;
    p.drop("green", {0.0f, p.floor + 0.5f, 0.0f});
    ASSERT_TRUE(p.settles());
    GameObject* below = p.gems.front();
    const float restingY = below->position().y;
    EXPECT_EQ(below->getComponents<Collider2D>().size(), 1u);
    for (GameObject* piece : below->findChild("colliders")->children())
        EXPECT_TRUE(piece->getComponents<Collider2D>().empty());
    below->getComponent<Collider2D>()->setEnabled(false);
    below->getComponent<RigidBody2D>()->setKinematic(true);  // left where it was, as a shattered gem is
    p.gems.clear();
    p.drop("blue", {0.0f, restingY + 1.5f, 0.0f});
    ASSERT_TRUE(p.settles());
    // On the floor its centre is about half a gem above it; on the first gem it would be 0.7 higher.
    EXPECT_LT(p.gems.front()->position().y, p.floor + 0.6f) << "the second gem came to rest on the first";
}
