#include "platform/physics3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/engine.h"

namespace plk {

namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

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

}  // namespace

struct Physics3D::Impl {
    enum class Kind { Box, Sphere, Other };
    struct Entry {
        Collider3D* collider = nullptr;
        Kind kind = Kind::Other;
        bool active = false;
        std::uint64_t version = ~std::uint64_t(0);  // transform version of the world data
        Vec3 center{0.0f}, size{0.0f};               // the fields the world data was made from
        float radius = 0.0f;
        WorldBox box;
        WorldSphere sphere;
    };
    struct Memo {
        bool used = false;
        Ray ray;
        float maxDistance = 0.0f;
        std::uint64_t epoch = 0, set = 0, generation = 0;
        std::vector<RaycastHit> hits;
    };

    std::vector<Entry> entries;
    std::vector<RigidBody3D*> bodies;
    std::uint64_t set = 1;         // grows when colliders come, go, or are switched on or off
    std::uint64_t generation = 0;  // physics steps; field changes are picked up per step
    std::uint64_t dataEpoch = 0, dataSet = 0, dataGeneration = ~std::uint64_t(0);
    std::array<Memo, 4> memo;
    std::size_t nextMemo = 0;

    static std::uint64_t epoch() { return Engine::exists() ? Engine::get().transformEpoch() : 0; }

    void refresh(std::uint64_t e) {
        if (e == dataEpoch && set == dataSet && generation == dataGeneration) return;
        dataEpoch = e;
        dataSet = set;
        dataGeneration = generation;
        for (Entry& en : entries) {
            Collider3D* c = en.collider;
            en.active = c->isActiveAndEnabled();
            if (!en.active || en.kind == Kind::Other) continue;
            const GameObject& o = *c->owner();
            const std::uint64_t v = o.transformVersion();
            if (en.kind == Kind::Box) {
                auto* b = static_cast<BoxCollider3D*>(c);
                if (v == en.version && b->center == en.center && b->size == en.size) continue;
                en.center = b->center;
                en.size = b->size;
                en.box = worldBox(o, b->center, b->size);
            } else {
                auto* s = static_cast<SphereCollider3D*>(c);
                if (v == en.version && s->center == en.center && s->radius == en.radius) continue;
                en.center = s->center;
                en.radius = s->radius;
                en.sphere = worldSphere(o, s->center, s->radius);
            }
            en.version = v;
        }
    }

    void add(Collider3D& c) {
        Entry en;
        en.collider = &c;
        if (dynamic_cast<BoxCollider3D*>(&c)) en.kind = Kind::Box;
        else if (dynamic_cast<SphereCollider3D*>(&c)) en.kind = Kind::Sphere;
        c.slot_ = entries.size();
        entries.push_back(en);
        ++set;
    }

    void remove(Collider3D& c) {
        const std::size_t i = c.slot_;
        if (i >= entries.size() || entries[i].collider != &c) return;
        if (i + 1 != entries.size()) {
            entries[i] = entries.back();
            entries[i].collider->slot_ = i;
        }
        entries.pop_back();
        ++set;
    }
};

// ---- Colliders ----

Collider3D::~Collider3D() {
    if (world_) world_->impl_->remove(*this);
}

void Collider3D::attached() {
    if (!Engine::exists() || world_) return;
    world_ = &Engine::get().physics3d();
    world_->impl_->add(*this);
}

void Collider3D::detached() {
    if (!world_) return;
    world_->impl_->remove(*this);
    world_ = nullptr;
}

void Collider3D::onEnabledChanged() {
    if (world_) ++world_->impl_->set;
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

RigidBody3D::~RigidBody3D() {
    if (world_) RigidBody3D::detached();
}

void RigidBody3D::attached() {
    if (!Engine::exists() || world_) return;
    world_ = &Engine::get().physics3d();
    world_->impl_->bodies.push_back(this);
}

void RigidBody3D::detached() {
    if (!world_) return;
    auto& b = world_->impl_->bodies;
    b.erase(std::remove(b.begin(), b.end(), this), b.end());
    world_ = nullptr;
}

// ---- Physics3D ----

Physics3D::Physics3D() : impl_(std::make_unique<Impl>()) {}

Physics3D::~Physics3D() {
    for (auto& en : impl_->entries) en.collider->world_ = nullptr;
    for (auto* b : impl_->bodies) b->world_ = nullptr;
}

std::vector<RaycastHit> Physics3D::raycastAll(const Ray& ray, float maxDistance) {
    Impl& im = *impl_;
    const std::uint64_t e = Impl::epoch();
    for (const Impl::Memo& m : im.memo)
        if (m.used && m.epoch == e && m.set == im.set && m.generation == im.generation &&
            m.maxDistance == maxDistance && m.ray.origin == ray.origin && m.ray.direction == ray.direction)
            return m.hits;

    Ray r;
    if (!normalised(ray, r) || !(maxDistance >= 0.0f)) return {};
    im.refresh(e);
    std::vector<RaycastHit> hits;
    for (const Impl::Entry& en : im.entries) {
        if (!en.active) continue;
        float d = 0.0f;
        bool hit = false;
        switch (en.kind) {
            case Impl::Kind::Box: hit = hitBox(en.box, r, maxDistance, d); break;
            case Impl::Kind::Sphere: hit = hitSphere(en.sphere, r, maxDistance, d); break;
            case Impl::Kind::Other: hit = en.collider->raycast(r, maxDistance, d); break;
        }
        if (hit) hits.push_back({en.collider, en.collider->owner(), r.at(d), d});
    }

    Impl::Memo& m = im.memo[im.nextMemo];
    im.nextMemo = (im.nextMemo + 1) % im.memo.size();
    m.used = true;
    m.ray = ray;  // as asked, so the next identical question is recognised at once
    m.maxDistance = maxDistance;
    m.epoch = e;
    m.set = im.set;
    m.generation = im.generation;
    m.hits = hits;
    return hits;
}

void Physics3D::step(float dt) {
    ++impl_->generation;
    for (RigidBody3D* b : impl_->bodies) {
        if (!b->isActiveAndEnabled()) continue;
        if (b->useGravity) b->velocity += gravity * dt;
        if (b->velocity == Vec3(0.0f)) continue;
        GameObject& o = b->gameObject();
        o.setPosition(o.position() + b->velocity * dt);
    }
}

// ---- Camera ----

int Camera::pixelWidth() const { return Engine::exists() ? std::max(1, Engine::get().screen().width()) : 1; }
int Camera::pixelHeight() const { return Engine::exists() ? std::max(1, Engine::get().screen().height()) : 1; }

Vec2 Camera::halfExtent() const {
    float h;
    if (orthographic) {
        h = orthographicSize > 0.0f && std::isfinite(orthographicSize) ? orthographicSize : 5.0f;
    } else {
        const float fov = fieldOfView > 0.0f && fieldOfView < 180.0f ? fieldOfView : 60.0f;
        h = std::tan(glm::radians(fov) * 0.5f);
    }
    return {h * aspect(), h};
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
    const Vec2 half = halfExtent();
    const Vec2 ndc(2.0f * v.x - 1.0f, 2.0f * v.y - 1.0f);
    const Vec3 local = orthographic ? Vec3(ndc * half, v.z) : Vec3(ndc * half * v.z, v.z);
    return gameObject().position() + gameObject().rotation() * local;
}

Vec3 Camera::worldToViewportPoint(Vec3 w) const {
    const Vec2 half = halfExtent();
    const Vec3 local = glm::inverse(gameObject().rotation()) * (w - gameObject().position());
    Vec2 ndc;
    if (orthographic) {
        ndc = Vec2(local) / half;
    } else {
        // A point on the camera's own plane has no place on screen; keep it finite.
        const float z = std::abs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
        ndc = Vec2(local) / (half * z);
    }
    return {0.5f * (ndc.x + 1.0f), 0.5f * (ndc.y + 1.0f), local.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 s) const {
    return viewportToWorldPoint({s.x / float(pixelWidth()), s.y / float(pixelHeight()), s.z});
}

Vec3 Camera::worldToScreenPoint(Vec3 w) const {
    const Vec3 v = worldToViewportPoint(w);
    return {v.x * float(pixelWidth()), v.y * float(pixelHeight()), v.z};
}

Ray Camera::screenPointToRay(Vec2 s) const {
    RayMemo& m = rayMemo_;
    const std::uint64_t epoch = Engine::exists() ? Engine::get().transformEpoch() : 0;
    const int w = pixelWidth(), h = pixelHeight();
    if (m.valid && m.screen == s && m.epoch == epoch && epoch != 0 && m.width == w && m.height == h &&
        m.orthographic == orthographic && m.fieldOfView == fieldOfView &&
        m.orthographicSize == orthographicSize && m.nearClip == nearClip)
        return m.ray;
    m = {true, s, epoch, w, h, orthographic, fieldOfView, orthographicSize, nearClip, computeRay(s)};
    return m.ray;
}

Ray Camera::computeRay(Vec2 s) const {
    const float near = nearClip > 0.0f && std::isfinite(nearClip) ? nearClip : 0.3f;
    Ray r;
    r.origin = screenToWorldPoint({s, near});
    if (orthographic) r.direction = gameObject().rotation() * Vec3(0.0f, 0.0f, 1.0f);
    else r.direction = glm::normalize(r.origin - gameObject().position());
    return r;
}

}  // namespace plk
