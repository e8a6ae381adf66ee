// 2D bodies on Box2D: contacts, the kinematic freeze, clones, destruction mid-contact,
// activity, shapes that follow their object, and a pile at rest in a container.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"

using namespace plk;

namespace {

// Records the contact hooks it receives.
class ContactLog : public Component {
    // Entries keep raw addresses that the tests compare and do not follow, so a log may go on
    // holding the address of something already destroyed.
    PLK_COMPONENT(ContactLog)
public:
    struct Entry {
        bool begin;
        GameObject* other;
        Collider2D* own;
        Collider2D* otherCollider;
        Vec2 point;
    };
    std::vector<Entry> entries;
    const GameObject* destroyOnTouching = nullptr;  // destroys its own object when this begins touching

    void onContactBegin(const Contact2D& c) override {
        entries.push_back({true, c.other, c.ownCollider, c.otherCollider, c.point});
        // The entry is stored first, so the touch that triggers the destruction is in the log too.
        // A null destroyOnTouching switches this off.
        if (destroyOnTouching && c.other == destroyOnTouching) engine().destroy(owner());
    }
    void onContactEnd(const Contact2D& c) override {
        entries.push_back({false, c.other, c.ownCollider, c.otherCollider, c.point});
    }
    // Counts begins or ends, from one object if other is given and from any object if it is null.
    // Each comparison yields 0 or 1, which is added to n.
    int count(bool begin, const GameObject* other = nullptr) const {
        int n = 0;
        for (auto& e : entries) n += e.begin == begin && (!other || e.other == other);
        return n;
    }
    bool mentions(const void* p) const {
        for (auto& e : entries)
            if (e.other == p || e.own == p || e.otherCollider == p) return true;
        return false;
    }
};

class TickCounter : public Component {
    PLK_COMPONENT(TickCounter)
public:
    int ticks = 0;
    void onPhysics() override { ++ticks; }
};

// The runner is bound to the engine, so engine must be declared first: members are built in order
// of declaration and torn down in reverse.
struct Physics2DTest : ::testing::Test {
    Engine engine;
    HeadlessRunner run{engine};

    // A collider without a RigidBody2D, so it stays put and bodies come to rest against it. The
    // size is the full extent: at y = -1 with height 1 it reaches from -1.5 to -0.5.
    GameObject* wall(const std::string& name, Vec2 pos, Vec2 size) {
        GameObject* o = engine.createObject(name);
        o->setPosition({pos, 0.0f});
        o->addComponent<BoxCollider2D>()->setSize(size);
        return o;
    }
    GameObject* floor() { return wall("gem container bottom", {0.0f, -1.0f}, {20.0f, 1.0f}); }  // top at y = -0.5
    // With the default radius a ball on floor() rests with its centre at -0.5 + 0.45 = -0.05.
    // Restitution is zero so that it settles instead of bouncing through several contacts.
    GameObject* ball(const std::string& name, Vec2 pos, float radius = 0.45f) {
        GameObject* o = engine.createObject(name);
        o->setPosition({pos, 0.0f});
        o->addComponent<RigidBody2D>();
        auto* c = o->addComponent<CircleCollider2D>();
        c->setRadius(radius);
        c->setRestitution(0.0f);
        return o;
    }
    // The side walls are shifted outward by half their 0.5 thickness, which puts their inner faces
    // at -halfWidth and halfWidth. The bottom's upper face is at -4 + 0.25 = -3.75.
    void container(float halfWidth) {
        wall("gem container bottom", {0.0f, -4.0f}, {2.0f * halfWidth + 1.0f, 0.5f});
        wall("gem container left", {-halfWidth - 0.25f, 1.0f}, {0.5f, 10.0f});
        wall("gem container right", {halfWidth + 0.25f, 1.0f}, {0.5f, 10.0f});
    }
};

}  // namespace

TEST_F(Physics2DTest, ABeginReachesEachSideOnceAndAnEndFollowsSeparation) {
    GameObject* ground = floor();
    ground->getComponent<Collider2D>()->setRestitution(0.0f);  // no bounce: one contact
    auto* groundLog = ground->addComponent<ContactLog>();
    GameObject* gem = ball("gem", {0.0f, 1.0f});
    auto* gemLog = gem->addComponent<ContactLog>();

    ASSERT_TRUE(run.runUntil([&] { return gemLog->count(true) > 0; }, 120));
    run.frames(60);  // resting on the floor: no further hooks

    // One entry in total means one begin, no end and no repeated begin during the 60 frames at
    // rest.
    ASSERT_EQ(gemLog->entries.size(), 1u);
    ASSERT_EQ(groundLog->entries.size(), 1u);
    EXPECT_EQ(gemLog->entries[0].other, ground);
    EXPECT_EQ(gemLog->entries[0].own, gem->getComponent<Collider2D>());
    EXPECT_EQ(gemLog->entries[0].otherCollider, ground->getComponent<Collider2D>());
    EXPECT_EQ(groundLog->entries[0].other, gem);
    EXPECT_NEAR(gemLog->entries[0].point.y, -0.5f, 0.05f);
    EXPECT_NEAR(gem->position().y, 0.0f - 0.05f, 0.06f);  // resting, radius 0.45 above the floor top

    // Moved away by game code: teleported, and the contact ends on both sides.
    gem->setPosition({0.0f, 5.0f, 0.0f});
    // A single tick is enough to report the end on both sides, and short enough that the fall from
    // y = 5 stays within the 0.01 allowed.
    engine.frame(0.02);
    EXPECT_NEAR(gem->position().y, 5.0f, 0.01f);
    EXPECT_EQ(gemLog->count(false, ground), 1);
    EXPECT_EQ(groundLog->count(false, gem), 1);
    EXPECT_EQ(gemLog->count(true), 1);
}

TEST_F(Physics2DTest, AColliderOnAChildReportsToItsObjectAndToTheBodysObject) {
    GameObject* ground = floor();
    auto* groundLog = ground->addComponent<ContactLog>();
    GameObject* gem = engine.createObject("gem");
    gem->setPosition({0.0f, 1.0f, 0.0f});
    gem->addComponent<RigidBody2D>();
    auto* gemLog = gem->addComponent<ContactLog>();
    auto* mutedLog = gem->addComponent<ContactLog>();
    mutedLog->setEnabled(false);
    // The child has a collider but no body of its own, so its shape belongs to the gem's body. The
    // touch is then reported to the logs on both objects, while the ground sees just the gem.
    GameObject* piece = engine.createObject("piece", gem);
    piece->setLocalPosition({0.3f, 0.0f, 0.0f});
    auto* pieceCollider = piece->addComponent<CircleCollider2D>();
    pieceCollider->setRadius(0.3f);
    auto* pieceLog = piece->addComponent<ContactLog>();

    ASSERT_TRUE(run.runUntil([&] { return groundLog->count(true) > 0; }, 120));
    run.frames(5);

    EXPECT_EQ(groundLog->count(true, gem), 1) << "the other side is the body's object, not the piece";
    EXPECT_EQ(gemLog->count(true, ground), 1);
    EXPECT_EQ(pieceLog->count(true, ground), 1);
    EXPECT_EQ(pieceLog->entries[0].own, pieceCollider);
    EXPECT_TRUE(mutedLog->entries.empty());
    // The piece rides on the body at its offset.
    EXPECT_NEAR(piece->position().x - gem->position().x, 0.3f, 1e-3f);
    EXPECT_NEAR(piece->position().y, -0.2f, 0.06f);
}

TEST_F(Physics2DTest, AFrozenBodyStaysWhereItIsAndMovesOnWithItsVelocityWhenReleased) {
    // Without gravity the velocity changes by nothing but the calls below, so the positions can be
    // predicted.
    engine.physics2d().setGravity({0.0f, 0.0f});
    GameObject* gem = ball("gem", {0.0f, 0.0f});
    auto* body = gem->getComponent<RigidBody2D>();
    body->setVelocity({2.0f, -1.0f});
    run.frames(10);

    body->setKinematic(true);
    EXPECT_TRUE(body->isKinematic());
    const Vec3 frozenAt = gem->position();
    run.frames(100);
    EXPECT_EQ(gem->position(), frozenAt);
    EXPECT_NEAR(body->velocity().x, 2.0f, 1e-4f);  // kept aside

    // A velocity set while frozen waits for the release too.
    body->setVelocity({0.0f, 3.0f});
    run.frames(10);
    EXPECT_EQ(gem->position(), frozenAt);

    body->setKinematic(false);
    EXPECT_FALSE(body->isKinematic());
    engine.frame(0.02);
    // The velocity set last wins: one tick at (0, 3) moves the gem 0.06 up. Had the earlier (2,
    // -1) come back, x would have moved by 0.04.
    EXPECT_NEAR(gem->position().x, frozenAt.x, 1e-4f);
    EXPECT_NEAR(gem->position().y, frozenAt.y + 3.0f * 0.02f, 1e-4f);
}

TEST_F(Physics2DTest, AFrozenBodyUnderGravityDoesNotFallUntilReleased) {
    GameObject* gem = ball("gem", {0.0f, 5.0f});
    auto* body = gem->getComponent<RigidBody2D>();
    body->setKinematic(true);
    run.frames(120);
    EXPECT_EQ(gem->position().y, 5.0f);
    body->setKinematic(false);
    run.frames(30);
    EXPECT_LT(gem->position().y, 4.0f);
}

TEST_F(Physics2DTest, BodiesStepOncePerPhysicsTickOfTheAccumulator) {
    // Ticks are 0.02 long and time left over carries into the next frame. With dt 0.05 the first
    // frame runs 2 ticks and keeps 0.01; the second has 0.06 and runs 3.
    struct Case { double dt; std::vector<int> ticksPerFrame; };
    for (const Case& c : {Case{0.01, {0, 1, 0, 1}}, Case{0.02, {1, 1, 1, 1}}, Case{0.05, {2, 3, 2, 3}}}) {
        Engine e;
        e.physics2d().setGravity({0.0f, 0.0f});
        GameObject* o = e.createObject("gem");
        o->addComponent<RigidBody2D>()->setVelocity({1.0f, 0.0f});
        o->addComponent<CircleCollider2D>();
        auto* counter = o->addComponent<TickCounter>();
        int total = 0;
        for (int expected : c.ticksPerFrame) {
            const int before = counter->ticks;
            e.frame(c.dt);
            total += expected;
            EXPECT_EQ(counter->ticks - before, expected) << "dt " << c.dt;
            // At speed 1 each tick adds 0.02, so the position counts the world's steps and shows
            // that they match the component's ticks. After four frames of 0.05 that is 10 ticks,
            // or x = 0.2.
            EXPECT_NEAR(o->position().x, 0.02f * float(total), 1e-5f) << "dt " << c.dt;
        }
    }
}

TEST_F(Physics2DTest, ACloneGetsABodyOfItsOwn) {
    GameObject* ground = floor();
    auto* groundLog = ground->addComponent<ContactLog>();
    GameObject* tmpl = ball("gem red", {0.0f, 3.0f});
    auto* tmplBody = tmpl->getComponent<RigidBody2D>();
    tmplBody->setKinematic(true);  // templates wait frozen

    GameObject* copy = engine.clone(*tmpl, {2.0f, 3.0f, 0.0f}, identityRotation());
    auto* copyBody = copy->getComponent<RigidBody2D>();
    ASSERT_NE(copyBody, nullptr);
    EXPECT_NE(copyBody->nativeBody(), tmplBody->nativeBody());
    // The clone takes over the frozen state, so it has to be released before it can fall.
    EXPECT_TRUE(copyBody->isKinematic());

    copyBody->setKinematic(false);
    ASSERT_TRUE(run.runUntil([&] { return groundLog->count(true) > 0; }, 120));
    EXPECT_EQ(groundLog->count(true, copy), 1);
    EXPECT_NEAR(copy->position().x, 2.0f, 1e-3f);
    EXPECT_EQ(tmpl->position(), Vec3(0.0f, 3.0f, 0.0f));

    // Moving the template does not move the clone, and the other way round.
    tmpl->setPosition({-2.0f, 4.0f, 0.0f});
    // Read after the template has moved, so that a link between the two bodies would show in the
    // frames that follow.
    const Vec3 copyAt = copy->position();
    run.frames(10);
    EXPECT_NEAR(copy->position().x, copyAt.x, 1e-3f);
    EXPECT_EQ(tmpl->position(), Vec3(-2.0f, 4.0f, 0.0f));
}

TEST_F(Physics2DTest, DestroyingPartsMidContactIsSafe) {
    // What is destroyed once the gem touches both the ground and its neighbour. InOwnHook makes
    // the gem destroy itself from inside its contact hook, while the hooks are still being
    // delivered.
    enum class What { Object, Body, Collider, Ground, InOwnHook };
    for (What what : {What::Object, What::Body, What::Collider, What::Ground, What::InOwnHook}) {
        SCOPED_TRACE(int(what));
        Engine e;
        HeadlessRunner r{e};
        GameObject* ground = e.createObject("ground");
        ground->setPosition({0.0f, -1.0f, 0.0f});
        ground->addComponent<BoxCollider2D>()->setSize({20.0f, 1.0f});
        auto* groundLog = ground->addComponent<ContactLog>();
        GameObject* gem = e.createObject("gem");
        gem->setPosition({0.0f, 0.5f, 0.0f});
        gem->addComponent<RigidBody2D>();
        auto* gemCollider = gem->addComponent<CircleCollider2D>();
        gemCollider->setRadius(0.45f);
        auto* gemLog = gem->addComponent<ContactLog>();
        if (what == What::InOwnHook) gemLog->destroyOnTouching = ground;
        auto* neighbour = e.createObject("neighbour");  // touching the gem from the start
        // Two radii of 0.45 at a distance of 0.9 just touch.
        neighbour->setPosition({0.9f, 0.5f, 0.0f});
        neighbour->addComponent<RigidBody2D>();
        neighbour->addComponent<CircleCollider2D>()->setRadius(0.45f);
        auto* neighbourLog = neighbour->addComponent<ContactLog>();

        // Waits for both contacts, so whatever goes next is taken out of a contact in progress and
        // the neighbour has something to lose track of.
        ASSERT_TRUE(r.runUntil([&] { return groundLog->count(true, gem) > 0 && neighbourLog->count(true, gem) > 0; }, 120));
        // Stays null when just the rigid body is destroyed: the gem and its collider live on and
        // may properly appear in later entries.
        const void* gone = nullptr;
        switch (what) {
            case What::Object: gone = gem; e.destroy(gem); break;
            case What::Body: e.destroy(gem->getComponent<RigidBody2D>()); break;
            case What::Collider: gone = gemCollider; e.destroy(gemCollider); break;
            case What::Ground: gone = ground; e.destroy(ground); break;
            case What::InOwnHook: gone = gem; break;
        }
        const bool gemLives = what == What::Body || what == What::Collider;
        r.frames(1);  // the destruction takes effect at the end of this frame
        const float gemY = gemLives ? gem->position().y : 0.0f;
        // Ends caused by the destruction itself may name the lost object, so the logs are emptied
        // after that frame and the next 60 are judged alone. The ground's log is gone with the
        // ground and must not be touched in that case.
        if (what != What::Ground) groundLog->entries.clear();
        neighbourLog->entries.clear();
        r.frames(60);

        if (gone && what != What::Ground) {
            EXPECT_FALSE(groundLog->mentions(gone));
        }
        if (gone) {
            EXPECT_FALSE(neighbourLog->mentions(gone));
        }
        if (what == What::Body) {
            EXPECT_NEAR(gem->position().y, gemY, 1e-4f) << "its collider stays where it was, as a wall";
        }
        if (what == What::Collider) {
            EXPECT_LT(gem->position().y, gemY - 1.0f) << "nothing holds it up";
        }
        if (what == What::Ground) {
            EXPECT_LT(neighbour->position().y, -2.0f);
        }
    }
}

TEST_F(Physics2DTest, InactiveOrDisabledPartsTakeNoPartAndComeBackWhereTheirObjectIs) {
    enum class Off { GroundObject, GroundCollider, GemCollider, GemBody };
    for (Off off : {Off::GroundObject, Off::GroundCollider, Off::GemCollider, Off::GemBody}) {
        SCOPED_TRACE(int(off));
        Engine e;
        HeadlessRunner r{e};
        GameObject* ground = e.createObject("ground");
        ground->setPosition({0.0f, -1.0f, 0.0f});
        auto* groundCollider = ground->addComponent<BoxCollider2D>();
        groundCollider->setSize({20.0f, 1.0f});
        GameObject* gem = e.createObject("gem");
        gem->setPosition({0.0f, 0.5f, 0.0f});
        auto* body = gem->addComponent<RigidBody2D>();
        auto* gemCollider = gem->addComponent<CircleCollider2D>();
        gemCollider->setRadius(0.45f);
        r.frames(30);
        // The gem rests near -0.05; staying above -0.2 shows that the ground held it before
        // anything is switched off.
        ASSERT_GT(gem->position().y, -0.2f);

        switch (off) {
            case Off::GroundObject: ground->setActive(false); break;
            case Off::GroundCollider: groundCollider->setEnabled(false); break;
            case Off::GemCollider: gemCollider->setEnabled(false); break;
            case Off::GemBody: body->setEnabled(false); break;
        }
        r.frames(30);
        if (off == Off::GemBody) {
            EXPECT_NEAR(gem->position().y, 0.0f - 0.05f, 0.06f) << "a disabled body stands still";
            gem->setPosition({0.0f, 3.0f, 0.0f});  // moved while out of the world
            body->setEnabled(true);
            e.frame(0.02);
            EXPECT_LT(gem->position().y, 3.0f);
            // One tick from y = 3 leaves it slightly lower. A body returning at its old place
            // would be near -0.05 and fail this lower bound.
            EXPECT_GT(gem->position().y, 2.9f);
        } else {
            EXPECT_LT(gem->position().y, -1.0f) << "it fell through";
        }
    }
}

TEST_F(Physics2DTest, ShapesFollowTheirObjectsScaleAndRotation) {
    // Where the centre of each shape comes to rest on a floor whose top is at y = -0.5.
    struct Case { const char* name; float scale; float angleDeg; bool box; float restY; };
    const float skin = 0.01f;  // Box2D's polygon radius
    for (const Case& c : {Case{"circle", 1.0f, 0.0f, false, -0.5f + 0.5f},
                          Case{"scaled circle", 2.0f, 0.0f, false, -0.5f + 1.0f},
                          Case{"box", 1.0f, 0.0f, true, -0.5f + 0.5f + skin},
                          Case{"box on its corner", 1.0f, 45.0f, true, -0.5f + std::sqrt(0.5f) + skin},
                          Case{"wide box on end", 1.0f, 90.0f, true, -0.5f + 1.0f + skin}}) {
        SCOPED_TRACE(c.name);
        Engine e;
        HeadlessRunner r{e};
        GameObject* ground = e.createObject("ground");
        ground->setPosition({0.0f, -1.0f, 0.0f});
        ground->addComponent<BoxCollider2D>()->setSize({20.0f, 1.0f});
        GameObject* o = e.createObject(c.name);
        o->setPosition({0.0f, 2.0f, 0.0f});
        o->setRotation(rotationZ(c.angleDeg));
        o->setLocalScale(Vec3(c.scale));
        auto* body = o->addComponent<RigidBody2D>();
        // Without this the box balanced on its corner would tip over and rest on a side.
        body->setFixedRotation(true);
        // The 90 degree case uses a 2 x 0.5 box, whose long side then stands upright: half of 2
        // gives the 1.0 in its restY.
        if (c.box) o->addComponent<BoxCollider2D>()->setSize(c.angleDeg == 90.0f ? Vec2(2.0f, 0.5f) : Vec2(1.0f, 1.0f));
        else o->addComponent<CircleCollider2D>()->setRadius(0.5f);
        r.frames(120);
        EXPECT_NEAR(o->position().y, c.restY, 0.03f);
        EXPECT_NEAR(glm::degrees(glm::roll(o->rotation())), c.angleDeg, 0.01f);
    }
}

TEST_F(Physics2DTest, AForceActsForOneStepAccordingToTheMass) {
    engine.physics2d().setGravity({0.0f, 0.0f});
    GameObject* gem = ball("gem", {0.0f, 0.0f});
    auto* body = gem->getComponent<RigidBody2D>();
    body->setMass(2.0f);
    EXPECT_FLOAT_EQ(body->mass(), 2.0f);
    body->addForce({10.0f, 0.0f});
    engine.frame(0.02);
    // Force times tick over mass: 10 * 0.02 / 2 = 0.1. If the force lasted, the next tick would
    // bring 0.2.
    EXPECT_NEAR(body->velocity().x, 10.0f * 0.02f / 2.0f, 1e-5f);
    engine.frame(0.02);
    EXPECT_NEAR(body->velocity().x, 0.1f, 1e-5f) << "the force is used up";

    body->addTorque(1.0f);
    engine.frame(0.02);
    EXPECT_GT(body->angularVelocity(), 0.0f);  // counter-clockwise, in degrees per second
}

TEST_F(Physics2DTest, BadValuesAreRefusedAndLeaveWorkingShapes) {
    GameObject* ground = floor();
    GameObject* gem = engine.createObject("gem");
    gem->setPosition({0.0f, 1.0f, 0.0f});
    gem->addComponent<RigidBody2D>();
    auto* poly = gem->addComponent<PolygonCollider2D>();
    poly->setPoints({{0.0f, 0.0f}, {1.0f, 0.0f}});                       // too few
    poly->setPoints({{0.0f, 0.0f}, {NAN, 0.0f}, {0.0f, 1.0f}});          // not a number
    EXPECT_EQ(poly->points().size(), 3u);
    auto* circle = gem->addComponent<CircleCollider2D>();
    circle->setRadius(-1.0f);
    EXPECT_FLOAT_EQ(circle->radius(), 0.5f);

    // A flat object: its shapes are degenerate; it neither collides nor crashes.
    GameObject* flat = engine.createObject("flat");
    flat->setPosition({3.0f, 1.0f, 0.0f});
    flat->setLocalScale({1.0f, 0.0f, 1.0f});
    flat->addComponent<RigidBody2D>();
    // A height scaled to 0 leaves the box without area. The floor spans x from -10 to 10, so at x
    // = 3 a working box would have landed on it.
    flat->addComponent<BoxCollider2D>();
    run.frames(120);
    EXPECT_NEAR(gem->position().y, -0.5f + 0.5f, 0.1f) << "the refused values left it whole";
    EXPECT_LT(flat->position().y, -2.0f);
    (void)ground;
}

TEST_F(Physics2DTest, AMixedPileComesToRestInsideTheContainer) {
    const float halfWidth = 3.5f;
    container(halfWidth);
    std::vector<GameObject*> gems;
    for (int i = 0; i < 40; ++i) {
        // Rows of seven, 0.9 apart, with a shift that repeats every three gems. Neighbours in a
        // row are therefore 0.95 or 0.8 apart, and at 0.8 they overlap and have to be pushed
        // apart.
        Vec2 at(-2.7f + 0.9f * float(i % 7) + 0.05f * float(i % 3), -2.5f + 1.0f * float(i / 7));
        GameObject* g;
        if (i % 2) {
            g = ball("gem", at);
        } else {
            g = engine.createObject("gem");
            g->setPosition({at, 0.0f});
            g->addComponent<RigidBody2D>();
            std::vector<Vec2> hexagon;
            // Six corners on a circle of radius 0.45, listed counter-clockwise, so circles and
            // hexagons are equally wide from side to side.
            for (int k = 0; k < 6; ++k) {
                const float a = glm::radians(60.0f * float(k));
                hexagon.push_back(0.45f * Vec2(std::cos(a), std::sin(a)));
            }
            g->addComponent<PolygonCollider2D>()->setPoints(hexagon);
        }
        gems.push_back(g);
    }
    run.frames(600);
    for (GameObject* g : gems) {
        const Vec3 p = g->position();
        // A hexagon lying flat against a wall has its centre 0.45 * cos(30 deg), about 0.39, away
        // from it; 0.35 leaves room for slight overlap.
        EXPECT_GT(p.x, -halfWidth + 0.35f);
        EXPECT_LT(p.x, halfWidth - 0.35f);
        EXPECT_GT(p.y, -3.75f + 0.35f);
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_LT(glm::length(g->getComponent<RigidBody2D>()->velocity()), 0.05f);
    }
}
