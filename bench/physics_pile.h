#pragma once
// The physics benchmarks' shared scene: a container of gems that each cast the
// pointer ray every physics step, built once on the engine and once directly on
// Box2D and Bullet, and an interleaved timer that reports medians.
#include <box2d/box2d.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "timing.h"
#include "platform/engine.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"

namespace bench {

using namespace plk;

constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 600;     // 12 s of game time
constexpr int kMostSettleSteps = 3000;  // a pile that may sleep gets this long to fall asleep
const Vec2 kPointer(270.0f, 200.0f);  // over the lower pile

// A container that keeps the pile about nine rows deep whatever its size.
struct Layout {
    int gems = 60;
    int columns = 7;
    float halfWidth = 3.5f;
    explicit Layout(int n) : gems(n) {
        columns = std::max(7, int(std::lround(7.0 * std::sqrt(double(n) / 60.0))));
        halfWidth = 0.5f * float(columns);
    }
    struct Wall { Vec2 at, size; };
    std::vector<Wall> walls() const {
        const float height = 1.2f * float(gems / columns) + 8.0f;
        return {{{0.0f, -4.0f}, {2.0f * halfWidth + 1.0f, 0.5f}},
                {{-halfWidth - 0.25f, height * 0.5f - 4.0f}, {0.5f, height}},
                {{halfWidth + 0.25f, height * 0.5f - 4.0f}, {0.5f, height}}};
    }
    // Where the gems start: a row at a time, a little staggered.
    Vec2 spawnAt(int i) const {
        return {-halfWidth + 0.8f + 0.9f * float(i % columns) + 0.07f * float(i % 3), -3.0f + 1.0f * float(i / columns)};
    }
};

inline std::vector<Vec2> hexagon() {
    std::vector<Vec2> p;
    for (int k = 0; k < 6; ++k) {
        const float a = glm::radians(60.0f * float(k));
        p.push_back(0.45f * Vec2(std::cos(a), std::sin(a)));
    }
    return p;
}

// What a gem does every physics step: a ray from the main camera through the pointer,
// and a look for its own hit colliders among the hits.
// With `touch` set it first moves that object a hair, as game code may between two
// gems' casts.
class PointerTest : public Component {
    PLK_COMPONENT(PointerTest)
public:
    long hits = 0;
    GameObject* touch = nullptr;
    void onPhysics() override {
        if (touch) touch->setLocalPosition(touch->localPosition() + Vec3(0.0f, 0.0f, 1e-6f));
        Camera* cam = engine().mainCamera();
        if (!cam) return;
        for (const RaycastHit& h : engine().physics3d().raycastAll(cam->screenPointToRay(kPointer), 100.0f))
            if (h.object->parent() == owner()) ++hits;
    }
};

inline int awakeBodies(b2World& w) {
    int n = 0;
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext()) n += b->GetType() == b2_dynamicBody && b->IsAwake();
    return n;
}

// Steps a world until it has settled: the usual time, and for a pile that may
// sleep until every gem sleeps (both sides then time the same still pile).
template <class Step>
void settle(b2World& w, bool allowSleep, Step&& step) {
    for (int i = 0; i < kMostSettleSteps && (i < kSettleSteps || (allowSleep && awakeBodies(w) > 0)); ++i) step();
}

inline void setSleep(Engine& e, bool allowSleep) {
    static_cast<b2World*>(e.physics2d().nativeWorld())->SetAllowSleeping(allowSleep);
}

// The camera, the mouse collider and the container; `gems` gems with hit colliders
// that cast the pointer ray when asked, each after moving a marker of its own when
// `touches`.
inline void buildEnginePile(Engine& e, const Layout& l, bool casts, bool touches = false) {
    GameObject* cam = e.createObject("Main Camera");
    cam->setPosition({0.0f, 0.0f, -10.0f});
    cam->addComponent<Camera>();
    GameObject* mouse = e.createObject("mouse collider");
    mouse->setPosition({0.0f, 0.0f, 1.0f});
    mouse->addComponent<BoxCollider3D>()->size = {200.0f, 200.0f, 0.1f};
    const char* wallNames[] = {"gem container bottom", "gem container left", "gem container right"};
    const auto walls = l.walls();
    for (int i = 0; i < 3; ++i) {
        GameObject* w = e.createObject(wallNames[i]);
        w->setPosition({walls[i].at, 0.0f});
        w->addComponent<BoxCollider2D>()->setSize(walls[i].size);
    }
    GameObject* live = e.createObject("live gems");
    for (int i = 0; i < l.gems; ++i) {
        GameObject* g = e.createObject("gem", live);
        g->setPosition({l.spawnAt(i), 0.0f});
        g->addComponent<RigidBody2D>();
        if (i % 2) g->addComponent<PolygonCollider2D>()->setPoints(hexagon());
        else g->addComponent<CircleCollider2D>()->setRadius(0.45f);
        if (casts) g->addComponent<PointerTest>()->touch = touches ? e.createObject("marker", g) : nullptr;
        e.createObject("hit", g)->addComponent<BoxCollider3D>()->size = Vec3(0.8f);
    }
}

struct EnginePile {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    EnginePile(const Layout& l, bool allowSleep, bool touches = false) {
        setSleep(*engine, allowSleep);
        buildEnginePile(*engine, l, true, touches);
        settle(*static_cast<b2World*>(engine->physics2d().nativeWorld()), allowSleep, [&] { frame(); });
    }
    void frame() { engine->frame(kStep); }
    b2World& box2d() const { return *static_cast<b2World*>(engine->physics2d().nativeWorld()); }
    Ray pointerRay() const { return engine->mainCamera()->screenPointToRay(kPointer); }
};

// The same container and gems on Box2D alone.
inline void buildBox2DPile(b2World& world, const Layout& l, std::vector<b2Body*>& gems) {
    for (const Layout::Wall& w : l.walls()) {
        b2BodyDef bd;
        bd.position = {w.at.x, w.at.y};
        b2PolygonShape box;
        box.SetAsBox(0.5f * w.size.x, 0.5f * w.size.y);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.friction = 0.4f;
        fd.restitution = 0.1f;
        world.CreateBody(&bd)->CreateFixture(&fd);
    }
    std::vector<b2Vec2> hex;
    for (Vec2 p : hexagon()) hex.push_back({p.x, p.y});
    for (int i = 0; i < l.gems; ++i) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = {l.spawnAt(i).x, l.spawnAt(i).y};
        bd.angularDamping = 0.05f;
        b2Body* b = world.CreateBody(&bd);
        b2CircleShape circle;
        circle.m_radius = 0.45f;
        b2PolygonShape polygon;
        polygon.Set(hex.data(), int(hex.size()));
        b2FixtureDef fd;
        fd.shape = i % 2 ? static_cast<b2Shape*>(&polygon) : &circle;
        fd.density = 1.0f;
        fd.friction = 0.4f;
        fd.restitution = 0.1f;
        b->CreateFixture(&fd);
        gems.push_back(b);
    }
}

// Bullet's filter groups on the raw side: hit boxes never pair with anything but
// rays find them; effect pieces pair with each other and rays find them too.
constexpr int kRawHitGroup = 2, kRawPieceGroup = 4, kRayMask = 1;

// Box2D and Bullet used directly for the same work: the Box2D step, the moved gems'
// hit boxes brought to Bullet, and one all-hits ray per gem.
struct RawPile {
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::vector<b2Body*> gems;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld rays{&dispatcher, &broadphase, &solver, &config};
    btBoxShape hitShape{btVector3(0.4f, 0.4f, 0.4f)};
    btBoxShape mouseShape{btVector3(100.0f, 100.0f, 0.05f)};
    btCollisionObject mouse;
    std::vector<std::unique_ptr<btCollisionObject>> hits;
    btVector3 from, to;
    btCollisionWorld::AllHitsRayResultCallback result{btVector3(0, 0, 0), btVector3(0, 0, 0)};
    long ownHits = 0;
    // Bullet's own ray test (its convex cast against every shape the tree finds)
    // instead of the tree walk and an exact box test.
    bool bulletRayTest = false;

    // The tree walk's finds, kept between casts.
    struct Finds final : btBroadphaseRayCallback {
        std::vector<const btCollisionObject*> objects;
        bool process(const btBroadphaseProxy* proxy) override {
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } finds;

    RawPile(const Layout& l, bool allowSleep, const Ray& pointer) {
        rays.setGravity(btVector3(0, 0, 0));
        world.SetAllowSleeping(allowSleep);
        buildBox2DPile(world, l, gems);
        mouse.setCollisionShape(&mouseShape);
        mouse.getWorldTransform().setOrigin(btVector3(0.0f, 0.0f, 1.0f));
        rays.addCollisionObject(&mouse, kRawHitGroup, kRayMask);
        for (b2Body* g : gems) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(&hitShape);
            o->setUserPointer(g);
            place(*o, *g);
            rays.addCollisionObject(o.get(), kRawHitGroup, kRayMask);
            hits.push_back(std::move(o));
        }
        from = btVector3(pointer.origin.x, pointer.origin.y, pointer.origin.z);
        const Vec3 end = pointer.at(100.0f);
        to = btVector3(end.x, end.y, end.z);
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            finds.m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            finds.m_signs[i] = finds.m_rayDirectionInverse[i] < 0.0f;
        }
        finds.m_lambda_max = dir.dot(to - from);
        settle(world, allowSleep, [&] { step(); });
    }
    // One gem's ray: the broadphase tree's walk, then Bullet's ray-box test in each
    // found box's own frame; whether the gem's own box is among the hits.
    int cast(std::size_t gem) {
        finds.objects.clear();
        broadphase.rayTest(from, to, finds);
        int own = 0;
        for (const btCollisionObject* o : finds.objects) {
            const btTransform& t = o->getWorldTransform();
            const btVector3 half = static_cast<const btBoxShape*>(o->getCollisionShape())->getHalfExtentsWithMargin();
            btScalar fraction = 1.0f;
            btVector3 normal;
            if (btRayAabb(t.invXform(from), t.invXform(to), -half, half, fraction, normal)) own += o == hits[gem].get();
        }
        return own;
    }
    int castWithRayTest(std::size_t gem) {
        result.m_collisionObjects.resize(0);
        result.m_hitFractions.resize(0);
        result.m_hitPointWorld.resize(0);
        result.m_hitNormalWorld.resize(0);
        result.m_collisionObject = nullptr;
        result.m_closestHitFraction = 1.0f;
        result.m_rayFromWorld = from;
        result.m_rayToWorld = to;
        rays.rayTest(from, to, result);
        int own = 0;
        for (int k = 0; k < result.m_collisionObjects.size(); ++k) own += result.m_collisionObjects[k] == hits[gem].get();
        return own;
    }
    static void place(btCollisionObject& o, const b2Body& g) {
        btTransform t;
        t.setOrigin(btVector3(g.GetPosition().x, g.GetPosition().y, 0.0f));
        t.setRotation(btQuaternion(btVector3(0, 0, 1), g.GetAngle()));
        o.setWorldTransform(t);
    }
    void step() {
        world.Step(kStep, 8, 3);
        for (auto& o : hits) {
            const auto* g = static_cast<const b2Body*>(o->getUserPointer());
            if (!g->IsAwake()) continue;  // only what moved
            place(*o, *g);
            rays.updateSingleAabb(o.get());
        }
        for (std::size_t i = 0; i < gems.size(); ++i) ownHits += bulletRayTest ? castWithRayTest(i) : cast(i);
    }
};


constexpr double kAim = 1.5;  // the engine's physics frame within this many raw steps

inline const char* verdict(double ratio) { return ratio <= kAim ? "within aim" : "OVER AIM"; }

}  // namespace bench
