#pragma once
// 3D colliders for pointer hit tests, ray casts that return every hit, 3D rigid
// bodies whose box and sphere colliders collide with each other, and the shatter's
// pieces (platform/pieces.h), which stay out of the ray casts.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/camera.h"  // Ray
#include "platform/object.h"
#include "platform/pieces.h"

namespace plk {

class Physics3D;
class Collider3D;
class SceneLedger;

struct RaycastHit {
    Collider3D* collider = nullptr;
    GameObject* object = nullptr;  // the collider's own object
    Vec3 point{0.0f};
    float distance = 0.0f;
};

// A ray that starts inside a collider does not hit it (it never enters).
class Collider3D : public Component {
public:
    Collider3D() = default;
    Collider3D(const Collider3D& o) : Component(o) {}  // a clone registers on its own
    ~Collider3D() override;

    // World-space entry distance of the ray into this collider, if it is hit within maxDistance.
    virtual bool raycast(const Ray& ray, float maxDistance, float& distance) const = 0;

protected:
    void attached() override;
    void detached() override;
    void onEnabledChanged() override;

private:
    friend class Physics3D;
    Physics3D* world_ = nullptr;
    std::size_t slot_ = 0;
};

// An oriented box in the object's local space (centre and size scale with the object).
// Added to an object whose mesh filter holds a mesh, it starts fitted to the mesh's
// bounds; a clone keeps the centre and size it was copied with.
class BoxCollider3D : public Collider3D {
    PLK_COMPONENT(BoxCollider3D)
public:
    BoxCollider3D() = default;
    BoxCollider3D(const BoxCollider3D& o) : Collider3D(o), center(o.center), size(o.size), fitOnAttach_(false) {}

    Vec3 center{0.0f};
    Vec3 size{1.0f};
    bool raycast(const Ray& ray, float maxDistance, float& distance) const override;

private:
    friend class Physics3D;
    bool fitOnAttach_ = true;
};

class SphereCollider3D : public Collider3D {
    PLK_COMPONENT(SphereCollider3D)
public:
    Vec3 center{0.0f};
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    bool raycast(const Ray& ray, float maxDistance, float& distance) const override;
};

// A body of mass 1 that moves its object every physics step. Its shape is the
// first enabled box or sphere collider on its object (none: it touches nothing);
// bodies with shapes push each other apart on contact. `velocity` is read before
// and written after every step; gravity pulls when used.
class RigidBody3D : public Component {
    PLK_COMPONENT(RigidBody3D)
public:
    RigidBody3D();
    RigidBody3D(const RigidBody3D& o);
    ~RigidBody3D() override;

    Vec3 velocity{0.0f};
    bool useGravity = true;
    // Bodies that share a non-zero group never touch each other: the broadphase
    // makes no pair of them at all. 0: in no group. Take ids from newBodyGroup().
    std::uint32_t group = 0;

protected:
    void attached() override;
    void detached() override;

private:
    friend class Physics3D;
    struct Native;
    Physics3D* world_ = nullptr;
    std::unique_ptr<Native> native_;
};

class Physics3D {
public:
    // Handed the scene whose colliders it holds and the clock whose frames it syncs by.
    Physics3D(SceneLedger& ledger, const Time& time);
    ~Physics3D();
    Physics3D(const Physics3D&) = delete;
    Physics3D& operator=(const Physics3D&) = delete;

    Vec3 gravity{0.0f, -9.81f, 0.0f};

    // Every active, enabled collider the ray enters within maxDistance, in no
    // particular order. The hits stay valid until the next cast on this world.
    // The colliders' tree is brought up to date at the first cast of every physics
    // step and every frame; every collider it finds is then tested where it is at
    // the cast, so one moved away, shrunk or switched off in between is never hit,
    // and one added in between is found. One moved onto the ray after the step's
    // first cast is found from the next step on.
    std::span<const RaycastHit> raycastAll(const Ray& ray, float maxDistance);
    // Engine side: one step of the 3D rigid bodies and the pieces.
    void step(float dt);

    // The shatter's pieces: never hit by a ray, stepped with the bodies.
    Pieces& pieces() { return pieces_; }
    const Pieces& pieces() const { return pieces_; }

    // The number of bodies the last step simulated.
    int simulatedBodies() const;
    // Pairs of bodies whose boxes overlap in the broadphase after the last step.
    int overlappingPairs() const;
    // A group id this world has not handed out before (never 0).
    std::uint32_t newBodyGroup();

private:
    friend class Collider3D;
    friend class RigidBody3D;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Pieces pieces_;
};

}  // namespace plk
