#include "platform/object.h"

#include <algorithm>

#include "platform/scene_ledger.h"
#include "platform/time.h"

namespace plk {

// ---- Component ----

void Component::setEnabled(bool e) {
    // Setting the same value again calls no hook; otherwise the flag changes first, so the hook
    // reads the new state.
    if (enabled_ == e) return;
    enabled_ = e;
    onEnabledChanged();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && !owner_->destroyed_ && owner_->activeInHierarchy();
}

void Component::startTask(Task task) {
    // Its next step comes in the next frame, never twice in this one.
    if (task.step()) tasks_.push_back({std::move(task), time().frameCount()});
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setName(std::string n) {
    if (n == name_) return;
    name_ = std::move(n);
    // Kept lookups by name compare the activity epoch: a rename changes what a
    // name stands for as a move to another parent does.
    if (ledger_) ledger_->bumpActivityEpoch();
}

bool GameObject::activeInHierarchy() const {
    if (!ledger_) {
        for (const GameObject* o = this; o; o = o->parent_)
            if (!o->active_) return false;
        return true;
    }
    const std::uint64_t epoch = ledger_->activityEpoch();
    if (activeEpoch_ != epoch) {
        activeCached_ = active_ && (!parent_ || parent_->activeInHierarchy());
        activeEpoch_ = epoch;
    }
    return activeCached_;
}

void GameObject::setActive(bool a) {
    if (active_ == a) return;
    active_ = a;
    if (ledger_) ledger_->bumpActivityEpoch();
    // Colliders and bodies below follow activity; caches keyed on the epoch notice.
    if (ledger_) ledger_->bumpTransformEpoch();
}

void GameObject::setParent(GameObject* p, bool keepWorld) {
    if (p == parent_ || p == this) return;
    for (GameObject* a = p; a; a = a->parent_)
        if (a == this) return;  // would make a cycle
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else if (ledger_) {
        ledger_->unregisterRoot(this);
    }
    parent_ = p;
    if (ledger_) ledger_->bumpActivityEpoch();
    if (p) p->children_.push_back(this);
    else if (ledger_) ledger_->registerRoot(this);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3(1.0f);
        setLocalScale(ws / ps);
    }
    touchTransform();
}

GameObject* GameObject::findChild(std::string_view name) const {
    for (auto* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

void GameObject::walk(const std::function<void(GameObject&)>& fn, bool visitInactive) {
    // Tests this object's own flag, not its ancestors', so a walk begun below an inactive parent
    // still visits.
    if (!visitInactive && !active_) return;
    fn(*this);
    // Copy: the callback may add children.
    auto kids = children_;
    for (auto* c : kids) c->walk(fn, visitInactive);
}

void GameObject::touchTransform() {
    // Stamped from one counter, so the newest change anywhere on the parent chain
    // always gives a larger version, re-parenting included.
    ownVersion_ = ledger_ ? ledger_->bumpTransformEpoch() : ownVersion_ + 1;
    if (ledger_) ledger_->noteMove(*this, moveMark_);
}

void GameObject::setLocalPosition(Vec3 p) { localPosition_ = p; touchTransform(); }
void GameObject::setLocalRotation(Quat q) { localRotation_ = glm::normalize(q); touchTransform(); }
void GameObject::setLocalScale(Vec3 s) { localScale_ = s; touchTransform(); }

Mat4 GameObject::localToWorld() const {
    // Kept until this object or one above it moves: every gem asks for its
    // neighbours' places every frame. Versions are only comparable within an engine.
    const std::uint64_t v = ledger_ ? transformVersion() : 0;
    if (ledger_ && worldVersion_ == v) return world_;
    Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
             glm::scale(Mat4(1.0f), localScale_);
    if (parent_) m = parent_->localToWorld() * m;
    if (ledger_) world_ = m, worldVersion_ = v;
    return m;
}

Mat4 GameObject::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 GameObject::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void GameObject::setPosition(Vec3 p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

Quat GameObject::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void GameObject::setRotation(Quat q) {
    // Takes the parent's turn out: 90 degrees about z under a parent at 30 leaves 60 locally.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 GameObject::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

std::uint64_t GameObject::transformVersion() const {
    std::uint64_t v = 0;
    // Moving a parent stamps only the parent, so the change is found on the way up: own version 5
    // under a parent at 9 gives 9.
    for (const GameObject* o = this; o; o = o->parent_) v = std::max(v, o->ownVersion_);
    return v;
}

Component* GameObject::getComponentByName(std::string_view className) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->className() == className) return c.get();
    return nullptr;
}

void GameObject::attach(std::shared_ptr<Component> c) {
    c->owner_ = this;
    components_.push_back(c);
    if (ledger_) ledger_->registerComponent(*c);
    c->attached();
    // A clone calls the create hooks itself once the whole copy exists.
    if (!ledger_ || !ledger_->cloning()) c->onCreate();
}

}  // namespace plk
