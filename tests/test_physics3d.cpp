// 3D hit tests: rays from the camera through screen points, every collider in the
// path within the distance, the camera's conversions, changes seen by the next
// cast, and the 3D rigid bodies with their contacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "platform/random.h"

using namespace plk;

namespace {

// A set drops order and repeats, so hits compare equal whatever order the cast returns them in;
// two colliders on objects of the same name count once.
std::set<std::string> names(std::span<const RaycastHit> hits) {
    std::set<std::string> out;
    for (auto& h : hits) out.insert(h.object->name());
    return out;
}

// Takes away the part of d that runs along the ray and measures the rest. This holds for a
// direction of unit length.
float distanceToLine(const Ray& r, Vec3 p) {
    const Vec3 d = p - r.origin;
    return glm::length(d - r.direction * glm::dot(d, r.direction));
}

struct Physics3DTest : ::testing::Test {
    Engine engine;  // 540 x 960 pixels
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;

    // The camera stands at z = -10 and looks toward +z, so a point on the z = 0 plane is 10 away.
    void SetUp() override {
        cameraObject = engine.createObject("Main Camera");
        cameraObject->setPosition({0.0f, 0.0f, -10.0f});
        camera = cameraObject->addComponent<Camera>();
    }
    // The position is set after parenting and in world space, while size is in the object's own
    // space and grows with its scale.
    GameObject* box(const std::string& name, Vec3 at, Vec3 size = Vec3(0.9f), GameObject* parent = nullptr) {
        GameObject* o = engine.createObject(name, parent);
        o->setPosition(at);
        o->addComponent<BoxCollider3D>()->size = size;
        return o;
    }
    GameObject* sphere(const std::string& name, Vec3 at, float radius) {
        GameObject* o = engine.createObject(name);
        o->setPosition(at);
        o->addComponent<SphereCollider3D>()->radius = radius;
        return o;
    }
    std::span<const RaycastHit> cast(Vec2 screen, float maxDistance = 100.0f) {
        return engine.physics3d().raycastAll(camera->screenPointToRay(screen), maxDistance);
    }
};

}  // namespace

TEST_F(Physics3DTest, TheCameraLooksAlongItsZWithXRightAndYUp) {
    // Perspective, 60 degrees vertical: the z = 0 plane at distance 10 spans
    // 10 * tan(30 deg) up and down from the middle.
    const float half = 10.0f * std::tan(glm::radians(30.0f));
    // With half = 5.77, the point (0, half, 0) lands on the top edge at 960 and half * 540 / 960
    // on the right edge at 540. In orthographic mode the view reaches 5 up and down instead.
    // Screen z is the distance along the view axis, so world z = 30 gives 40.
    struct Case { bool ortho; Vec3 world; Vec3 screen; };
    for (const Case& c : {Case{false, {0, 0, 0}, {270, 480, 10}},
                          Case{false, {0, half, 0}, {270, 960, 10}},
                          Case{false, {half * 540.0f / 960.0f, 0, 0}, {540, 480, 10}},
                          Case{false, {0, 0, 10}, {270, 480, 20}},
                          Case{true, {0, 5, 0}, {270, 960, 10}},
                          Case{true, {-5.0f * 540.0f / 960.0f, -5, 30}, {0, 0, 40}}}) {
        camera->orthographic = c.ortho;
        const Vec3 s = camera->worldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f) << c.ortho;
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f) << c.ortho;
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f) << c.ortho;
        const Vec3 v = camera->worldToViewportPoint(c.world);
        EXPECT_NEAR(v.x, c.screen.x / 540.0f, 1e-5f);
        EXPECT_NEAR(v.y, c.screen.y / 960.0f, 1e-5f);
    }
}

TEST_F(Physics3DTest, ScreenPointsAndRaysInvertEachOther) {
    struct Pose { Vec3 position; Quat rotation; };
    const std::vector<Pose> poses = {
        {{0, 0, -10}, identityRotation()},
        {{1, 2, -8}, glm::angleAxis(glm::radians(25.0f), glm::normalize(Vec3(1, 2, 0.5f)))},
        {{0, 0, -10}, rotationZ(30.0f)},
    };
    const std::vector<Vec3> points = {{0, 0, 0}, {2.5f, -3.0f, 0}, {-1.0f, 4.0f, 3.0f}, {0.3f, 0.2f, 40.0f}};
    for (bool ortho : {false, true})
        for (const Pose& pose : poses) {
            cameraObject->setPosition(pose.position);
            cameraObject->setRotation(pose.rotation);
            camera->orthographic = ortho;
            for (Vec3 w : points) {
                const Vec3 s = camera->worldToScreenPoint(w);
                // The way back is checked for points ahead of the camera; this guards that the
                // chosen points are.
                ASSERT_GT(s.z, 0.0f);
                // Drops the depth, which the ray cannot know; it has to pass through w wherever w
                // lies along it.
                const Ray r = camera->screenPointToRay(Vec2(s));
                EXPECT_NEAR(glm::length(r.direction), 1.0f, 1e-5f);
                EXPECT_LT(distanceToLine(r, w), 1e-3f) << "ortho " << ortho;
                // The distance to the line alone would also accept a ray pointing the opposite
                // way.
                EXPECT_GT(glm::dot(w - r.origin, r.direction), 0.0f) << "the point lies ahead";
                const Vec3 back = camera->screenToWorldPoint(s);
                EXPECT_LT(glm::length(back - w), 1e-3f) << "ortho " << ortho;
                const Vec3 viaViewport = camera->viewportToWorldPoint(camera->worldToViewportPoint(w));
                EXPECT_LT(glm::length(viaViewport - w), 1e-3f);
            }
        }
}

TEST_F(Physics3DTest, ARayHitsExactlyTheCollidersInItsPathWithinTheDistance) {
    const Vec2 pointer(400.0f, 700.0f);  // off the middle, so the ray is slanted in perspective
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        Engine e;
        GameObject* cam = e.createObject("camera");
        cam->setPosition({0.0f, 0.0f, -10.0f});
        auto* c = cam->addComponent<Camera>();
        c->orthographic = ortho;
        const Ray ray = c->screenPointToRay(pointer);
        // Puts an object at a known distance along the ray, so along is also the distance to its
        // centre as the cast measures it; sideways moves it off the ray.
        auto place = [&](const std::string& name, float along, Vec3 sideways = Vec3(0.0f)) {
            GameObject* o = e.createObject(name);
            o->setPosition(ray.at(along) + sideways);
            return o;
        };
        place("gem", 9.7f)->addComponent<BoxCollider3D>()->size = Vec3(0.9f);
        place("behind the gem", 30.0f)->addComponent<SphereCollider3D>()->radius = 0.5f;
        place("beside", 9.7f, {1.5f, 0.0f, 0.0f})->addComponent<BoxCollider3D>()->size = Vec3(0.9f);
        // A cube's corner is at most 0.45 * sqrt(3), about 0.78, from its centre, so the nearest
        // part of this one is at about 100.2, past the limit of 100.
        place("too far", 101.0f)->addComponent<BoxCollider3D>()->size = Vec3(0.9f);
        place("off", 12.0f)->addComponent<BoxCollider3D>()->setEnabled(false);
        place("inactive", 14.0f)->addComponent<SphereCollider3D>();
        e.findAll("inactive")[0]->setActive(false);
        GameObject* parent = place("parent off", 16.0f);
        // The child itself stays active; its parent's state is what takes it out.
        e.createObject("child of inactive", parent)->addComponent<SphereCollider3D>();
        parent->setActive(false);
        place("behind the camera", -5.0f)->addComponent<BoxCollider3D>();

        const auto hits = e.physics3d().raycastAll(ray, 100.0f);
        EXPECT_EQ(names(hits), (std::set<std::string>{"gem", "behind the gem"}));
        for (const RaycastHit& h : hits) {
            EXPECT_EQ(h.object, h.collider->owner());
            EXPECT_LT(glm::length(h.point - ray.at(h.distance)), 1e-4f);
            const float centre = h.object->name() == "gem" ? 9.7f : 30.0f;
            EXPECT_LT(h.distance, centre);  // the entry, on the near side
            // The same 0.78 bounds how far before its centre the gem can be entered; the sphere is
            // entered 0.5 before.
            EXPECT_GT(h.distance, centre - 0.8f);
        }
    }
}

TEST_F(Physics3DTest, BoxesAndSpheresTakeTheirObjectsPlacementAndScale) {
    // A ray straight down the camera's view axis through (x, y).
    struct Case { const char* name; Vec2 at; bool hit; float distance; };
    GameObject* holder = engine.createObject("holder");
    holder->setLocalScale({2.0f, 2.0f, 2.0f});
    holder->setRotation(rotationZ(90.0f));
    // Local x is world y; 1 x 0.5 x 1 scaled by (4, 1, 1) then 2: 8 tall, 1 wide, 2 deep.
    GameObject* bar = box("bar", {0.0f, 0.0f, 0.0f}, {1.0f, 0.5f, 1.0f}, holder);
    bar->setLocalScale({4.0f, 1.0f, 1.0f});
    bar->getComponent<BoxCollider3D>()->center = {0.25f, 0.0f, 0.0f};  // 0.25 * 8 = 2 up in the world
    GameObject* ball = sphere("ball", {5.0f, 0.0f, 0.0f}, 0.5f);
    ball->setLocalScale({1.0f, 3.0f, 1.0f});  // the largest axis scales the radius

    // After the quarter turn and the scales the bar covers y from -4 + 2 = -2 to 4 + 2 = 6. Its
    // front is at z = -1, hence the distance 9 from z = -10. The ball's radius becomes 0.5 * 3 =
    // 1.5: its front is 8.5 away, and 1.4 hits while 1.6 misses.
    for (const Case& c : {Case{"inside the bar's top", {0.0f, 5.9f}, true, 9.0f},
                          Case{"past the bar's top", {0.0f, 6.1f}, false, 0.0f},
                          Case{"inside the bar's bottom", {0.0f, -1.9f}, true, 9.0f},
                          Case{"past the bar's bottom", {0.0f, -2.1f}, false, 0.0f},
                          Case{"beside the bar", {0.6f, 0.0f}, false, 0.0f},
                          Case{"ball centre", {5.0f, 0.0f}, true, 8.5f},
                          Case{"ball, scaled reach", {5.0f, 1.4f}, true, 0.0f},
                          Case{"past the ball", {5.0f, 1.6f}, false, 0.0f}}) {
        SCOPED_TRACE(c.name);
        const Ray r{{c.at, -10.0f}, {0.0f, 0.0f, 1.0f}};
        const auto hits = engine.physics3d().raycastAll(r, 100.0f);
        ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
        if (c.hit && c.distance > 0.0f) {
            EXPECT_NEAR(hits[0].distance, c.distance, 1e-4f);
        }
        // The collider's own test agrees with the cast.
        float d = 0.0f;
        // No ray here meets both shapes, so either one answering yes is enough to compare with the
        // cast.
        const bool direct = bar->getComponent<BoxCollider3D>()->raycast(r, 100.0f, d) ||
                            ball->getComponent<SphereCollider3D>()->raycast(r, 100.0f, d);
        EXPECT_EQ(direct, c.hit);
    }
}

TEST_F(Physics3DTest, ARayFromInsideOrWithoutDirectionHitsNothing) {
    box("room", {0.0f, 0.0f, 0.0f}, Vec3(50.0f));
    sphere("bubble", {0.0f, 0.0f, 0.0f}, 30.0f);
    // From the centre both surfaces lie ahead, yet a ray that starts inside a shape has no entry
    // and reports nothing.
    EXPECT_TRUE(engine.physics3d().raycastAll({{0, 0, 0}, {0, 0, 1}}, 100.0f).empty());
    // A zero direction cannot be normalized, so it gives an empty result, as does the negative
    // distance on the next line.
    EXPECT_TRUE(engine.physics3d().raycastAll({{0, 0, -200}, {0, 0, 0}}, 1000.0f).empty());
    EXPECT_TRUE(engine.physics3d().raycastAll({{0, 0, -200}, {0, 0, 1}}, -1.0f).empty());
    // A direction that is not unit length still finds both, at true distances.
    const auto hits = engine.physics3d().raycastAll({{0, 0, -200}, {0, 0, 5}}, 1000.0f);
    ASSERT_EQ(hits.size(), 2u);
    // The direction is brought to unit length first: 200 - 25 = 175 and 200 - 30 = 170. Used as
    // given, a length of 5 would report 35 and 34.
    for (auto& h : hits) EXPECT_NEAR(h.distance, h.object->name() == "room" ? 175.0f : 170.0f, 1e-3f);
}

TEST_F(Physics3DTest, TheSameRayAfterAChangeSeesTheChange) {
    const Vec2 middle(270.0f, 480.0f);
    // Each change is made between two casts of one and the same ray, which tells whether an answer
    // kept from earlier is dropped in time.
    enum class Change { Move, MoveParent, Deactivate, DeactivateParent, Disable, DestroyCollider,
                        DestroyObject, AddInPath, Grow, Reactivate };
    struct Case { Change change; bool hitAfter; };
    for (const Case& c : {Case{Change::Move, false}, Case{Change::MoveParent, false},
                          Case{Change::Deactivate, false}, Case{Change::DeactivateParent, false},
                          Case{Change::Disable, false}, Case{Change::DestroyCollider, false},
                          Case{Change::DestroyObject, false}, Case{Change::AddInPath, true},
                          Case{Change::Grow, true}, Case{Change::Reactivate, true}}) {
        SCOPED_TRACE(int(c.change));
        Engine e;
        GameObject* cam = e.createObject("camera");
        cam->setPosition({0.0f, 0.0f, -10.0f});
        auto* lens = cam->addComponent<Camera>();
        GameObject* gem = e.createObject("gem");
        GameObject* hit = e.createObject("hit", gem);
        auto* collider = hit->addComponent<BoxCollider3D>();
        collider->size = Vec3(0.9f);
        // A cube of 0.9 at x = 3 begins at 2.55 and misses the middle ray; grown to 7 wide it
        // reaches back to -0.5 and is hit.
        if (c.change == Change::AddInPath || c.change == Change::Grow) hit->setPosition({3.0f, 0.0f, 0.0f});
        if (c.change == Change::Reactivate) gem->setActive(false);
        const bool hitBefore = c.change != Change::AddInPath && c.change != Change::Grow && c.change != Change::Reactivate;

        auto hits = [&] { return e.physics3d().raycastAll(lens->screenPointToRay(middle), 100.0f); };
        ASSERT_EQ(hits().size(), hitBefore ? 1u : 0u);
        ASSERT_EQ(hits().size(), hitBefore ? 1u : 0u);  // the remembered answer

        switch (c.change) {
            case Change::Move: hit->setPosition({2.0f, 0.0f, 0.0f}); break;
            case Change::MoveParent: gem->setPosition({0.0f, 2.0f, 0.0f}); break;
            case Change::Deactivate: hit->setActive(false); break;
            case Change::DeactivateParent: gem->setActive(false); break;
            case Change::Disable: collider->setEnabled(false); break;
            // Destruction takes effect at the end of a frame, and 0.001 is too short for a physics
            // step, so the cast must notice the removal without one.
            case Change::DestroyCollider: e.destroy(collider); e.frame(0.001); break;
            case Change::DestroyObject: e.destroy(gem); e.frame(0.001); break;
            case Change::AddInPath: e.createObject("new")->addComponent<SphereCollider3D>(); break;
            case Change::Grow: collider->size = Vec3(7.0f, 1.0f, 1.0f); e.frame(0.02); break;  // fields: seen from the next step
            case Change::Reactivate: gem->setActive(true); break;
        }
        EXPECT_EQ(hits().size(), c.hitAfter ? 1u : 0u);
    }
}

TEST_F(Physics3DTest, RigidBodiesMoveTheirObjectsEachPhysicsStep) {
    struct Case { Vec3 velocity; bool gravity; bool active; Vec3 after10Steps; };
    const float g = 9.81f, t = 0.2f;
    // Ten steps of 0.02 are 0.2 s, so speed 3 gives 0.6. Under gravity each step updates the speed
    // before the position: the drops add up as 1 + 2 + ... + 10 = 55 times g * 0.0004, about
    // 0.216, not the 0.196 of g * t * t / 2.
    for (const Case& c : {Case{{3, 3, 0}, false, true, {0.6f, 0.6f, 0}},
                          Case{{0, 0, 0}, true, true, {0, -g * 0.02f * 0.02f * (10 * 11 / 2), 0}},
                          Case{{-5, -5, 0}, false, false, {0, 0, 0}}}) {
        Engine e;
        GameObject* piece = e.createObject("Triangle 0");
        auto* body = piece->addComponent<RigidBody3D>();
        body->velocity = c.velocity;
        body->useGravity = c.gravity;
        piece->setActive(c.active);
        for (int i = 0; i < 10; ++i) e.frame(0.02);
        EXPECT_NEAR(glm::length(piece->position() - c.after10Steps), 0.0f, 1e-4f);
        if (c.gravity) {
            EXPECT_NEAR(body->velocity.y, -g * t, 1e-4f);
        }
    }
}

namespace {

// What every collider's own exact test says about a ray: the truth the cast must match.
std::set<std::pair<Collider3D*, float>> bruteForce(Engine& e, const Ray& ray, float maxDistance) {
    // Collects each active collider that is hit, with the distance its own test returns. The pairs
    // are compared exactly, so the cast must arrive at the very same float and not just at a close
    // one.
    std::set<std::pair<Collider3D*, float>> out;
    e.forEachActive<Collider3D>([&](Collider3D& c) {
        float d = 0.0f;
        if (c.raycast(ray, maxDistance, d)) out.insert({&c, d});
    });
    return out;
}
std::set<std::pair<Collider3D*, float>> asSet(std::span<const RaycastHit> hits) {
    std::set<std::pair<Collider3D*, float>> out;
    for (const RaycastHit& h : hits) out.insert({h.collider, h.distance});
    return out;
}

// Casts the same ray during physics steps, as gems do, and keeps what it saw.
class StepCaster : public Component {
    // Both answers are taken inside onPhysics because objects may move again before the frame
    // ends, when a later comparison would no longer describe what the cast saw.
    PLK_COMPONENT(StepCaster)
public:
    Ray ray;
    std::vector<std::set<std::string>> seen;
    std::vector<bool> agreed;  // with every collider's own test, at the same moment
    void onPhysics() override {
        const auto hits = engine().physics3d().raycastAll(ray, 100.0f);
        seen.push_back(names(hits));
        agreed.push_back(asSet(hits) == bruteForce(engine(), ray, 100.0f));
    }
};

// Does one thing to a target on the first physics step.
class StepChanger : public Component {
    // Where it stands among its object's components decides whether a StepCaster runs before or
    // after the change.
    PLK_COMPONENT(StepChanger)
public:
    std::function<void()> change;
    void onPhysics() override {
        if (change) change();
        // Clearing the function keeps later steps from repeating the change.
        change = nullptr;
    }
};

}  // namespace

TEST_F(Physics3DTest, ACrowdOfCollidersAnswersExactlyAsEachOnesOwnTest) {
    // A fixed seed gives the same crowd and rays on each run, so a failing ray number can be
    // looked at again.
    Random rnd(7);
    auto v3 = [&](float lo, float hi) { return Vec3(rnd.uniform(lo, hi), rnd.uniform(lo, hi), rnd.uniform(lo, hi)); };
    std::vector<GameObject*> objects;
    GameObject* group = engine.createObject("group");
    group->setRotation(rotationZ(20.0f));
    for (int i = 0; i < 400; ++i) {
        GameObject* o = engine.createObject("c" + std::to_string(i), i % 5 == 0 ? group : nullptr);
        o->setPosition(v3(-8.0f, 8.0f));
        // The small offset keeps a vector of zeros, which cannot be normalized, out of practical
        // reach.
        o->setRotation(glm::angleAxis(rnd.uniform(0.0f, 6.28f), glm::normalize(v3(-1.0f, 1.0f) + Vec3(0.01f))));
        o->setLocalScale(v3(0.3f, 2.0f));
        // Odd indices get boxes and even ones spheres. The resize loop below relies on this: it
        // visits 1, 7, 13 and so on, where getComponent finds a box.
        if (i % 2) o->addComponent<BoxCollider3D>()->size = v3(0.1f, 1.5f);
        else o->addComponent<SphereCollider3D>()->radius = rnd.uniform(0.05f, 0.8f);
        if (i % 17 == 0) o->getComponent<Collider3D>()->setEnabled(false);
        if (i % 23 == 0) o->setActive(false);
        objects.push_back(o);
    }
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        int withHits = 0;
        for (int k = 0; k < 300; ++k) {
            const Ray ray{v3(-12.0f, 12.0f), glm::normalize(v3(-1.0f, 1.0f) + Vec3(1e-3f))};
            const float reach = rnd.uniform(0.0f, 30.0f);
            const auto expected = bruteForce(engine, ray, reach);
            // A failed ASSERT leaves this lambda, not the whole test, so the second check still
            // runs.
            ASSERT_EQ(asSet(engine.physics3d().raycastAll(ray, reach)), expected) << "ray " << k;
            withHits += !expected.empty();
        }
        // Without this floor, rays that all missed would agree with bruteForce and prove nothing.
        EXPECT_GT(withHits, 40);  // the rays do cross the crowd
    };
    check("as built");
    // Moves, growth, switches and removals between frames, then more rays.
    for (std::size_t i = 0; i < objects.size(); i += 2) objects[i]->setPosition(v3(-8.0f, 8.0f));
    // Scaling the group moves and resizes its children, every fifth object, without a call on any
    // of them.
    group->setLocalScale(Vec3(1.5f));
    for (std::size_t i = 1; i < objects.size(); i += 6) objects[i]->getComponent<BoxCollider3D>()->size = v3(0.5f, 3.0f);
    for (std::size_t i = 3; i < objects.size(); i += 8) objects[i]->getComponent<Collider3D>()->setEnabled(false);
    for (std::size_t i = 0; i < objects.size(); i += 23) objects[i]->setActive(true);
    for (std::size_t i = 7; i < objects.size(); i += 31) engine.destroy(objects[i]);
    // The step makes the directly written sizes count and carries out the destructions; objects
    // still holds the removed addresses, so it must not be walked after this.
    engine.frame(0.02);
    check("after changes and a step");
}

TEST_F(Physics3DTest, CastsWithinOneStepSeeMovesAndSwitchesMadeBeforeThem) {
    // The ray runs along x at y = 0.3; "target", a unit box, starts on it at y = 0 or off it at y = 3.
    enum class Order { ChangeThenCast, CastChangeCast };
    // seen lists what each cast found, in order. In one CastChangeCast step that is before and
    // after the change; for the destruction it is the first and the second step.
    struct Case { const char* name; Order order; bool startOnPath; std::function<void(GameObject&)> change;
                  std::vector<std::set<std::string>> seen; };
    const std::set<std::string> none, target{"target"};
    const std::vector<Case> cases = {
        {"moved onto the path, then cast", Order::ChangeThenCast, false,
         [](GameObject& t) { t.setPosition({0.0f, 0.0f, 0.0f}); }, {target}},
        {"parent moved onto the path, then cast", Order::ChangeThenCast, false,
         [](GameObject& t) { t.parent()->setPosition({0.0f, -3.0f, 0.0f}); }, {target}},
        {"moved onto the path between two casts", Order::CastChangeCast, false,
         [](GameObject& t) { t.setPosition({0.0f, 0.0f, 0.0f}); }, {none, target}},
        {"parent moved onto the path between two casts", Order::CastChangeCast, false,
         [](GameObject& t) { t.parent()->setPosition({0.0f, -3.0f, 0.0f}); }, {none, target}},
        {"moved off the path between two casts", Order::CastChangeCast, true,
         [](GameObject& t) { t.setPosition({0.0f, 3.0f, 0.0f}); }, {target, none}},
        {"disabled between two casts", Order::CastChangeCast, true,
         [](GameObject& t) { t.getComponent<Collider3D>()->setEnabled(false); }, {target, none}},
        {"deactivated between two casts", Order::CastChangeCast, true,
         [](GameObject& t) { t.setActive(false); }, {target, none}},
        {"parent deactivated between two casts", Order::CastChangeCast, true,
         [](GameObject& t) { t.parent()->setActive(false); }, {target, none}},
        {"shrunk away between two casts", Order::CastChangeCast, true,
         [](GameObject& t) { t.setLocalScale(Vec3(0.01f)); }, {target, none}},
        {"destroyed, then cast in the next step", Order::ChangeThenCast, true,
         [](GameObject& t) { t.engine().destroy(&t); }, {target, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        GameObject* holder = e.createObject("holder");
        GameObject* t = e.createObject("target", holder);
        // The holder stands at the origin, so the target's 3 is also its offset from the parent;
        // moving the holder to -3 brings it to 0, where the unit box reaches up to 0.5 and covers
        // the ray at 0.3.
        t->setPosition({0.0f, c.startOnPath ? 0.0f : 3.0f, 0.0f});
        t->addComponent<BoxCollider3D>();
        const Ray ray{{-20.0f, 0.3f, 0.0f}, {1.0f, 0.0f, 0.0f}};
        GameObject* driver = e.createObject("driver");
        StepCaster* first = nullptr;
        // Components on one object run their onPhysics in the order they were added, so caster,
        // changer, caster gives a look before and after the change within one step.
        if (c.order == Order::CastChangeCast) {
            first = driver->addComponent<StepCaster>();
            first->ray = ray;
        }
        driver->addComponent<StepChanger>()->change = [&] { c.change(*t); };
        auto* caster = driver->addComponent<StepCaster>();
        caster->ray = ray;
        e.frame(0.02);
        // Two casts in one step: what the first and the second saw.
        std::vector<std::set<std::string>> seen;
        if (first) seen.push_back(first->seen.at(0));
        seen.push_back(caster->seen.at(0));
        // Two looks without a first caster mark the destruction case: the target is still hit in
        // the step that destroys it, and is gone in the next.
        if (c.seen.size() == 2 && !first) {  // the destruction takes effect at the frame's end
            e.frame(0.02);
            seen.push_back(caster->seen.at(1));
        }
        EXPECT_EQ(seen, c.seen);
        for (bool ok : caster->agreed) EXPECT_TRUE(ok);
    }
}

TEST_F(Physics3DTest, GemsMovedByTwoDPhysicsAreHitWhereTheyAreEachStep) {
    // Gems fall through a horizontal ray; each step's cast agrees with the colliders' own tests.
    Engine e;
    GameObject* floor = e.createObject("floor");
    floor->setPosition({0.0f, -6.0f, 0.0f});
    floor->addComponent<BoxCollider2D>()->setSize({20.0f, 1.0f});
    for (int i = 0; i < 12; ++i) {
        GameObject* g = e.createObject("gem " + std::to_string(i));
        // Each gem starts 0.7 higher than the one before, so they cross the ray at y = 0 one after
        // another and not all at once.
        g->setPosition({-3.0f + 0.55f * float(i), 2.0f + 0.7f * float(i), 0.0f});
        g->addComponent<RigidBody2D>();
        g->addComponent<CircleCollider2D>()->setRadius(0.45f);
        e.createObject("hit", g)->addComponent<SphereCollider3D>()->radius = 0.45f;
    }
    auto* caster = e.createObject("pointer")->addComponent<StepCaster>();
    caster->ray = {{-20.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    for (int i = 0; i < 150; ++i) e.frame(0.02);
    ASSERT_EQ(caster->seen.size(), 150u);
    // The colliders all sit on objects called hit, so seen cannot tell gems apart; whether a set
    // is empty is what counts here.
    int hitSteps = 0, missSteps = 0;
    for (std::size_t i = 0; i < caster->seen.size(); ++i) {
        EXPECT_TRUE(caster->agreed[i]) << "step " << i;
        (caster->seen[i].empty() ? missSteps : hitSteps) += 1;
    }
    EXPECT_GT(hitSteps, 10);   // gems crossed the ray
    EXPECT_GT(missSteps, 10);  // and the ray was clear at times
}

TEST_F(Physics3DTest, EachCameraMeasuresItsOwnEnginesScreen) {
    EngineConfig wide;
    wide.screenWidth = 1200;
    wide.screenHeight = 800;
    Engine other(std::move(wide));  // made after the fixture's engine
    auto* there = other.createObject("camera")->addComponent<Camera>();
    EXPECT_EQ(camera->pixelWidth(), 540);
    EXPECT_EQ(camera->pixelHeight(), 960);
    EXPECT_EQ(there->pixelWidth(), 1200);
    EXPECT_EQ(there->pixelHeight(), 800);
    // The second camera stands at the origin, so the point in front of it is at z = 10; both
    // middles are half their own engine's width, 270 and 600.
    EXPECT_NEAR(camera->worldToScreenPoint({0, 0, 0}).x, 270.0f, 1e-3f);
    EXPECT_NEAR(there->worldToScreenPoint({0, 0, 10}).x, 600.0f, 1e-3f);
}

TEST_F(Physics3DTest, BodiesWithCollidersMeetAndThoseWithoutPassThrough) {
    struct Case { const char* name; bool colliders; bool sphere; bool passThrough; };
    for (const Case& c : {Case{"boxes", true, false, false}, Case{"spheres", true, true, false},
                          Case{"no colliders", false, false, true}}) {
        SCOPED_TRACE(c.name);
        Engine e;
        // Both shapes are 0.6 wide. Closing at 10 units a second they meet after (4 - 0.6) / 10 =
        // 0.34 s, and 0.2 of approach per step is too little to jump across each other.
        auto make = [&](float x, float vx) {
            GameObject* o = e.createObject("piece");
            o->setPosition({x, 0.0f, 0.0f});
            if (c.colliders && c.sphere) o->addComponent<SphereCollider3D>()->radius = 0.3f;
            else if (c.colliders) o->addComponent<BoxCollider3D>()->size = Vec3(0.6f);
            auto* b = o->addComponent<RigidBody3D>();
            b->useGravity = false;
            b->velocity = {vx, 0.0f, 0.0f};
            return b;
        };
        RigidBody3D* left = make(-2.0f, 5.0f);
        RigidBody3D* right = make(2.0f, -5.0f);
        for (int i = 0; i < 50; ++i) e.frame(0.02);
        const float l = left->gameObject().position().x, r = right->gameObject().position().x;
        if (c.passThrough) {
            // One second at speed 5 takes the left piece from -2 to 3 and the right one from 2 to
            // -3.
            EXPECT_NEAR(l, 3.0f, 1e-3f);
            EXPECT_NEAR(r, -3.0f, 1e-3f);
        } else {
            EXPECT_LT(l, r) << "they met";
            EXPECT_LE(left->velocity.x, 0.5f) << "the contact took the left one's speed";
            EXPECT_GE(right->velocity.x, -0.5f);
        }
    }
}

TEST_F(Physics3DTest, AnObjectMovedFromOutsideTakesItsBodyAlong) {
    GameObject* piece = engine.createObject("Triangle 0");
    piece->addComponent<BoxCollider3D>()->size = {0.3f, 0.3f, 0.0f};  // flat, as a triangle's box is
    auto* body = piece->addComponent<RigidBody3D>();
    body->useGravity = false;
    body->velocity = {1.0f, 1.0f, 0.0f};
    for (int i = 0; i < 5; ++i) engine.frame(0.02);
    EXPECT_NEAR(glm::length(piece->position() - Vec3(0.1f, 0.1f, 0.0f)), 0.0f, 1e-4f);
    piece->setPosition({10.0f, 0.0f, 0.0f});
    body->velocity = {0.0f, -2.0f, 0.0f};  // a new velocity counts from the next step
    engine.frame(0.02);
    // Starts from where the object was put, not from where the body was: one step at -2 gives
    // -0.04 in y, and x stays at 10.
    EXPECT_NEAR(glm::length(piece->position() - Vec3(10.0f, -0.04f, 0.0f)), 0.0f, 1e-4f);
    // The ray finds it where the body left it.
    const auto hits = engine.physics3d().raycastAll({{10.0f, -0.04f, -5.0f}, {0.0f, 0.0f, 1.0f}}, 100.0f);
    EXPECT_EQ(names(hits), (std::set<std::string>{"Triangle 0"}));
}

TEST_F(Physics3DTest, ABodyAtRestLeavesItsObjectUntouched) {
    GameObject* piece = engine.createObject("still");
    piece->setPosition({1.0f, 2.0f, 3.0f});
    piece->setRotation(glm::angleAxis(glm::radians(33.0f), glm::normalize(Vec3(1.0f, 2.0f, 3.0f))));
    // With the box off centre and the object turned, a pose sent to the simulation and back could
    // pick up rounding that the exact comparisons below would notice.
    piece->addComponent<BoxCollider3D>()->center = {0.3f, -0.2f, 0.1f};
    piece->addComponent<RigidBody3D>()->useGravity = false;
    const Vec3 p = piece->position();
    const Quat r = piece->rotation();
    engine.frame(0.02);
    // Read after the first step, so whatever setting up the body does is not counted.
    const std::uint64_t version = piece->transformVersion();
    for (int i = 0; i < 10; ++i) engine.frame(0.02);
    EXPECT_EQ(piece->position(), p);
    EXPECT_EQ(piece->rotation(), r);
    EXPECT_EQ(piece->transformVersion(), version) << "nothing was written";
}

TEST_F(Physics3DTest, ShatterPiecesOnOneSpotDriftApartAndLeaveNothingBehind) {
    // Many pieces made at one place in one frame, flying on diagonals, destroyed within a second.
    Random rnd(3);
    // A Ref tests false once its object is destroyed, which a raw pointer could not tell.
    std::vector<Ref<GameObject>> pieces;
    for (int i = 0; i < 120; ++i) {
        GameObject* o = engine.createObject("Triangle " + std::to_string(i % 40));
        o->setRotation(rotationZ(float(i)));
        o->addComponent<BoxCollider3D>()->size = {0.25f, 0.2f, 0.02f};
        auto* b = o->addComponent<RigidBody3D>();
        b->useGravity = false;
        const float r = rnd.uniform(-20.0f, 20.0f);
        b->velocity = {r, r, 0.0f};
        // Lifetimes run from 0.5 to 1 s. The spread is measured after 11 steps, or 0.22 s, while
        // all pieces exist; 61 steps make 1.22 s, by which time the last is gone.
        engine.destroy(o, 0.5f + rnd.uniform(0.0f, 0.5f));
        pieces.push_back(o);
    }
    engine.frame(0.02);
    EXPECT_EQ(engine.physics3d().simulatedBodies(), 120);
    for (int i = 0; i < 10; ++i) engine.frame(0.02);
    float spread = 0.0f;
    for (auto& p : pieces) spread = std::max(spread, glm::length(p->position()));
    EXPECT_GT(spread, 3.0f);
    for (int i = 0; i < 50; ++i) engine.frame(0.02);
    for (auto& p : pieces) EXPECT_FALSE(p);
    EXPECT_EQ(engine.physics3d().simulatedBodies(), 0);
}

TEST_F(Physics3DTest, ABoxAddedBesideAMeshFitsItUnlessCopied) {
    auto triangle = std::make_shared<Mesh>();
    // The corners span -0.2 to 0.4 in x and 0.1 to 0.5 in y, so the fitted box is centred on (0.1,
    // 0.3) and measures 0.6 by 0.4.
    triangle->positions = {{-0.2f, 0.1f, 0.0f}, {0.4f, 0.1f, 0.0f}, {0.1f, 0.5f, 0.0f}};
    triangle->submeshes = {{0, 1, 2, 2, 1, 0}};
    GameObject* piece = engine.createObject("Triangle 0");
    // The mesh has to be in place before the box is added, since the fit happens as the collider
    // is added.
    piece->addComponent<MeshFilter>()->sharedMesh = triangle;
    auto* box = piece->addComponent<BoxCollider3D>();
    EXPECT_LT(glm::length(box->center - Vec3(0.1f, 0.3f, 0.0f)), 1e-6f);
    EXPECT_LT(glm::length(box->size - Vec3(0.6f, 0.4f, 0.0f)), 1e-6f);
    // Flat as it is, the ray finds it.
    EXPECT_EQ(names(engine.physics3d().raycastAll({{0.1f, 0.3f, -5.0f}, {0, 0, 1}}, 100.0f)),
              (std::set<std::string>{"Triangle 0"}));

    // Without a filter, or with one that holds no mesh, the box keeps its defaults.
    for (bool filter : {false, true}) {
        GameObject* o = engine.createObject("plain");
        if (filter) o->addComponent<MeshFilter>();
        EXPECT_EQ(o->addComponent<BoxCollider3D>()->size, Vec3(1.0f)) << filter;
    }
    // A template's own box survives cloning beside its mesh.
    box->size = Vec3(2.0f);
    // The copy has the same mesh, so fitting its box anew would turn 2.0 back into 0.6 by 0.4 by
    // 0.
    GameObject* copy = engine.clone(*piece);
    EXPECT_EQ(copy->getComponent<BoxCollider3D>()->size, Vec3(2.0f));
    EXPECT_EQ(copy->getComponent<BoxCollider3D>()->center, box->center);
}
