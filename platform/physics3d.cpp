#include "platform/physics3d.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/mesh.h"
#include "platform/scene_ledger.h"
#include "platform/time.h"

namespace plk {

namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// A collider as the ray sees it, in world space.
struct WorldBox {
    Vec3 center{0.0f};
    Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 half{0.0f};
};
struct WorldSphere {
    Vec3 center{0.0f};
    float radius = 0.0f;
};

WorldBox worldBox(const GameObject& o, Vec3 center, Vec3 size) {
    WorldBox b;
    b.center = o.transformPoint(center);
    const Quat r = o.rotation();
    for (int i = 0; i < 3; ++i) {
        Vec3 unit(0.0f);
        unit[i] = 1.0f;
        b.axis[i] = r * unit;
    }
    b.half = 0.5f * glm::abs(size * o.lossyScale());
    return b;
}

WorldSphere worldSphere(const GameObject& o, Vec3 center, float radius) {
    const Vec3 s = glm::abs(o.lossyScale());
    return {o.transformPoint(center), std::abs(radius) * std::max({s.x, s.y, s.z})};
}

// Slab test. A ray that starts inside never enters, so it does not hit.
bool hitBox(const WorldBox& b, const Ray& ray, float maxDistance, float& distance) {
    const Vec3 d = ray.origin - b.center;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const float e = glm::dot(b.axis[i], d);
        const float f = glm::dot(b.axis[i], ray.direction);
        if (std::abs(f) < 1e-12f) {
            if (std::abs(e) > b.half[i]) return false;
            continue;
        }
        float t1 = (-b.half[i] - e) / f;
        float t2 = (b.half[i] - e) / f;
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    if (enter < 0.0f || enter > maxDistance) return false;
    distance = enter;
    return true;
}

bool hitSphere(const WorldSphere& s, const Ray& ray, float maxDistance, float& distance) {
    const Vec3 m = ray.origin - s.center;
    const float b = glm::dot(m, ray.direction);
    const float c = glm::dot(m, m) - s.radius * s.radius;
    if (c <= 0.0f) return false;  // starts inside
    if (b > 0.0f) return false;   // points away
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    const float t = -b - std::sqrt(disc);
    if (t < 0.0f || t > maxDistance) return false;
    distance = t;
    return true;
}

// Unit direction, or false for a ray that points nowhere.
bool normalised(const Ray& in, Ray& out) {
    const float len = glm::length(in.direction);
    if (!(len > 0.0f) || !std::isfinite(len) || !finite(in.origin)) return false;
    out.origin = in.origin;
    out.direction = in.direction / len;
    return true;
}

// The tree's boxes are a hair larger than the shapes, so that rounding in the
// tree's own ray test never drops a hit the exact test finds.
void padded(Vec3 lo, Vec3 hi, btVector3& min, btVector3& max) {
    const Vec3 pad = 1e-4f + 1e-5f * glm::max(glm::abs(lo), glm::abs(hi));
    min = bt(lo - pad);
    max = bt(hi + pad);
}

// Bounding boxes that keep a broken transform (NaN, inf) out of the tree's maths.
void boundsOf(const WorldBox& b, btVector3& min, btVector3& max) {
    Vec3 reach(0.0f);
    for (int i = 0; i < 3; ++i) reach += glm::abs(b.axis[i]) * b.half[i];
    if (!finite(b.center) || !finite(reach)) reach = Vec3(0.0f);
    const Vec3 c = finite(b.center) ? b.center : Vec3(0.0f);
    padded(c - reach, c + reach, min, max);
}
void boundsOf(const WorldSphere& s, btVector3& min, btVector3& max) {
    const bool ok = finite(s.center) && std::isfinite(s.radius);
    const Vec3 c = ok ? s.center : Vec3(0.0f);
    const float r = ok ? s.radius : 0.0f;
    padded(c - r, c + r, min, max);
}

// The ray's way through the tree: every collider whose box it crosses, collected
// first, tested exactly afterwards (the tree must not change under the walk).
struct Candidates final : btBroadphaseRayCallback {
    std::vector<Collider3D*>* out = nullptr;
    Candidates(const Ray& r, float length, std::vector<Collider3D*>& into) : out(&into) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = r.direction[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / r.direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<Collider3D*>(proxy->m_clientObject));
        return true;
    }
};

// Ray colliders never pair with anything; the tree only answers rays.
constexpr int kRayGroup = 1;
// Bodies with a shape collide with each other; those without are left out of pairs.
constexpr int kBodyGroup = 2;

// The broadphase's pair test: the usual group and mask test, and no pair of two
// bodies of one non-zero group.
struct GroupFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const int ga = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex();
        const int gb = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex();
        return ga == 0 || ga != gb;
    }
};

}  // namespace

struct RigidBody3D::Native {
    std::unique_ptr<btCollisionShape> shape;  // null: the world's empty shape
    btRigidBody body;
    bool inWorld = false;
    bool shapeDirty = true;
    std::size_t slot = 0;
    std::uint64_t syncedVersion = ~std::uint64_t(0);  // the object's version as last written or read
    Vec3 offset{0.0f};                                 // the shape's centre in the object's space
    Vec3 builtScale{0.0f}, builtCenter{0.0f}, builtSize{0.0f};
    float builtRadius = 0.0f;
    const Collider3D* source = nullptr;
    explicit Native(btCollisionShape* empty) : body(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, empty)) {
        body.setActivationState(DISABLE_DEACTIVATION);
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setUserIndex(0);  // the body's group, as the broadphase filter reads it
    }
};

struct Physics3D::Impl {
    enum class Kind { Box, Sphere, Other };
    struct Entry {
        Collider3D* collider = nullptr;
        Kind kind = Kind::Other;
        btBroadphaseProxy* proxy = nullptr;
        std::uint64_t version = ~std::uint64_t(0);  // transform version of the world data
        Vec3 center{0.0f}, size{0.0f};               // the fields the world data was made from
        float radius = 0.0f;
        std::size_t freshSlot = kNotFresh;  // its place in `fresh`, while it is there
        // The box the tree holds, which may reach ahead of the collider; the bounds last made.
        btVector3 treeMin{0, 0, 0}, treeMax{0, 0, 0}, lastMin{0, 0, 0};
        WorldBox box;
        WorldSphere sphere;
    };

    // Colliders for rays, in a tree of their own.
    btNullPairCache noPairs;
    btDbvtBroadphase tree{&noPairs};
    std::vector<Entry> entries;
    std::vector<Collider3D*> others;  // colliders of other shapes: tested one by one
    static constexpr std::size_t kNotFresh = static_cast<std::size_t>(-1);
    std::vector<Collider3D*> fresh;   // added since the last full sync; kept current at every cast
    // The scene and clock the world was handed. It reads them from its first
    // collider on, so a world with none never asks the scene to list its moves.
    SceneLedger* handedLedger = nullptr;
    const Time* clock = nullptr;
    SceneLedger* ledger = nullptr;
    std::uint64_t generation = 0;  // physics steps
    std::uint64_t syncedFrame = ~std::uint64_t(0), syncedGeneration = ~std::uint64_t(0);
    std::uint64_t syncedEpoch = ~std::uint64_t(0);  // the scene's transform count at the last full sync
    std::uint64_t movesGeneration = 0;  // the scene's move list read since the last full sync
    std::size_t movesRead = 0;          // how much of it
    bool treeTidy = false;                          // rebuilt since the last move
    // The last walk's finds, and what they were found for: the gems of one step
    // all cast the same ray, and while the tree stands still the walk finds the same.
    std::vector<Collider3D*> candidates;
    std::uint64_t treeRevision = 0;  // counts every change to the tree
    std::uint64_t walkedRevision = ~std::uint64_t(0);
    Ray walkedRay;
    float walkedLength = 0.0f;
    std::vector<RaycastHit> hits;

    // Rigid bodies and their contacts.
    // Bullet's default pools hold 4096 manifolds and algorithms, megabytes made and
    // cleared for every world; the game's few rigid bodies need a handful, and a
    // pool that runs out takes from the heap.
    static btDefaultCollisionConstructionInfo smallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 64;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
        return info;
    }
    btDefaultCollisionConfiguration config{smallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase bodyBroadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &bodyBroadphase, &solver, &config};
    btEmptyShape emptyShape;
    std::vector<RigidBody3D*> bodies;
    int simulated = 0;
    GroupFilter groupFilter;
    std::uint32_t lastGroup = 0;

    Impl() {
        tree.m_deferedcollide = true;  // nothing pairs, so no overlap search on moves
        // A burst moves a thousand pieces every step: one pair search of the whole
        // tree per step is far cheaper than a search for each moved leaf.
        bodyBroadphase.m_deferedcollide = true;
        world.setGravity(btVector3(0, 0, 0));
        world.getPairCache()->setOverlapFilterCallback(&groupFilter);
    }

    Entry& entryOf(const Collider3D& c) { return entries[c.slot_]; }

    // Brings one collider's world data and tree box up to date; cheap when nothing
    // changed. `placed` says no transform was written since it was last brought up to date.
    void refresh(Entry& en, bool placed = false) {
        const Collider3D* c = en.collider;
        const GameObject& o = *c->owner();
        const std::uint64_t v = placed ? en.version : o.transformVersion();
        btVector3 min, max;
        if (en.kind == Kind::Box) {
            auto* b = static_cast<const BoxCollider3D*>(c);
            if (en.proxy && v == en.version && b->center == en.center && b->size == en.size) return;
            en.center = b->center;
            en.size = b->size;
            en.box = worldBox(o, b->center, b->size);
            boundsOf(en.box, min, max);
        } else {
            auto* s = static_cast<const SphereCollider3D*>(c);
            if (en.proxy && v == en.version && s->center == en.center && s->radius == en.radius) return;
            en.center = s->center;
            en.radius = s->radius;
            en.sphere = worldSphere(o, s->center, s->radius);
            boundsOf(en.sphere, min, max);
        }
        en.version = v;
        const btVector3 moved = min - en.lastMin;
        en.lastMin = min;
        // Still inside the tree's box: the walk finds it there and the exact test decides.
        if (en.proxy && contains(en.treeMin, en.treeMax, min, max)) return;
        // A piece flies a good part of its size each step: its tree box reaches some
        // steps ahead along the way it moved, so it is not re-inserted every step.
        en.treeMin = min;
        en.treeMax = max;
        if (en.proxy && std::isfinite(moved.x()) && std::isfinite(moved.y()) && std::isfinite(moved.z()))
            for (int i = 0; i < 3; ++i) (moved[i] > 0 ? en.treeMax[i] : en.treeMin[i]) += kReachAhead * moved[i];
        if (en.proxy) tree.setAabb(en.proxy, en.treeMin, en.treeMax, nullptr);
        else en.proxy = tree.createProxy(min, max, 0, en.collider, kRayGroup, 0, nullptr);
        ++treeRevision;
    }

    static constexpr float kReachAhead = 4.0f;  // steps of the last move
    static bool contains(const btVector3& outerMin, const btVector3& outerMax, const btVector3& min,
                         const btVector3& max) {
        return outerMin.x() <= min.x() && outerMin.y() <= min.y() && outerMin.z() <= min.z() && max.x() <= outerMax.x() &&
               max.y() <= outerMax.y() && max.z() <= outerMax.z();
    }

    // At the first cast of every physics step and every frame the tree takes the
    // moves and field changes made since: a walk of version numbers, and tree work
    // only for the colliders that changed. Later casts of the same step keep only
    // the colliders added since current.
    void sync() {
        const std::uint64_t frame = ledger ? clock->frameCount() : 0;
        if (frame == syncedFrame && generation == syncedGeneration &&
            (!ledger || ledger->moveListGeneration() == movesGeneration)) {
            for (Collider3D* c : fresh) refresh(entryOf(*c));
            if (ledger) takeMoves();
            return;
        }
        syncedFrame = frame;
        syncedGeneration = generation;
        if (ledger) {
            // From here on, objects moved between two casts are named to us.
            ledger->watchMoves();
            movesGeneration = ledger->moveListGeneration();
            movesRead = ledger->movedObjects().size();
        }
        const std::uint64_t epoch = ledger ? ledger->transformEpoch() : 0;
        const bool placed = epoch == syncedEpoch;  // a still scene: only fields can have changed
        for (Entry& en : entries) refresh(en, placed);
        forgetFresh();
        syncedEpoch = epoch;
        // Moved leaves were re-inserted where they fit first: a little rebalancing
        // while things move, and a whole rebuild once the scene has come to rest.
        if (!placed) {
            tree.m_sets[0].optimizeIncremental(1);
            ++treeRevision;
            treeTidy = false;
        } else if (!treeTidy) {
            tree.m_sets[0].optimizeTopDown();
            ++treeRevision;
            treeTidy = true;
        }
    }

    void forgetFresh() {
        for (Collider3D* c : fresh) entryOf(*c).freshSlot = kNotFresh;
        fresh.clear();
    }

    // Colliders at and below the objects moved since the last look, brought up to
    // date: a move between two casts of one step costs its own subtree, not a walk.
    void takeMoves() {
        const auto& moved = ledger->movedObjects();
        for (; movesRead < moved.size(); ++movesRead) refreshBelow(*moved[movesRead]);
    }
    void refreshBelow(const GameObject& o) {
        for (const auto& comp : o.components())
            if (auto* c = dynamic_cast<const Collider3D*>(comp.get()))
                if (c->slot_ < entries.size() && entries[c->slot_].collider == c) refresh(entries[c->slot_]);
        for (const GameObject* k : o.children()) refreshBelow(*k);
    }

    bool exact(Entry& en, const Ray& r, float maxDistance, float& d) {
        // It may have moved since the sync; while no transform was written at all,
        // only its own fields can have changed.
        refresh(en, ledger && ledger->transformEpoch() == syncedEpoch);
        return en.kind == Kind::Box ? hitBox(en.box, r, maxDistance, d) : hitSphere(en.sphere, r, maxDistance, d);
    }

    // The bounds of the mesh in the object's mesh filter, if it has one with vertices.
    static void fitToMesh(BoxCollider3D& b) {
        b.fitOnAttach_ = false;
        auto* filter = b.owner()->getComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh || filter->sharedMesh->positions.empty()) return;
        Vec3 lo(std::numeric_limits<float>::infinity()), hi(-std::numeric_limits<float>::infinity());
        for (Vec3 p : filter->sharedMesh->positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        b.center = 0.5f * (lo + hi);
        b.size = hi - lo;
    }

    void add(Collider3D& c) {
        if (!ledger) ledger = handedLedger;
        if (auto* b = dynamic_cast<BoxCollider3D*>(&c); b && b->fitOnAttach_) fitToMesh(*b);
        if (!dynamic_cast<BoxCollider3D*>(&c) && !dynamic_cast<SphereCollider3D*>(&c)) {
            c.slot_ = others.size();
            others.push_back(&c);
            return;
        }
        Entry en;
        en.collider = &c;
        en.kind = dynamic_cast<BoxCollider3D*>(&c) ? Kind::Box : Kind::Sphere;
        c.slot_ = entries.size();
        en.freshSlot = fresh.size();
        entries.push_back(en);
        // Its leaf is made at the next cast, where it stands by then: a clone is
        // attached where its template stands and placed after, and a burst of leaves
        // all in one spot would make the tree deep.
        fresh.push_back(&c);
    }

    void remove(Collider3D& c) {
        if (c.slot_ < others.size() && others[c.slot_] == &c) {
            others[c.slot_] = others.back();
            others[c.slot_]->slot_ = c.slot_;
            others.pop_back();
            return;
        }
        const std::size_t i = c.slot_;
        if (i >= entries.size() || entries[i].collider != &c) return;
        if (entries[i].proxy) tree.destroyProxy(entries[i].proxy, nullptr);
        ++treeRevision;
        if (const std::size_t f = entries[i].freshSlot; f != kNotFresh) {
            fresh[f] = fresh.back();
            entryOf(*fresh[f]).freshSlot = f;
            fresh.pop_back();
        }
        if (i + 1 != entries.size()) {
            entries[i] = entries.back();
            entries[i].collider->slot_ = i;
        }
        entries.pop_back();
    }

    // ---- Bodies ----

    static const Collider3D* shapeSource(const GameObject& o) {
        for (const auto& comp : o.components())
            if (auto* c = dynamic_cast<const Collider3D*>(comp.get()))
                if (c->enabled() && (dynamic_cast<const BoxCollider3D*>(c) || dynamic_cast<const SphereCollider3D*>(c)))
                    return c;
        return nullptr;
    }

    // Whether the body's shape no longer matches its collider or the object's scale.
    static bool shapeStale(const RigidBody3D::Native& n, const GameObject& o) {
        if (n.shapeDirty || o.lossyScale() != n.builtScale) return true;
        if (auto* b = dynamic_cast<const BoxCollider3D*>(n.source)) return b->center != n.builtCenter || b->size != n.builtSize;
        if (auto* s = dynamic_cast<const SphereCollider3D*>(n.source))
            return s->center != n.builtCenter || s->radius != n.builtRadius;
        return false;
    }

    void rebuildShape(RigidBody3D::Native& n, const GameObject& o) {
        const bool was = n.inWorld;
        if (was) world.removeRigidBody(&n.body);
        n.source = n.shapeDirty || !n.source ? shapeSource(o) : n.source;
        n.shapeDirty = false;
        n.builtScale = o.lossyScale();
        const Vec3 scale = glm::abs(n.builtScale);
        std::unique_ptr<btCollisionShape> shape;
        n.offset = Vec3(0.0f);
        if (auto* b = dynamic_cast<const BoxCollider3D*>(n.source)) {
            n.builtCenter = b->center;
            n.builtSize = b->size;
            n.offset = b->center;
            // A flat piece still needs some thickness for contacts.
            const Vec3 half = glm::max(0.5f * glm::abs(b->size) * scale, Vec3(0.005f));
            auto box = std::make_unique<btBoxShape>(bt(half));
            box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z})));
            shape = std::move(box);
        } else if (auto* s = dynamic_cast<const SphereCollider3D*>(n.source)) {
            n.builtCenter = s->center;
            n.builtRadius = s->radius;
            n.offset = s->center;
            shape = std::make_unique<btSphereShape>(std::max(0.005f, std::abs(s->radius) * std::max({scale.x, scale.y, scale.z})));
        }
        btVector3 inertia(0, 0, 0);
        if (shape) shape->calculateLocalInertia(1.0f, inertia);
        n.body.setCollisionShape(shape ? shape.get() : &emptyShape);
        n.body.setMassProps(1.0f, inertia);
        n.body.updateInertiaTensor();
        n.shape = std::move(shape);
        if (was) addToWorld(n);
    }

    void addToWorld(RigidBody3D::Native& n) {
        world.addRigidBody(&n.body, kBodyGroup, n.shape ? kBodyGroup : 0);
        n.inWorld = true;
    }

    // The body takes its object's placement (first step, or the object was moved from outside).
    void place(RigidBody3D::Native& n, const GameObject& o) {
        const Quat r = o.rotation();
        btTransform t;
        t.setOrigin(bt(o.position() + r * (n.offset * o.lossyScale())));
        t.setRotation(bt(r));
        n.body.setWorldTransform(t);
        n.body.setInterpolationWorldTransform(t);
        n.body.updateInertiaTensor();  // it follows the new rotation
        if (n.inWorld) world.updateSingleAabb(&n.body);
    }

    void step(float dt, Vec3 gravity) {
        // Colliders added in this step get their leaves where they stand now.
        for (Collider3D* c : fresh) refresh(entryOf(*c));
        forgetFresh();
        ++generation;
        simulated = 0;
        if (bodies.empty()) return;
        const btVector3 g = bt(gravity);
        for (RigidBody3D* b : bodies) {
            RigidBody3D::Native& n = *b->native_;
            if (!b->isActiveAndEnabled()) {
                if (n.inWorld) world.removeRigidBody(&n.body);
                n.inWorld = false;
                continue;
            }
            const GameObject& o = b->gameObject();
            // A new group takes effect through a fresh entry, which drops the old pairs.
            if (const int group = static_cast<int>(b->group); group != n.body.getUserIndex()) {
                if (n.inWorld) world.removeRigidBody(&n.body);
                n.inWorld = false;
                n.body.setUserIndex(group);
            }
            const bool moved = o.transformVersion() != n.syncedVersion;
            if (shapeStale(n, o)) rebuildShape(n, o);
            if (moved || !n.inWorld) place(n, o);
            if (!n.inWorld) addToWorld(n);
            n.body.setLinearVelocity(bt(b->velocity));
            n.body.setGravity(b->useGravity ? g : btVector3(0, 0, 0));
            ++simulated;
        }
        if (simulated == 0) return;
        world.stepSimulation(dt, 0);
        for (RigidBody3D* b : bodies) {
            RigidBody3D::Native& n = *b->native_;
            if (!n.inWorld) continue;
            GameObject& o = b->gameObject();
            // Bullet keeps rotations as matrices, so a body at rest would come back
            // turned by rounding: only what moves is written.
            const bool spins = !n.body.getAngularVelocity().isZero();
            if (spins || !n.body.getLinearVelocity().isZero()) {
                const btTransform& t = n.body.getWorldTransform();
                const Quat r = spins ? fromBt(t.getRotation()) : o.rotation();
                o.setPosition(fromBt(t.getOrigin()) - r * (n.offset * o.lossyScale()));
                if (spins) o.setRotation(r);
            }
            b->velocity = fromBt(n.body.getLinearVelocity());
            n.syncedVersion = o.transformVersion();
        }
    }

    void addBody(RigidBody3D& b) {
        b.native_->slot = bodies.size();
        bodies.push_back(&b);
    }

    void removeBody(RigidBody3D& b) {
        RigidBody3D::Native& n = *b.native_;
        if (n.inWorld) world.removeRigidBody(&n.body);
        n.inWorld = false;
        const std::size_t i = n.slot;
        if (i >= bodies.size() || bodies[i] != &b) return;
        bodies[i] = bodies.back();
        bodies[i]->native_->slot = i;
        bodies.pop_back();
    }

    // A collider came, went or was switched on or off: a body on its object rebuilds its shape.
    static void colliderChanged(Collider3D& c) {
        if (!c.owner()) return;
        auto* b = c.owner()->getComponent<RigidBody3D>();
        if (b && b->native_) {
            b->native_->shapeDirty = true;
            if (b->native_->source == &c) b->native_->source = nullptr;
        }
    }
};

// ---- Colliders ----

Collider3D::~Collider3D() {
    if (world_) world_->impl_->remove(*this);
}

void Collider3D::attached() {
    if (world_) return;
    world_ = &physics3d();
    world_->impl_->add(*this);
    Physics3D::Impl::colliderChanged(*this);
}

void Collider3D::detached() {
    if (!world_) return;
    world_->impl_->remove(*this);
    world_ = nullptr;
    Physics3D::Impl::colliderChanged(*this);
}

void Collider3D::onEnabledChanged() {
    if (world_) Physics3D::Impl::colliderChanged(*this);
}

bool BoxCollider3D::raycast(const Ray& ray, float maxDistance, float& distance) const {
    Ray r;
    if (!owner() || !normalised(ray, r) || !(maxDistance >= 0.0f)) return false;
    return hitBox(worldBox(*owner(), center, size), r, maxDistance, distance);
}

bool SphereCollider3D::raycast(const Ray& ray, float maxDistance, float& distance) const {
    Ray r;
    if (!owner() || !normalised(ray, r) || !(maxDistance >= 0.0f)) return false;
    return hitSphere(worldSphere(*owner(), center, radius), r, maxDistance, distance);
}

// ---- Bodies ----

RigidBody3D::RigidBody3D() = default;
RigidBody3D::RigidBody3D(const RigidBody3D& o)
    : Component(o), velocity(o.velocity), useGravity(o.useGravity), group(o.group) {}

RigidBody3D::~RigidBody3D() {
    if (world_) RigidBody3D::detached();
}

void RigidBody3D::attached() {
    if (world_) return;
    world_ = &physics3d();
    native_ = std::make_unique<Native>(&world_->impl_->emptyShape);
    world_->impl_->addBody(*this);
}

void RigidBody3D::detached() {
    if (!world_) return;
    world_->impl_->removeBody(*this);
    world_ = nullptr;
    native_.reset();
}

// ---- Physics3D ----

Physics3D::Physics3D(SceneLedger& ledger, const Time& time) : impl_(std::make_unique<Impl>()) {
    impl_->handedLedger = &ledger;
    impl_->clock = &time;
}

Physics3D::~Physics3D() {
    for (auto& en : impl_->entries) {
        if (en.proxy) impl_->tree.destroyProxy(en.proxy, nullptr);
        en.collider->world_ = nullptr;
    }
    for (auto* c : impl_->others) c->world_ = nullptr;
    for (auto* b : impl_->bodies) {
        if (b->native_->inWorld) impl_->world.removeRigidBody(&b->native_->body);
        b->native_.reset();
        b->world_ = nullptr;
    }
}

std::span<const RaycastHit> Physics3D::raycastAll(const Ray& ray, float maxDistance) {
    Impl& im = *impl_;
    im.hits.clear();
    Ray r;
    if (!normalised(ray, r) || !(maxDistance >= 0.0f)) return {};
    im.sync();

    // The tree's own ray test needs a finite length; beyond this nothing sits anyway.
    const float length = std::min(maxDistance, 1e18f);
    if (im.walkedRevision != im.treeRevision || length != im.walkedLength || r.origin != im.walkedRay.origin ||
        r.direction != im.walkedRay.direction) {
        im.candidates.clear();
        Candidates walk(r, length, im.candidates);
        im.tree.rayTest(bt(r.origin), bt(r.at(length)), walk);
        im.walkedRevision = im.treeRevision;
        im.walkedRay = r;
        im.walkedLength = length;
    }

    for (Collider3D* c : im.candidates) {
        if (!c->isActiveAndEnabled()) continue;
        float d = 0.0f;
        if (im.exact(im.entryOf(*c), r, maxDistance, d)) im.hits.push_back({c, c->owner(), r.at(d), d});
    }
    for (Collider3D* c : im.others) {
        float d = 0.0f;
        if (c->isActiveAndEnabled() && c->raycast(r, maxDistance, d)) im.hits.push_back({c, c->owner(), r.at(d), d});
    }
    return im.hits;
}

void Physics3D::step(float dt) {
    impl_->step(dt, gravity);
    pieces_.step(dt);
}

int Physics3D::simulatedBodies() const { return impl_->simulated; }

int Physics3D::overlappingPairs() const {
    return impl_->world.getPairCache()->getNumOverlappingPairs();
}

std::uint32_t Physics3D::newBodyGroup() { return ++impl_->lastGroup; }

}  // namespace plk
