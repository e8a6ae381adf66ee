#pragma once
// 3D colliders for pointer hit tests, ray casts that return every hit, and a
// minimal 3D rigid body (velocity, optional gravity) for effect pieces.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object.h"

namespace plk {

class Physics3D;

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Vec3 at(float d) const { return origin + direction * d; }
};

class Collider3D;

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
// Changes of `center` and `size` reach raycastAll at the next physics step or
// transform change; raycast() sees them at once.
class BoxCollider3D : public Collider3D {
    PLK_COMPONENT(BoxCollider3D)
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    bool raycast(const Ray& ray, float maxDistance, float& distance) const override;
};

class SphereCollider3D : public Collider3D {
    PLK_COMPONENT(SphereCollider3D)
public:
    Vec3 center{0.0f};
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    bool raycast(const Ray& ray, float maxDistance, float& distance) const override;
};

// Moves its object by its velocity every physics step; gravity changes the
// velocity when used. Nothing collides.
class RigidBody3D : public Component {
    PLK_COMPONENT(RigidBody3D)
public:
    RigidBody3D() = default;
    RigidBody3D(const RigidBody3D& o) : Component(o), velocity(o.velocity), useGravity(o.useGravity) {}
    ~RigidBody3D() override;

    Vec3 velocity{0.0f};
    bool useGravity = true;

protected:
    void attached() override;
    void detached() override;

private:
    friend class Physics3D;
    Physics3D* world_ = nullptr;
};

class Physics3D {
public:
    Physics3D();
    ~Physics3D();
    Physics3D(const Physics3D&) = delete;
    Physics3D& operator=(const Physics3D&) = delete;

    Vec3 gravity{0.0f, -9.81f, 0.0f};

    // Every active, enabled collider the ray enters within maxDistance, in no
    // particular order. Repeated identical queries within one unchanged scene
    // state are answered from a cache.
    std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance);
    // Engine side: moves the 3D rigid bodies by one step.
    void step(float dt);

private:
    friend class Collider3D;
    friend class RigidBody3D;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A camera component. It looks along its local +z; x is right and y is up on screen.
// Its own scale plays no part.
class Camera : public Component {
    PLK_COMPONENT(Camera)
public:
    bool isMain = true;
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height in world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    int pixelWidth() const;   // the screen's size
    int pixelHeight() const;
    float aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

    // Screen points are pixels from the bottom-left corner. The ray starts on the
    // near plane.
    Ray screenPointToRay(Vec2 screen) const;
    // x, y in pixels; z the distance in front of the camera along its view axis.
    Vec3 worldToScreenPoint(Vec3 world) const;
    // x, y in pixels, z the distance in front of the camera.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    // Viewport (0, 0) is the bottom-left corner and (1, 1) the top-right.
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Vec3 worldToViewportPoint(Vec3 world) const;

private:
    // Half the view's width and height at distance 1 (perspective) or in world
    // units (orthographic); settings out of range fall back to the defaults.
    Vec2 halfExtent() const;
    Ray computeRay(Vec2 screen) const;

    // Every gem asks for the same pointer ray each step: the last answer, and what it
    // was made from.
    struct RayMemo {
        bool valid = false;
        Vec2 screen{0.0f};
        std::uint64_t epoch = 0;
        int width = 0, height = 0;
        bool orthographic = false;
        float fieldOfView = 0.0f, orthographicSize = 0.0f, nearClip = 0.0f;
        Ray ray;
    };
    mutable RayMemo rayMemo_;
};

}  // namespace plk
