#include "platform/engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <stdexcept>

#include "platform/audio.h"
#include "platform/headless/recording_audio.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"

namespace plk {

Engine* Engine::current_ = nullptr;

static double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

float Time::realtimeSinceStartup() const {
    double now = realtime_ ? realtime_() : steadySeconds();
    return static_cast<float>(now - realtimeStart_);
}

Engine::Engine(EngineConfig config) {
    previous_ = current_;
    current_ = this;
    time_.realtimeStart_ = steadySeconds();
    resources_ = std::make_unique<Resources>(config.assetsDir);
    prefs_ = config.prefs ? std::move(config.prefs) : Preferences::inMemory();
    audio_ = config.audio ? std::move(config.audio) : std::make_unique<RecordingAudioDevice>();
    physics2d_ = std::make_unique<Physics2D>();
    physics3d_ = std::make_unique<Physics3D>();
    random_.seed(config.seed);
    screen_.resize(config.screenWidth, config.screenHeight);
    app_.setPlatform(config.platform);
    app_.setSystemLanguage(config.systemLanguage);
}

Engine::~Engine() {
    // Release every body and voice while the physics world and the device still exist.
    auto roots = roots_;
    for (auto* r : roots) destroyNow(r);
    objects_.clear();
    systems_.clear();
    extensions_.clear();
    if (current_ == this) current_ = previous_;
}

Engine& Engine::get() {
    if (!current_) throw std::logic_error("no engine exists");
    return *current_;
}

bool Engine::exists() { return current_ != nullptr; }

// ---- Scene ----

GameObject* Engine::createObject(std::string name, GameObject* parent) {
    auto o = std::make_shared<GameObject>(std::move(name));
    GameObject* raw = o.get();
    raw->engine_ = this;
    objects_.emplace(raw, std::move(o));
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    } else {
        roots_.push_back(raw);
    }
    bumpTransformEpoch();
    return raw;
}

GameObject* Engine::find(std::string_view name) const {
    GameObject* found = nullptr;
    std::function<void(GameObject*)> visit = [&](GameObject* o) {
        if (found || !o->active_ || o->destroyed_) return;
        if (o->name_ == name) { found = o; return; }
        for (auto* c : o->children_) visit(c);
    };
    for (auto* r : roots_) visit(r);
    return found;
}

std::vector<GameObject*> Engine::findAll(std::string_view name, bool includeInactive) const {
    std::vector<GameObject*> out;
    std::function<void(GameObject*)> visit = [&](GameObject* o) {
        if (o->destroyed_ || (!includeInactive && !o->active_)) return;
        if (o->name_ == name) out.push_back(o);
        for (auto* c : o->children_) visit(c);
    };
    for (auto* r : roots_) visit(r);
    return out;
}

void Engine::registerRoot(GameObject* o) { roots_.push_back(o); }

void Engine::unregisterRoot(GameObject* o) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
}

Engine::TypeList& Engine::makeTypeList(std::type_index type, bool (*matches)(Component&)) {
    TypeList& list = typeLists_[type];
    list.matches = matches;
    for (auto& w : registry_)
        if (auto c = w.lock(); c && !c->destroyed_ && matches(*c)) list.items.emplace_back(c.get());
    return list;
}

void Engine::TypeList::compact() {
    items.erase(std::remove_if(items.begin(), items.end(), [](const Ref<Component>& r) { return !r; }), items.end());
}

void Engine::registerComponent(Component& c) {
    for (auto& [type, list] : typeLists_)
        if (list.matches(c)) list.items.emplace_back(&c);
    auto sp = c.shared_from_this();
    registry_.push_back(sp);
    unstarted_.push_back(sp);
    if (dynamic_cast<Camera*>(&c)) cameras_.push_back(sp);
    ++componentEpoch_;
}

Camera* Engine::mainCamera() const {
    for (auto& w : cameras_)
        if (auto c = w.lock()) {
            auto* cam = static_cast<Camera*>(c.get());
            if (cam->isMain && cam->isActiveAndEnabled()) return cam;
        }
    return nullptr;
}

std::shared_ptr<GameObject> Engine::cloneTree(const GameObject& src, GameObject* parent,
                                              std::vector<Component*>& created) {
    GameObject* copy = createObject(src.name_, parent);
    copy->active_ = src.active_;
    bumpActivityEpoch();
    copy->localPosition_ = src.localPosition_;
    copy->localRotation_ = src.localRotation_;
    copy->localScale_ = src.localScale_;
    for (auto& c : src.components_) {
        if (c->destroyed_) continue;
        auto cc = c->cloneComponent();
        created.push_back(cc.get());
        copy->attach(std::move(cc));
    }
    auto kids = src.children_;
    for (auto* k : kids)
        if (!k->destroyed_) cloneTree(*k, copy, created);
    return objects_.at(copy);
}

GameObject* Engine::cloneAndPlace(const GameObject& source, GameObject* parent,
                                  const std::function<void(GameObject&)>& place) {
    std::vector<Component*> created;
    ++cloningDepth_;
    GameObject* copy = cloneTree(source, parent, created).get();
    place(*copy);
    --cloningDepth_;
    // Create hooks run once the whole copy, placed, exists.
    if (cloningDepth_ == 0)
        for (auto* c : created)
            if (!c->destroyed_) c->onCreate();
    return copy;
}

GameObject* Engine::clone(const GameObject& source, GameObject* parent) {
    return cloneAndPlace(source, parent, [&](GameObject& copy) {
        if (parent) return;
        // At the root the clone stands where the source stands in the world.
        copy.localPosition_ = source.position();
        copy.localRotation_ = source.rotation();
        copy.localScale_ = source.lossyScale();
        copy.touchTransform();
    });
}

GameObject* Engine::clone(const GameObject& source, Vec3 position, Quat rotation, GameObject* parent) {
    return cloneAndPlace(source, parent, [&](GameObject& copy) {
        copy.setPosition(position);
        copy.setRotation(rotation);
    });
}

void Engine::destroy(GameObject* object, float delay) {
    if (!object || object->destroyed_) return;
    pendingDestroy_.push_back({object->shared_from_this(), {}, time_.time_ + std::max(0.0f, delay)});
}

void Engine::destroy(Component* component, float delay) {
    if (!component || component->destroyed_) return;
    pendingDestroy_.push_back({{}, component->shared_from_this(), time_.time_ + std::max(0.0f, delay)});
}

void Engine::destroyNow(GameObject* o) {
    if (o->destroyed_) return;
    auto kids = o->children_;
    for (auto* k : kids) destroyNow(k);
    for (auto& c : o->components_) {
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        c->tasks_.clear();
        c->detached();
    }
    o->destroyed_ = true;
    if (o->parent_) {
        auto& sib = o->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        o->parent_ = nullptr;
        bumpActivityEpoch();
    } else {
        unregisterRoot(o);
    }
    o->components_.clear();
    ++componentEpoch_;
    bumpTransformEpoch();
    objects_.erase(o);  // the last strong reference: every Ref now reads empty
}

void Engine::processDestruction() {
    if (pendingDestroy_.empty()) return;
    const double now = time_.time_;
    std::vector<Pending> due;
    auto keep = std::partition(pendingDestroy_.begin(), pendingDestroy_.end(),
                               [&](const Pending& p) { return p.at > now + 1e-9; });
    due.assign(std::make_move_iterator(keep), std::make_move_iterator(pendingDestroy_.end()));
    pendingDestroy_.erase(keep, pendingDestroy_.end());
    for (auto& p : due) {
        if (auto o = p.object.lock()) {
            destroyNow(o.get());
        } else if (auto c = p.component.lock()) {
            if (c->destroyed_ || !c->owner_) continue;
            c->destroyed_ = true;
            c->tasks_.clear();
            c->detached();
            auto& list = c->owner_->components_;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
            ++componentEpoch_;
        }
    }
    // The tick list must not keep destroyed components alive: references read empty now.
    tickList_.clear();
    tickListEpoch_ = 0;
    // Forget registry entries of destroyed components now and then.
    if (registry_.size() > 64) {
        auto expired = [](const std::weak_ptr<Component>& w) { return w.expired(); };
        registry_.erase(std::remove_if(registry_.begin(), registry_.end(), expired), registry_.end());
        cameras_.erase(std::remove_if(cameras_.begin(), cameras_.end(), expired), cameras_.end());
    }
}

void Engine::unloadScene() {
    auto roots = roots_;
    for (auto* r : roots)
        if (!r->survives_) destroyNow(r);
}

// ---- The frame ----

void Engine::addSystem(FramePhase phase, std::function<void()> fn) {
    systems_.emplace_back(phase, std::move(fn));
}

void Engine::runSystems(FramePhase phase) {
    for (size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i].first == phase) systems_[i].second();
}

template <class Fn>
void Engine::forEachTicking(std::uint8_t tick, Fn&& fn) {
    // A snapshot: components added during the walk wait for the next frame, and
    // destruction is deferred, so every pointer stays valid throughout.
    if (tickListEpoch_ != componentEpoch_) {
        tickList_.clear();
        tickList_.reserve(registry_.size());
        for (auto& w : registry_)
            if (auto c = w.lock()) tickList_.push_back(std::move(c));
        tickListEpoch_ = componentEpoch_;
    }
    // Hooks only add to the registry; the list changes at the next walk, never during one.
    const size_t n = tickList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = tickList_[i].get();
        if (!(c->unusedTicks_ & tick) && c->started_ && c->isActiveAndEnabled()) fn(*c);
    }
}

void Engine::runStartHooks() {
    // Components made by a start hook (a find-or-create) start in the same pass.
    for (int round = 0; round < 8 && !unstarted_.empty(); ++round) {
        auto pending = std::move(unstarted_);
        unstarted_.clear();
        bool any = false;
        for (auto& w : pending) {
            auto c = w.lock();
            if (!c || c->destroyed_) continue;
            if (!c->isActiveAndEnabled()) { unstarted_.push_back(w); continue; }
            c->started_ = true;
            c->onStart();
            any = true;
        }
        if (!any) break;
    }
}

void Engine::runTasks() {
    const auto frame = time_.frame_;
    const size_t n = tickList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component& c = *tickList_[i];
        if (c.tasks_.empty() || !c.started_ || !c.isActiveAndEnabled()) continue;
        auto& ts = c.tasks_;
        for (size_t k = 0; k < ts.size(); ++k)
            if (ts[k].startedFrame < frame) ts[k].task.step();
        ts.erase(std::remove_if(ts.begin(), ts.end(), [](const Component::RunningTask& t) { return t.task.done(); }),
                 ts.end());
    }
}

void Engine::runPhysicsStep() {
    time_.inPhysics_ = true;
    forEachTicking(Component::kPhysicsTick, [](Component& c) { c.onPhysics(); });
    physics2d_->simulate(static_cast<float>(Time::kFixedStep));
    runSystems(FramePhase::AfterPhysicsStep);
    physics2d_->deliverContacts();
    physics3d_->step(static_cast<float>(Time::kFixedStep));
    time_.inPhysics_ = false;
}

void Engine::frame(double dt) {
    // The order of one frame. Everything game code sees follows from it.
    ++time_.frame_;
    time_.delta_ = dt;
    time_.time_ += dt;
    audio_->update(time_.time_);

    // 1. Input of this frame.
    input_.beginFrame();
    // 2. The toolkit hands presses, clicks and drags to widgets before any gem sees them.
    runSystems(FramePhase::Dispatch);
    // 3. Start hooks of components that have not started.
    runStartHooks();
    // 4. Zero or more fixed physics steps: physics ticks, the Box2D step, contact hooks.
    time_.accumulator_ += dt;
    int steps = 0;
    while (time_.accumulator_ + 1e-9 >= Time::kFixedStep) {
        if (steps == kMaxPhysicsStepsPerFrame) { time_.accumulator_ = 0.0; break; }
        time_.fixedTime_ += Time::kFixedStep;
        time_.accumulator_ -= Time::kFixedStep;
        runPhysicsStep();
        ++steps;
    }
    // 5. Frame ticks, then stepped tasks.
    forEachTicking(Component::kFrameTick, [](Component& c) { c.onFrame(); });
    runTasks();
    // 6. Late frame ticks.
    forEachTicking(Component::kLateTick, [](Component& c) { c.onLateFrame(); });
    // 7. Tweens.
    runSystems(FramePhase::Tweens);
    // 8. Destruction of what is due.
    processDestruction();
    // 9. This frame's preference writes, as one transaction.
    prefs_->commit();
    // 10. Drawing.
    runSystems(FramePhase::Draw);
}

}  // namespace plk
