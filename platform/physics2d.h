#pragma once
// 2D rigid bodies and colliders on Box2D. Bodies follow their object's transform
// (moved objects are teleported before a step; bodies write their placement back
// after it). Contacts are collected during the step and delivered afterwards.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object.h"

namespace plk {

class Collider2D;
class RigidBody2D;
class Physics2D;
class Engine;
class SceneLedger;

// What a contact hook is told: the other side of the contact.
struct Contact2D {
    GameObject* other = nullptr;          // the other body's object (the collider's object for static colliders)
    Collider2D* otherCollider = nullptr;
    Collider2D* ownCollider = nullptr;
    Vec2 point{0.0f};                     // a contact point in world units (begin only)
};

enum class BodyType { Static, Kinematic, Dynamic };

// A body moves its object and every collider on the object and below it (down
// to the next body). Disabled, or on an inactive object, it takes no part.
class RigidBody2D : public Component {
    PLK_COMPONENT(RigidBody2D)
public:
    RigidBody2D() = default;
    // A clone gets a body of its own with the same settings and velocity.
    RigidBody2D(const RigidBody2D& o);
    ~RigidBody2D() override;

    BodyType bodyType() const { return type_; }
    void setBodyType(BodyType t);
    bool isKinematic() const { return type_ == BodyType::Kinematic; }
    // Kinematic freezes the body where it is (its velocity is kept aside and
    // zeroed); dynamic again lets it move on with the kept velocity. While frozen,
    // velocity() and setVelocity() read and write the kept velocity.
    void setKinematic(bool k);

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const;           // degrees per second
    void setAngularVelocity(float degPerSec);
    void addForce(Vec2 f);                   // at the centre of mass, for the next step
    void addTorque(float t);
    float mass() const;
    void setMass(float m);                   // scales the density of its colliders
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float g);
    float linearDamping() const { return linearDamping_; }
    void setLinearDamping(float d);
    float angularDamping() const { return angularDamping_; }
    void setAngularDamping(float d);
    bool fixedRotation() const { return fixedRotation_; }
    void setFixedRotation(bool f);
    bool isAwake() const;

    // Engine side.
    void* nativeBody() const { return body_; }

protected:
    void attached() override;
    void detached() override;
    void onEnabledChanged() override;

private:
    friend class Physics2D;
    friend class Collider2D;
    void applyMass();

    Physics2D* world_ = nullptr;
    std::size_t slot_ = 0;  // in the world's list of bodies
    void* body_ = nullptr;
    BodyType type_ = BodyType::Dynamic;
    Vec2 keptVelocity_{0.0f};    // set aside while not dynamic
    float keptAngular_ = 0.0f;   // degrees per second
    Vec2 velocity_{0.0f};        // mirrors of body state, so copies (clones) keep them
    float angular_ = 0.0f;
    float mass_ = -1.0f;         // negative: from the colliders' density
    float gravityScale_ = 1.0f;
    float linearDamping_ = 0.0f;
    float angularDamping_ = 0.05f;
    bool fixedRotation_ = false;
    // What the last sync or write-back left in the transform; a different version
    // means game code moved the object and the body is teleported.
    std::uint64_t syncedVersion_ = ~std::uint64_t(0);
    Quat tilt_{1.0f, 0.0f, 0.0f, 0.0f};  // the part of the rotation that is not about z
    float syncedZ_ = 0.0f;
    Vec2 writtenPos_{0.0f};
    float writtenAngle_ = 0.0f;
};

// Shapes scale with the lossy scale of their object. Settings that change the
// shape take effect at the next step.
class Collider2D : public Component {
public:
    Collider2D() = default;
    // A clone gets a fixture of its own.
    Collider2D(const Collider2D& o);
    ~Collider2D() override;

    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 o);
    float friction() const { return friction_; }
    void setFriction(float f);
    float restitution() const { return restitution_; }
    void setRestitution(float r);
    float density() const { return density_; }
    void setDensity(float d);
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool t);
    // The body this collider is part of: its own object's, or the nearest ancestor's.
    RigidBody2D* attachedBody() const;

protected:
    void attached() override;
    void detached() override;
    void onEnabledChanged() override;
    // Marks the shape for rebuilding at the next step.
    void shapeChanged();

    // The shape in the collider's own local units, before offset and scale.
    struct Shape {
        bool circle = true;
        float radius = 0.0f;
        std::vector<Vec2> points;  // polygon corners
    };
    virtual Shape shape() const = 0;

private:
    friend class Physics2D;
    friend class RigidBody2D;
    Vec2 offset_{0.0f};
    float friction_ = 0.4f;
    float restitution_ = 0.1f;
    float density_ = 1.0f;
    bool trigger_ = false;

    Physics2D* world_ = nullptr;
    std::size_t slot_ = 0;  // in the world's list of colliders
    void* fixture_ = nullptr;
    void* ownBody_ = nullptr;    // a static body of its own when no RigidBody2D is above it
    bool shapeDirty_ = true;
    bool placedWant_ = false;    // whether it was to collide when last placed
    bool warned_ = false;        // a bad shape is reported once
    std::uint64_t placedVersion_ = ~std::uint64_t(0);
    float placement_[6] = {};    // collider-local to body-local (2x2 and translation) of the fixture
};

class CircleCollider2D : public Collider2D {
    PLK_COMPONENT(CircleCollider2D)
public:
    float radius() const { return radius_; }
    void setRadius(float r);  // positive
protected:
    Shape shape() const override { return {true, radius_, {}}; }
private:
    float radius_ = 0.5f;
};

class BoxCollider2D : public Collider2D {
    PLK_COMPONENT(BoxCollider2D)
public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 s);  // both sides positive
protected:
    Shape shape() const override;
private:
    Vec2 size_{1.0f, 1.0f};
};

// A convex polygon of 3 to 8 points, counter-clockwise, in local units.
class PolygonCollider2D : public Collider2D {
    PLK_COMPONENT(PolygonCollider2D)
public:
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> p);
protected:
    Shape shape() const override { return {false, 0.0f, points_}; }
private:
    std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}};
};

// The Box2D world of an engine.
class Physics2D {
public:
    // Handed the scene it simulates, whose placement counts say when to sync.
    explicit Physics2D(SceneLedger& ledger);
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    Vec2 gravity() const;
    void setGravity(Vec2 g);

    // Engine side: one fixed step of `dt` seconds, then the collected contacts are
    // delivered to the components of both objects (never from inside Box2D's callback).
    // step() is simulate() followed by deliverContacts().
    void step(float dt);
    // Syncs bodies from their objects, runs Box2D and writes placements back.
    void simulate(float dt);
    // Calls the contact hooks for what the last simulate() (and changes since) collected.
    void deliverContacts();
    // For benchmarks: the time Box2D itself spent in the last step, in seconds.
    double lastNativeStepSeconds() const;
    // Box2D bodies in the world (a body of its own for each static collider).
    int bodyCount() const;
    void* nativeWorld() const;

private:
    void sync();
    void writeBack();

    SceneLedger& ledger_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    friend class RigidBody2D;
    friend class Collider2D;
};

// The 2D world of an engine (defined with the engine).
Physics2D& physics2dOf(Engine& engine);

}  // namespace plk
