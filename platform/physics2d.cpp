/*
 * Simulates 2D bodies and colliders in a Box2D world and keeps them matched with the transforms of
 * their game objects. Each step first carries changes made by game code into Box2D, then advances
 * the world, then writes the moved bodies back into the transforms. Contacts reported by Box2D are
 * queued and handed to components only after that. Version numbers on both sides tell a change
 * made by game code from one made by the write-back. Parts register themselves when attached, and
 * the user data of Box2D bodies and fixtures points back to them, so they must unregister before
 * they die.
 */
#include "platform/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/scene_ledger.h"
#include "platform/slot_list.h"

namespace plk {

namespace {

// Angular velocities are degrees per second outside Box2D and radians inside: 90 divided by this
// is about 1.5708.
constexpr float kDegPerRad = 57.29577951308232f;
// Stored as a collider's placedVersion_ to force a mismatch with its object's version, so the next
// sync places it again.
constexpr std::uint64_t kUnplaced = ~std::uint64_t(0);

b2Body* asBody(void* p) { return static_cast<b2Body*>(p); }
b2Fixture* asFixture(void* p) { return static_cast<b2Fixture*>(p); }
b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Dynamic leaves the switch and shares the final return with a value outside the enum, so there is
// always a result.
b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Static: return b2_staticBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Dynamic: break;
    }
    return b2_dynamicBody;
}

// Returns nothing, which lets setters write "return warn(...)" to refuse a value in one statement.
// The object may be null; the name then prints as "?".
void warn(const GameObject* o, const char* what) {
    std::fprintf(stderr, "plinkora: physics: %s (object \"%s\")\n", what, o ? o->name().c_str() : "?");
}

// The angle about z of a rotation (its twist about the z axis), in radians.
float zAngle(Quat q) { return 2.0f * std::atan2(q.z, q.w); }

// Both lookups give null when no user data was set. That is how the static body made for a lone
// collider is told from the body of a RigidBody2D.
Collider2D* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
RigidBody2D* bodyOf(b2Body* b) { return reinterpret_cast<RigidBody2D*>(b->GetUserData().pointer); }

// Box2D merges corners closer than this and needs some area to compute a mass.
bool usablePolygon(const b2Vec2* p, int n) {
    if (n < 3 || n > b2_maxPolygonVertices) return false;
    // Corners are compared by squared distance with the square of this, which avoids a square root
    // for each pair.
    const float weld = 0.5f * b2_linearSlop;
    int unique = 0;
    for (int i = 0; i < n; ++i) {
        bool dup = false;
        for (int j = 0; j < i && !dup; ++j) dup = b2DistanceSquared(p[i], p[j]) < weld * weld;
        if (!dup) ++unique;
    }
    if (unique < 3) return false;
    // Twice the area of the largest triangle among the corners. (0,0), (1,0), (2,0) gives 0 and is
    // refused; (0,0), (1,0), (0,1) gives 1 and passes.
    float best = 0.0f;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) best = std::max(best, std::abs(b2Cross(p[j] - p[i], p[k] - p[i])));
    return best > 1e-5f;
}

}  // namespace

// Box2D's side of Physics2D, and the listener it reports contacts to. The callbacks only record:
// the world is locked while it steps, so hooks that create or destroy bodies have to wait until it
// is done.
struct Physics2D::Impl : b2ContactListener {
    // Plain pointers without ownership; purge() drops or blanks the events of a collider that is
    // detached.
    struct Event {
        bool begin;
        Collider2D* a;
        Collider2D* b;
        Vec2 point;
    };

    b2World world{b2Vec2(0.0f, -9.81f)};
    // A removed entry can leave a null slot until the list is compacted, so loops by index must
    // skip nulls.
    SlotList<RigidBody2D*> bodies;
    SlotList<Collider2D*> colliders;
    // New events go into pending, while deliverContacts() works through delivering. Contacts
    // caused by a hook thus wait for the next delivery and do not grow the list being read.
    std::vector<Event> pending, delivering;
    bool silent = false;  // set while removing parts that must not report contacts
    // Nothing needs syncing while no transform changed since the last write-back
    // and no part came, went, or was switched on or off.
    std::uint64_t syncedEpoch = 0;
    // Starts true so that the first simulate() syncs whatever the epoch is.
    bool changed = true;
    double nativeSeconds = 0.0;

    Impl() { world.SetContactListener(this); }

    void BeginContact(b2Contact* c) override { record(c, true); }
    void EndContact(b2Contact* c) override { record(c, false); }

    void record(b2Contact* c, bool begin) {
        if (silent) return;
        Collider2D* a = colliderOf(c->GetFixtureA());
        Collider2D* b = colliderOf(c->GetFixtureB());
        if (!a || !b) return;
        Vec2 point(0.0f);
        // An end event keeps the zero point, and deliverSide() does not pass it on.
        if (begin) {
            if (c->GetManifold()->pointCount > 0) {
                b2WorldManifold wm;
                c->GetWorldManifold(&wm);
                point = fromB2(wm.points[0]);
            } else {  // sensors have no manifold: the middle between the two shapes
                // Box centers at (0,0) and (2,4) give (1,2). Circles and polygons have a single
                // child shape, hence index 0.
                point = 0.5f * fromB2(c->GetFixtureA()->GetAABB(0).GetCenter() +
                                      c->GetFixtureB()->GetAABB(0).GetCenter());
            }
        }
        pending.push_back({begin, a, b, point});
    }

    // Pending events can be erased, but delivering may be in the middle of a loop by index. Its
    // entries are blanked instead, so that positions stay valid and deliverContacts() skips them.
    void purge(const Collider2D* c) {
        auto involves = [c](const Event& e) { return e.a == c || e.b == c; };
        pending.erase(std::remove_if(pending.begin(), pending.end(), involves), pending.end());
        for (auto& e : delivering)
            if (involves(e)) e.a = e.b = nullptr;
    }

    template <class Fn>
    void quietly(Fn&& fn) {
        // The earlier value is restored rather than false, so a quiet removal inside another one
        // does not switch reports back on too early.
        bool was = silent;
        silent = true;
        fn();
        silent = was;
    }

    void removeFixture(Collider2D& c, bool quiet) {
        if (!c.fixture_) return;
        // The fixture keeps its user data until it is destroyed, so end events recorded during
        // DestroyFixture still name this collider although fixture_ is already null.
        b2Fixture* f = asFixture(c.fixture_);
        b2Body* body = f->GetBody();
        c.fixture_ = nullptr;
        if (quiet) quietly([&] { body->DestroyFixture(f); });
        else body->DestroyFixture(f);
        // Box2D recomputes the mass from the remaining fixtures when one goes, which discards a
        // mass set by hand; applyMass() puts it back.
        if (RigidBody2D* rb = bodyOf(body)) {
            rb->applyMass();
            body->SetAwake(true);  // what rested on the shape, or on what it rested, moves on
        }
    }

    void removeOwnBody(Collider2D& c, bool quiet) {
        if (!c.ownBody_) return;
        // The fixture goes first, as destroying the body would free it and leave fixture_
        // dangling.
        removeFixture(c, quiet);
        b2Body* own = asBody(c.ownBody_);
        c.ownBody_ = nullptr;
        if (quiet) quietly([&] { world.DestroyBody(own); });
        else world.DestroyBody(own);
    }

    // Puts the collider's fixture on the body it belongs to in the shape and place
    // its object has now, or takes it away while the collider should not collide.
    void place(Collider2D& c) {
        GameObject* o = c.owner();
        const bool want = c.isActiveAndEnabled();
        RigidBody2D* rb = c.attachedBody();
        b2Body* target = nullptr;
        if (rb) {
            // A collider that has come under a RigidBody2D since it was last placed gives up its
            // private static body.
            removeOwnBody(c, false);
            target = asBody(rb->body_);  // null until the body is attached; it adopts us then
        } else {
            Vec3 p = o->position();
            float angle = zAngle(o->rotation());
            if (!c.ownBody_) {
                // No user data is set here, so bodyOf() gives null for this body and contacts name
                // the collider's own object.
                b2BodyDef bd;
                bd.type = b2_staticBody;
                bd.position = {p.x, p.y};
                bd.angle = angle;
                c.ownBody_ = world.CreateBody(&bd);
            }
            target = asBody(c.ownBody_);
            if (target->GetPosition() != b2Vec2(p.x, p.y) || target->GetAngle() != angle)
                target->SetTransform({p.x, p.y}, angle);
            if (target->IsEnabled() != want) target->SetEnabled(want);
        }
        // Noted before the early returns below, so that a collider that is off, or whose shape is
        // refused, is not tried again at each sync until something changes.
        c.placedVersion_ = o->transformVersion();
        c.placedWant_ = want;
        if (!want || !target) {
            removeFixture(c, false);
            return;
        }

        // Collider-local to body-local: the object's placement seen from the body.
        const Mat4 m = o->localToWorld();
        // The first two columns of m are the object's x and y axes with scale, the fourth its
        // position. Turned back by the body's rotation, they give the shape in body space: a body
        // at (5,0) without rotation and a collider object at (6,1) give t = (1,1).
        const b2Transform& xf = target->GetTransform();
        const b2Vec2 ax = b2MulT(xf.q, b2Vec2(m[0].x, m[0].y));
        const b2Vec2 ay = b2MulT(xf.q, b2Vec2(m[1].x, m[1].y));
        const b2Vec2 t = b2MulT(xf.q, b2Vec2(m[3].x, m[3].y) - xf.p);
        const float placement[6] = {ax.x, ax.y, ay.x, ay.y, t.x, t.y};
        // Keeping the fixture matters, since destroying it would end its contacts and begin them
        // anew. The comparison is with the placement of the last build, so small drifts add up and
        // cause a rebuild once they reach the tolerance.
        if (c.fixture_ && asFixture(c.fixture_)->GetBody() == target && !c.shapeDirty_ &&
            std::equal(placement, placement + 6, c.placement_, [](float u, float v) { return std::abs(u - v) < 1e-5f; }))
            return;

        removeFixture(c, false);
        std::copy(placement, placement + 6, c.placement_);
        // Cleared even if the shape is refused below; shapeChanged() or a new placement leads to
        // the next attempt.
        c.shapeDirty_ = false;
        auto map = [&](Vec2 l) { return b2Vec2(ax.x * l.x + ay.x * l.y + t.x, ax.y * l.x + ay.y * l.y + t.y); };

        const Collider2D::Shape s = c.shape();
        b2CircleShape circle;
        b2PolygonShape polygon;
        b2FixtureDef fd;
        if (s.circle) {
            circle.m_p = map(c.offset_);
            // A circle cannot become an ellipse, so the larger axis scale counts: radius 0.5 under
            // scales 2 and 3 becomes 1.5.
            circle.m_radius = s.radius * std::max(ax.Length(), ay.Length());
            // Written as a negation so that NaN is refused too.
            if (!(circle.m_radius > 0.0f)) {
                if (!c.warned_) warn(o, "a circle collider has no size and does not collide");
                c.warned_ = true;
                return;
            }
            fd.shape = &circle;
        } else {
            b2Vec2 pts[b2_maxPolygonVertices];
            const int n = static_cast<int>(s.points.size());
            // Copies no more than the array holds, but passes the full n on, so usablePolygon()
            // refuses a longer list instead of accepting a cut one.
            for (int i = 0; i < n && i < b2_maxPolygonVertices; ++i) pts[i] = map(c.offset_ + s.points[static_cast<std::size_t>(i)]);
            if (!usablePolygon(pts, n)) {
                if (!c.warned_) warn(o, "a polygon collider is degenerate (too small or flat) and does not collide");
                c.warned_ = true;
                return;
            }
            polygon.Set(pts, n);
            fd.shape = &polygon;
        }
        fd.density = c.density_;
        fd.friction = c.friction_;
        fd.restitution = c.restitution_;
        fd.isSensor = c.trigger_;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        c.fixture_ = target->CreateFixture(&fd);
        // Creating a fixture makes Box2D derive the mass from the densities again, so a mass set
        // by hand has to be applied afterwards.
        if (rb) rb->applyMass();
    }

    // The object a contact hook names for this collider's side.
    static GameObject* bodyObject(const Collider2D& c) {
        // While a fixture exists, the body it sits on decides, even if the object has since been
        // moved in the hierarchy. Without one, as after a removal, the nearest RigidBody2D upwards
        // is taken, and failing that the collider's own object.
        if (c.fixture_)
            if (RigidBody2D* rb = bodyOf(asFixture(c.fixture_)->GetBody())) return rb->owner();
        if (!c.fixture_)
            if (RigidBody2D* rb = c.attachedBody()) return rb->owner();
        return c.owner();
    }

    static void deliverTo(GameObject* o, const Contact2D& ct, bool begin) {
        const size_t n = o->components().size();  // components added by a hook wait for the next contact
        // The size is read again on each turn, and no iterator is held, because a hook may shorten
        // or reallocate the component list.
        for (size_t i = 0; i < n && i < o->components().size(); ++i) {
            Component* comp = o->components()[i].get();
            if (!comp->isActiveAndEnabled()) continue;
            if (begin) comp->onContactBegin(ct);
            else comp->onContactEnd(ct);
        }
    }

    static void deliverSide(Collider2D* own, Collider2D* other, const Event& e) {
        Contact2D ct;
        ct.other = bodyObject(*other);
        ct.otherCollider = other;
        ct.ownCollider = own;
        if (e.begin) ct.point = e.point;
        GameObject* mine = own->owner();
        GameObject* body = bodyObject(*own);
        // Both the collider's object and the object with the body hear of the contact. When they
        // are the same object, the test below keeps it from being told twice.
        deliverTo(mine, ct, e.begin);
        if (body != mine) deliverTo(body, ct, e.begin);
    }
};

// ---- RigidBody2D ----

RigidBody2D::RigidBody2D(const RigidBody2D& o)
    : Component(o),
      type_(o.type_),
      keptVelocity_(o.keptVelocity_),
      keptAngular_(o.keptAngular_),
      velocity_(o.velocity()),
      angular_(o.angularVelocity()),
      mass_(o.mass_),
      gravityScale_(o.gravityScale_),
      linearDamping_(o.linearDamping_),
      angularDamping_(o.angularDamping_),
      fixedRotation_(o.fixedRotation_) {}

// Covers a body destroyed without a call to detached(), so that the world keeps no pointer to it.
RigidBody2D::~RigidBody2D() {
    if (world_) RigidBody2D::detached();
}

void RigidBody2D::attached() {
    // A second call does nothing, so the body is created and registered once.
    if (world_) return;
    world_ = &physics2dOf(engine());
    auto& im = *world_->impl_;
    GameObject* o = owner();
    const Vec3 p = o->position();
    const Quat q = o->rotation();
    const float angle = zAngle(q);
    const bool dynamic = type_ == BodyType::Dynamic;

    b2BodyDef bd;
    bd.type = toB2(type_);
    bd.position = {p.x, p.y};
    bd.angle = angle;
    // A body that is not dynamic starts at rest; its velocity waits in keptVelocity_ until
    // setBodyType() makes it dynamic.
    bd.linearVelocity = dynamic ? toB2(velocity_) : b2Vec2(0.0f, 0.0f);
    bd.angularVelocity = dynamic ? angular_ / kDegPerRad : 0.0f;
    bd.linearDamping = linearDamping_;
    bd.angularDamping = angularDamping_;
    bd.fixedRotation = fixedRotation_;
    bd.gravityScale = gravityScale_;
    bd.enabled = isActiveAndEnabled();
    bd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = im.world.CreateBody(&bd);
    slot_ = im.bodies.add(this);
    im.changed = true;

    // The body was created at this placement, so the next sync() need not teleport it.
    syncedVersion_ = o->transformVersion();
    // The rest of the rotation once the turn about z is taken out. writeBack() multiplies the new
    // z turn by it, which keeps an object tilted about x or y as it was.
    tilt_ = glm::inverse(glm::angleAxis(angle, Vec3(0, 0, 1))) * q;
    syncedZ_ = p.z;
    writtenPos_ = {p.x, p.y};
    writtenAngle_ = angle;

    // Colliders at and below this object that were added before the body move onto it.
    o->walk([&](GameObject& g) {
        for (Collider2D* c : g.getComponents<Collider2D>())
            if (c->world_ == world_ && c->attachedBody() == this) im.place(*c);
    }, true);
    // Needed even after the loop: place() applies the mass only when it builds a fixture, and a
    // body without colliders gets its unit mass here.
    applyMass();
}

void RigidBody2D::detached() {
    if (!world_) return;
    auto& im = *world_->impl_;
    b2Body* b = asBody(body_);
    // Its colliders lose their fixture and find their new body at the next step. Their
    // contacts end aloud: a collider that is going too takes its events with it.
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (Collider2D* c = colliderOf(f)) {
            c->fixture_ = nullptr;
            // The fixture dies with the body below, so the collider is marked both out of place
            // and in need of a new shape. sync() then finds it through attachedBody() or gives it
            // a static body.
            c->placedVersion_ = kUnplaced;
            c->shapeDirty_ = true;
        }
    im.world.DestroyBody(b);
    im.bodies.remove(slot_);
    im.changed = true;
    body_ = nullptr;
    world_ = nullptr;
}

// Only raises the flag; sync() compares the wanted state with the one in Box2D at the next
// simulate().
void RigidBody2D::onEnabledChanged() {
    if (world_) world_->impl_->changed = true;
}

void RigidBody2D::applyMass() {
    b2Body* b = asBody(body_);
    if (!b || type_ != BodyType::Dynamic) return;
    // Starts again from the fixtures, so that a mass applied earlier is not scaled a second time.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    if (md.mass > 0.0f) {
        if (mass_ > 0.0f) {
            // The rotational inertia scales with the mass: fixtures weighing 4 with inertia 2 and
            // a wanted mass of 2 give a factor of 0.5 and an inertia of 1.
            const float f = mass_ / md.mass;
            md.mass = mass_;
            md.I *= f;
            b->SetMassData(&md);
        }
    } else {
        // Box2D leaves a body without (dense) colliders massless, so gravity would
        // not move it; it weighs one unit instead, as before it lost them.
        md.mass = mass_ > 0.0f ? mass_ : 1.0f;
        md.center = b2Vec2(0.0f, 0.0f);
        // Without inertia Box2D does not let torque turn the body.
        md.I = 0.0f;
        b->SetMassData(&md);
    }
}

void RigidBody2D::setBodyType(BodyType t) {
    if (t == type_) return;
    // Read before type_ changes, because velocity() and angularVelocity() choose their source by
    // type. A body moving at (3,0) that is made kinematic stands still, still reports (3,0), and
    // moves on at (3,0) once dynamic again.
    if (type_ == BodyType::Dynamic) {
        keptVelocity_ = velocity();
        keptAngular_ = angularVelocity();
    }
    type_ = t;
    if (t == BodyType::Dynamic) {
        velocity_ = keptVelocity_;
        angular_ = keptAngular_;
        keptVelocity_ = Vec2(0.0f);
        keptAngular_ = 0.0f;
    }
    if (b2Body* b = asBody(body_)) {
        b->SetType(toB2(t));
        if (t == BodyType::Dynamic) {
            b->SetLinearVelocity(toB2(velocity_));
            b->SetAngularVelocity(angular_ / kDegPerRad);
            b->SetAwake(true);
            // SetType resets the mass data, so the chosen mass is applied last.
            applyMass();
        } else {
            // Box2D would carry a kinematic body on at its velocity: frozen means still.
            b->SetLinearVelocity({0.0f, 0.0f});
            b->SetAngularVelocity(0.0f);
        }
    }
}

void RigidBody2D::setKinematic(bool k) {
    if (k) setBodyType(BodyType::Kinematic);
    else setBodyType(BodyType::Dynamic);
}

// The source depends on the state: the kept value while not dynamic, Box2D's live value while
// attached, and otherwise the stored value that attached() will start from.
Vec2 RigidBody2D::velocity() const {
    if (type_ != BodyType::Dynamic) return keptVelocity_;
    if (b2Body* b = asBody(body_)) return fromB2(b->GetLinearVelocity());
    return velocity_;
}

// On a body that is not dynamic this changes only what it will resume with, and nothing moves yet.
void RigidBody2D::setVelocity(Vec2 v) {
    if (!finite(v)) return warn(owner(), "ignored a velocity that is not a finite number");
    if (type_ != BodyType::Dynamic) { keptVelocity_ = v; return; }
    velocity_ = v;
    if (b2Body* b = asBody(body_)) b->SetLinearVelocity(toB2(v));
}

float RigidBody2D::angularVelocity() const {
    if (type_ != BodyType::Dynamic) return keptAngular_;
    if (b2Body* b = asBody(body_)) return b->GetAngularVelocity() * kDegPerRad;
    return angular_;
}

void RigidBody2D::setAngularVelocity(float degPerSec) {
    if (!std::isfinite(degPerSec)) return warn(owner(), "ignored an angular velocity that is not a finite number");
    if (type_ != BodyType::Dynamic) { keptAngular_ = degPerSec; return; }
    angular_ = degPerSec;
    if (b2Body* b = asBody(body_)) b->SetAngularVelocity(degPerSec / kDegPerRad);
}

// Has no effect unless the body is attached and dynamic. The force acts in the next step, and
// Box2D clears it after that, so a steady push needs a call before each step.
void RigidBody2D::addForce(Vec2 f) {
    if (!finite(f)) return warn(owner(), "ignored a force that is not a finite number");
    if (b2Body* b = asBody(body_); b && type_ == BodyType::Dynamic) b->ApplyForceToCenter(toB2(f), true);
}

void RigidBody2D::addTorque(float t) {
    if (!std::isfinite(t)) return warn(owner(), "ignored a torque that is not a finite number");
    if (b2Body* b = asBody(body_); b && type_ == BodyType::Dynamic) b->ApplyTorque(t, true);
}

float RigidBody2D::mass() const {
    if (mass_ > 0.0f) return mass_;
    b2Body* b = asBody(body_);
    if (!b) return 0.0f;
    if (type_ == BodyType::Dynamic) return b->GetMass();
    // Box2D gives bodies that are not dynamic no mass; what they would weigh:
    float m = 0.0f;
    // Adds up density times area: a single box of 1 by 3 with density 2 gives 6.
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        b2MassData md;
        f->GetMassData(&md);
        m += md.mass;
    }
    return m;
}

void RigidBody2D::setMass(float m) {
    if (!std::isfinite(m)) return warn(owner(), "ignored a mass that is not a finite number");
    // Zero or a negative value returns to the mass from the densities; -1 marks that no mass is
    // set.
    mass_ = m > 0.0f ? m : -1.0f;
    applyMass();
}

void RigidBody2D::setGravityScale(float g) {
    if (!std::isfinite(g)) return warn(owner(), "ignored a gravity scale that is not a finite number");
    gravityScale_ = g;
    if (b2Body* b = asBody(body_)) b->SetGravityScale(g);
}

void RigidBody2D::setLinearDamping(float d) {
    // The negated comparison catches NaN along with negative values, and isfinite catches
    // infinity.
    if (!(d >= 0.0f) || !std::isfinite(d)) return warn(owner(), "ignored a linear damping that is negative or not finite");
    linearDamping_ = d;
    if (b2Body* b = asBody(body_)) b->SetLinearDamping(d);
}

void RigidBody2D::setAngularDamping(float d) {
    if (!(d >= 0.0f) || !std::isfinite(d)) return warn(owner(), "ignored an angular damping that is negative or not finite");
    angularDamping_ = d;
    if (b2Body* b = asBody(body_)) b->SetAngularDamping(d);
}

void RigidBody2D::setFixedRotation(bool f) {
    fixedRotation_ = f;
    if (b2Body* b = asBody(body_)) {
        // Box2D recomputes the mass data here, so applyMass() has to follow.
        b->SetFixedRotation(f);
        applyMass();
    }
}

// False as well for a body that is detached or switched off.
bool RigidBody2D::isAwake() const {
    b2Body* b = asBody(body_);
    return b && b->IsEnabled() && b->IsAwake();
}

// ---- Colliders ----

Collider2D::Collider2D(const Collider2D& o)
    : Component(o),
      offset_(o.offset_),
      friction_(o.friction_),
      restitution_(o.restitution_),
      density_(o.density_),
      trigger_(o.trigger_) {}

Collider2D::~Collider2D() {
    if (world_) Collider2D::detached();
}

void Collider2D::attached() {
    if (world_) return;
    world_ = &physics2dOf(engine());
    slot_ = world_->impl_->colliders.add(this);
    world_->impl_->changed = true;
    shapeDirty_ = true;
    // Placed at once, so that the collider can touch things from the next step on; the list entry
    // lets sync() follow it from then on.
    world_->impl_->place(*this);
}

void Collider2D::detached() {
    if (!world_) return;
    auto& im = *world_->impl_;
    // Queued events go first, then the fixture is removed quietly so that no new ones arise.
    // Together they leave no event that points to this collider.
    im.purge(this);
    im.removeFixture(*this, true);
    im.removeOwnBody(*this, true);
    im.colliders.remove(slot_);
    im.changed = true;
    world_ = nullptr;
}

void Collider2D::onEnabledChanged() {
    if (world_) world_->impl_->changed = true;
}

// Marks the fixture for a rebuild at the next sync, so several changes between two steps cost one
// rebuild.
void Collider2D::shapeChanged() {
    shapeDirty_ = true;
    if (world_) world_->impl_->changed = true;
}

// The search starts at the collider's own object and goes up, so with nested bodies the nearest
// one owns the collider.
RigidBody2D* Collider2D::attachedBody() const {
    for (GameObject* o = owner(); o; o = o->parent())
        if (auto* rb = o->getComponent<RigidBody2D>()) return rb;
    return nullptr;
}

void Collider2D::setOffset(Vec2 o) {
    if (!finite(o)) return warn(owner(), "ignored a collider offset that is not a finite number");
    offset_ = o;
    shapeChanged();
}

void Collider2D::setFriction(float f) {
    if (!(f >= 0.0f) || !std::isfinite(f)) return warn(owner(), "ignored a friction that is negative or not finite");
    friction_ = f;
    // Friction, restitution and the trigger flag can change on the living fixture, so no rebuild
    // is needed. The stored value serves the fixtures built later.
    if (fixture_) asFixture(fixture_)->SetFriction(f);
}

void Collider2D::setRestitution(float r) {
    if (!(r >= 0.0f) || !std::isfinite(r)) return warn(owner(), "ignored a restitution that is negative or not finite");
    restitution_ = r;
    if (fixture_) asFixture(fixture_)->SetRestitution(r);
}

void Collider2D::setDensity(float d) {
    if (!(d >= 0.0f) || !std::isfinite(d)) return warn(owner(), "ignored a density that is negative or not finite");
    density_ = d;
    if (!fixture_) return;
    b2Fixture* f = asFixture(fixture_);
    // SetDensity alone leaves the body's mass as it was; applyMass() makes it count.
    f->SetDensity(d);
    if (RigidBody2D* rb = bodyOf(f->GetBody())) rb->applyMass();
}

void Collider2D::setTrigger(bool t) {
    trigger_ = t;
    if (fixture_) asFixture(fixture_)->SetSensor(t);
}

void CircleCollider2D::setRadius(float r) {
    if (!(r > 0.0f) || !std::isfinite(r)) return warn(owner(), "ignored a circle radius that is not a positive number");
    radius_ = r;
    shapeChanged();
}

void BoxCollider2D::setSize(Vec2 s) {
    if (!(s.x > 0.0f && s.y > 0.0f) || !finite(s)) return warn(owner(), "ignored a box size that is not positive");
    size_ = s;
    shapeChanged();
}

Collider2D::Shape BoxCollider2D::shape() const {
    // Corners run counterclockwise from the lower left around the center: size (2,1) gives x from
    // -1 to 1 and y from -0.5 to 0.5.
    const Vec2 h = 0.5f * size_;
    return {false, 0.0f, {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}}};
}

void PolygonCollider2D::setPoints(std::vector<Vec2> p) {
    // The whole list is refused and the old points stay, here as well as for a single point that
    // is not finite.
    if (p.size() < 3 || p.size() > b2_maxPolygonVertices)
        return warn(owner(), "ignored a polygon that does not have 3 to 8 points");
    for (Vec2 v : p)
        if (!finite(v)) return warn(owner(), "ignored a polygon with a point that is not a finite number");
    points_ = std::move(p);
    shapeChanged();
}

// ---- Physics2D ----

Physics2D::Physics2D(SceneLedger& ledger) : ledger_(ledger), impl_(std::make_unique<Impl>()) {}

Physics2D::~Physics2D() {
    // Parts that outlive the world must not reach into it.
    impl_->bodies.forEach([](RigidBody2D* rb) {
        // With world_ null, a later detached() or destructor returns before it touches Box2D,
        // whose world frees its bodies and fixtures itself.
        rb->body_ = nullptr;
        rb->world_ = nullptr;
    });
    impl_->colliders.forEach([](Collider2D* c) {
        c->fixture_ = nullptr;
        c->ownBody_ = nullptr;
        c->world_ = nullptr;
    });
    impl_->world.SetContactListener(nullptr);
}

Vec2 Physics2D::gravity() const { return fromB2(impl_->world.GetGravity()); }

void Physics2D::setGravity(Vec2 g) {
    if (!finite(g)) return warn(nullptr, "ignored a gravity that is not a finite number");
    impl_->world.SetGravity(toB2(g));
}

// Hooks run last, when the world is unlocked and the transforms already show the result of the
// step.
void Physics2D::step(float dt) {
    simulate(dt);
    deliverContacts();
}

void Physics2D::simulate(float dt) {
    Impl& im = *impl_;
    // Bodies and colliders that left closed up here, outside any walk of the lists.
    im.bodies.compactIfSparse([](RigidBody2D* rb, std::size_t slot) { rb->slot_ = slot; });
    // detached() hands slot_ to remove(), so each entry that moves must learn its new slot.
    im.colliders.compactIfSparse([](Collider2D* c, std::size_t slot) { c->slot_ = slot; });
    if (im.changed || ledger_.transformEpoch() != im.syncedEpoch) sync();
    // Cleared after the sync and before the step; what hooks change later raises it again for the
    // next call.
    im.changed = false;

    // Box2D.
    const auto t0 = std::chrono::steady_clock::now();
    // 8 velocity and 3 position iterations: more would make stacks and joints stiffer at the cost
    // of time.
    im.world.Step(dt, 8, 3);
    im.nativeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    writeBack();
    // Taken after writeBack(), so that its own changes to transforms do not cause a sync at the
    // next step. Changes made by hooks come later and do.
    im.syncedEpoch = ledger_.transformEpoch();
}

// Bodies are handled before colliders because place() measures a collider against the current
// transform of its body.
void Physics2D::sync() {
    Impl& im = *impl_;
    // Bodies follow activity, and objects moved by game code are teleported.
    for (std::size_t i = 0; i < im.bodies.size(); ++i) {
        RigidBody2D* rb = im.bodies[i];
        if (!rb) continue;
        b2Body* b = asBody(rb->body_);
        const bool want = rb->isActiveAndEnabled();
        if (b->IsEnabled() != want) b->SetEnabled(want);
        if (!want) continue;
        GameObject* o = rb->owner();
        const std::uint64_t v = o->transformVersion();
        // Same version as at the last sync or write-back: game code has not moved the object, and
        // Box2D's placement holds.
        if (v == rb->syncedVersion_) continue;
        rb->syncedVersion_ = v;
        const Vec3 p = o->position();
        const Quat q = o->rotation();
        const float angle = zAngle(q);
        rb->tilt_ = glm::inverse(glm::angleAxis(angle, Vec3(0, 0, 1))) * q;
        rb->syncedZ_ = p.z;
        // Recorded as if written, so that writeBack() acts only if the step moves the body away
        // from here.
        rb->writtenPos_ = {p.x, p.y};
        rb->writtenAngle_ = angle;
        if (b->GetPosition() != b2Vec2(p.x, p.y) || b->GetAngle() != angle) {
            b->SetTransform({p.x, p.y}, angle);
            // A sleeping body would otherwise hang in the air at its new place.
            if (rb->type_ == BodyType::Dynamic) b->SetAwake(true);
        }
    }

    // Colliders: fixtures come and go with activity, follow their object and shape.
    for (std::size_t i = 0; i < im.colliders.size(); ++i) {
        Collider2D* c = im.colliders[i];
        if (!c) continue;
        const bool want = c->isActiveAndEnabled();
        // Nothing to follow while it takes no part; it is placed afresh when it does again.
        if (want == c->placedWant_ &&
            (!want || (!c->shapeDirty_ && c->owner()->transformVersion() == c->placedVersion_)))
            continue;
        im.place(*c);
    }
}

// Visits the bodies that Box2D can move and leaves the transforms of resting ones untouched, so
// that a scene at rest needs no sync.
void Physics2D::writeBack() {
    // Placements back into the transforms; z and any tilt stay.
    GameObject* parent = nullptr;
    std::uint64_t parentVersion = 0;
    Mat4 parentInverse(1.0f);
    Quat parentRotationInverse = identityRotation();
    for (std::size_t i = 0; i < impl_->bodies.size(); ++i) {
        RigidBody2D* rb = impl_->bodies[i];
        if (!rb) continue;
        b2Body* b = asBody(rb->body_);
        if (!b->IsEnabled() || b->GetType() == b2_staticBody) continue;
        const Vec2 pos = fromB2(b->GetPosition());
        const float angle = b->GetAngle();
        // An exact comparison is right here: a sleeping body keeps the very same numbers.
        if (pos == rb->writtenPos_ && angle == rb->writtenAngle_) continue;
        GameObject* o = rb->owner();
        const Vec3 world(pos, rb->syncedZ_);
        const Quat rot = glm::angleAxis(angle, Vec3(0, 0, 1)) * rb->tilt_;
        if (GameObject* p = o->parent()) {
            // Siblings in a row share the inverse of their parent. The version check renews it
            // when the parent itself was moved meanwhile, for example by an earlier turn of this
            // loop.
            if (p != parent || p->transformVersion() != parentVersion) {
                parent = p;
                parentVersion = p->transformVersion();
                parentInverse = p->worldToLocal();
                parentRotationInverse = glm::inverse(p->rotation());
            }
            // The transform is stored relative to the parent: with an unrotated, unscaled parent
            // at (10,0), world (12,3) becomes (2,3).
            o->setLocalPosition(Vec3(parentInverse * Vec4(world, 1.0f)));
            o->setLocalRotation(parentRotationInverse * rot);
        } else {
            o->setLocalPosition(world);
            o->setLocalRotation(rot);
        }
        rb->writtenPos_ = pos;
        rb->writtenAngle_ = angle;
        // Read after both setters, so that sync() does not take this write for a move by game
        // code.
        rb->syncedVersion_ = o->transformVersion();
        // Its colliders moved with it and stay where they are on the body.
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            if (Collider2D* c = colliderOf(f); c && !c->shapeDirty_)
                c->placedVersion_ = c->owner() == o ? rb->syncedVersion_ : c->owner()->transformVersion();
    }
}

void Physics2D::deliverContacts() {
    Impl& im = *impl_;
    if (im.pending.empty()) return;
    // Leaves pending empty for events that hooks cause, and lets both vectors keep their memory
    // from step to step.
    im.delivering.swap(im.pending);
    for (size_t i = 0; i < im.delivering.size(); ++i) {
        // A copy, because purge() may blank the entry in the list while the first side is being
        // told.
        const Impl::Event e = im.delivering[i];
        if (!e.a || !e.b) continue;
        Impl::deliverSide(e.a, e.b, e);
        const Impl::Event& now = im.delivering[i];  // a hook may have removed a side
        if (now.a && now.b) Impl::deliverSide(e.b, e.a, e);
    }
    // Emptied before the next swap, which would otherwise turn delivered events into pending ones.
    im.delivering.clear();
}

// Covers only the Box2D step itself, without the sync, the write-back or the hooks.
double Physics2D::lastNativeStepSeconds() const { return impl_->nativeSeconds; }

// Counts the private static bodies of lone colliders too, so it can exceed the number of
// RigidBody2D parts.
int Physics2D::bodyCount() const { return impl_->world.GetBodyCount(); }

// The world stays owned by this object, and the pointer is valid only as long as it lives.
void* Physics2D::nativeWorld() const { return &impl_->world; }

}  // namespace plk
