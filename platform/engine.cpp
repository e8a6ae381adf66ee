/*
 * Keeps a tree of game objects and drives it one frame at a time. The object map holds the strong
 * references, while roots and child lists name objects by raw pointer, and each component sits in
 * a numbered slot that the tick walks visit. frame() runs input, start hooks, physics, ticks,
 * tasks and tweens before it destroys anything, so those walks never lose an entry under them.
 * Destruction has two halves: retiring marks objects and lets their components detach, then
 * settleDestruction() closes up the lists and frees the memory. It has to run before the scene is
 * walked again.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <stdexcept>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/fallback_audio.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/resources.h"

namespace plk {

static double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

float Time::realtimeSinceStartup() const {
    double now = realtime_ ? realtime_() : steadySeconds();
    // The difference is taken in double and narrowed last: a clock's count since its epoch can be
    // too large for a float to hold fractions of a second.
    return static_cast<float>(now - realtimeStart_);
}

Engine::Engine(EngineConfig config) {
    time_.realtimeStart_ = steadySeconds();
    resources_ = std::make_unique<Resources>(config.assetsDir);
    prefs_ = config.prefs ? std::move(config.prefs) : Preferences::inMemory();
    audio_ = config.audio ? std::move(config.audio) : makeFallbackAudioDevice();
    physics2d_ = std::make_unique<Physics2D>(static_cast<SceneLedger&>(*this));
    physics3d_ = std::make_unique<Physics3D>(static_cast<SceneLedger&>(*this), time_);
    random_.seed(config.seed);
    screen_.resize(config.screenWidth, config.screenHeight);
    app_.setPlatform(config.platform);
    app_.setSystemLanguage(config.systemLanguage);
}

Engine::~Engine() {
    // Release every body and voice while the physics world and the device still exist.
    auto roots = roots_;
    // Walks a copy, so that the loop holds even if a detaching component changes the root list.
    for (auto* r : roots) destroyNow(r);
    settleDestruction();
    objects_.clear();
    live_.clear();
    systems_.clear();
    extensions_.clear();
}

EngineConfig::EngineConfig() = default;
EngineConfig::~EngineConfig() = default;
EngineConfig::EngineConfig(EngineConfig&&) noexcept = default;
EngineConfig& EngineConfig::operator=(EngineConfig&&) noexcept = default;

Extensions& extensionsOf(Engine& engine) { return engine.extensions_; }
const Extensions& extensionsOf(const Engine& engine) { return engine.extensions_; }
SceneLedger& ledgerOf(Engine& engine) { return engine; }
AudioDevice& audioDeviceOf(Engine& engine) { return engine.audio(); }
Physics2D& physics2dOf(Engine& engine) { return engine.physics2d(); }

// ---- Scene ----

GameObject* Engine::createObject(std::string name, GameObject* parent) {
    auto o = std::make_shared<GameObject>(std::move(name));
    // Taken before the shared pointer is moved into the map. Child lists, roots and callers use
    // this address, and the map entry keeps it valid.
    GameObject* raw = o.get();
    raw->ledger_ = this;
    objects_.emplace(raw, std::move(o));
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    } else {
        roots_.push_back(raw);
    }
    bumpTransformEpoch();
    ++objectEpoch_;
    return raw;
}

namespace {

// Depth first, plain recursion: the shatter puts a thousand pieces at the root,
// and every search passes them all.
GameObject* findIn(GameObject* o, std::string_view name) {
    // An inactive object hides its whole subtree. As the search starts at the roots, looking at
    // each object's own flag is enough: whatever is reached has active ancestors only.
    if (!o->activeSelf() || o->isDestroyed()) return nullptr;
    if (o->name() == name) return o;
    for (GameObject* c : o->children())
        if (GameObject* f = findIn(c, name)) return f;
    return nullptr;
}

void findAllIn(GameObject* o, std::string_view name, bool includeInactive, std::vector<GameObject*>& out) {
    // A destroyed object is passed over with its subtree even when inactive ones are wanted, since
    // it may still be listed until destruction settles.
    if (o->isDestroyed() || (!includeInactive && !o->activeSelf())) return;
    if (o->name() == name) out.push_back(o);
    for (GameObject* c : o->children()) findAllIn(c, name, includeInactive, out);
}

}  // namespace

GameObject* Engine::find(std::string_view name) const {
    for (GameObject* r : roots_)
        if (GameObject* f = findIn(r, name)) return f;
    return nullptr;
}

std::vector<GameObject*> Engine::findAll(std::string_view name, bool includeInactive) const {
    std::vector<GameObject*> out;
    for (GameObject* r : roots_) findAllIn(r, name, includeInactive, out);
    return out;
}

void Engine::registerRoot(GameObject* o) { roots_.push_back(o); }

void Engine::unregisterRoot(GameObject* o) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
}

Engine::TypeList& Engine::makeTypeList(std::type_index type, bool (*matches)(Component&)) {
    // The first query for a type pays for one scan of the live components; from then on
    // registerComponent() appends to the list. The reference survives later queries that add other
    // types, because unordered_map never moves its elements. forEachActive() relies on that when
    // its callback walks another type.
    TypeList& list = typeLists_[type];
    list.matches = matches;
    for (std::size_t i = 0; i < live_.size(); ++i)
        if (Component* c = live_[i].get(); c && !c->destroyed_ && matches(*c)) list.items.emplace_back(c);
    return list;
}

Component* Engine::firstActive(std::type_index type, bool (*matches)(Component&)) {
    TypeList& list = typeListOf(type, matches);
    // Safe to close up here only if no walk of this type is on, which settle() checks itself: a
    // walk goes by index, and removing entries would make it skip some.
    list.settle(releases_);
    for (const Ref<Component>& r : list.items)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

void Engine::TypeList::compact() {
    items.erase(std::remove_if(items.begin(), items.end(), [](const Ref<Component>& r) { return !r; }), items.end());
}

void Engine::registerComponent(Component& c) {
    for (auto& [type, list] : typeLists_)
        if (list.matches(c)) list.items.emplace_back(&c);
    // The component must already be owned by a shared_ptr, or this throws. The start queue gets a
    // weak copy and the slot list the strong one; the slot number is kept so that retiring can
    // release exactly this entry.
    auto sp = c.shared_from_this();
    unstarted_.push_back(sp);
    c.slot_ = live_.add(std::move(sp));
    ++componentEpoch_;
}

Camera* Engine::mainCamera() {
    Camera* found = nullptr;
    forEachActive<Camera>([&](Camera& cam) {
        if (!found && cam.isMain) found = &cam;
    });
    return found;
}

// Copies parent before children and appends every new component to `created` in that order,
// running no create hooks: the caller does that when the tree is complete.
std::shared_ptr<GameObject> Engine::cloneTree(const GameObject& src, GameObject* parent,
                                              std::vector<Component*>& created, const GameObject* top) {
    GameObject* copy = createObject(src.name_, parent);
    // The top copy is the one object of this clone made under an original: with
    // a parent inside the source, it shows up among the children being copied.
    if (!top) top = copy;
    copy->active_ = src.active_;
    // The flag was written directly, so the change of activity has to be announced by hand.
    bumpActivityEpoch();
    copy->localPosition_ = src.localPosition_;
    copy->localRotation_ = src.localRotation_;
    copy->localScale_ = src.localScale_;
    // Sized once: a clone's lists never grow block by block.
    copy->components_.reserve(src.components_.size());
    copy->children_.reserve(src.children_.size());
    for (auto& c : src.components_) {
        if (c->destroyed_) continue;
        auto cc = c->cloneComponent();
        created.push_back(cc.get());
        copy->attach(std::move(cc));
    }
    // A copy of the list, because cloning into the source's own subtree appends to a list being
    // walked. Cloning A under A makes A's children {B, A'}: B is copied and A', being `top`, is
    // skipped. Without the skip, A' would be copied into itself without end.
    auto kids = src.children_;
    for (auto* k : kids)
        if (!k->destroyed_ && k != top) cloneTree(*k, copy, created, top);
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
        // Under a parent the clone keeps the local placement that cloneTree() copied, so it stands
        // to its new parent as the source stands to its own.
        if (parent) return;
        // At the root the clone stands where the source stands in the world.
        copy.localPosition_ = source.position();
        copy.localRotation_ = source.rotation();
        copy.localScale_ = source.lossyScale();
        // The fields above were set without the setters, so the move is announced here.
        copy.touchTransform();
    });
}

// Only position and rotation are given in world terms. The scale stays the source's local one,
// even at the root, where the other overload takes the world scale.
GameObject* Engine::clone(const GameObject& source, Vec3 position, Quat rotation, GameObject* parent) {
    return cloneAndPlace(source, parent, [&](GameObject& copy) {
        copy.setPosition(position);
        copy.setRotation(rotation);
    });
}

void Engine::destroy(GameObject* object, float delay) {
    if (!object || object->destroyed_) return;
    // Requests are held weakly and not merged, so the earliest wins. Asked at time 5 with delay 2,
    // an object is due at 7; asked again at 6 with no delay, it goes at 6, and the older entry
    // finds nothing left to lock. A negative delay counts as zero.
    pendingDestroy_.push_back({object->shared_from_this(), {}, time_.time_ + std::max(0.0f, delay)});
}

void Engine::destroy(Component* component, float delay) {
    if (!component || component->destroyed_) return;
    pendingDestroy_.push_back({{}, component->shared_from_this(), time_.time_ + std::max(0.0f, delay)});
}

void Engine::destroyNow(GameObject* o) {
    if (o->destroyed_) return;
    // Only the top of the subtree leaves a list that lives on; its descendants go with it.
    if (o->parent_) {
        // Held weakly, since the parent may itself be destroyed before the batch settles.
        parentsToSettle_.push_back(o->parent_->weak_from_this());
        bumpActivityEpoch();
    } else {
        rootsToSettle_ = true;
    }
    retire(o);
    bumpTransformEpoch();
}

// Marks the component first, then drops its tasks and detaches it. Its slot keeps a strong
// reference until settleDestruction(), so the component outlives its removal from the object.
void Engine::retire(Component& c) {
    c.destroyed_ = true;
    c.tasks_.clear();
    c.detached();
    releasedSlots_.push_back(c.slot_);
    ++componentEpoch_;
}

void Engine::retire(GameObject* o) {
    if (o->destroyed_) return;  // destroyed earlier in this batch, still listed until it settles
    // Children go before the object's own components. The child list is not edited meanwhile,
    // since retiring a child only marks it.
    for (std::size_t i = 0; i < o->children_.size(); ++i) retire(o->children_[i]);
    for (auto& c : o->components_)
        if (!c->destroyed_) retire(*c);
    o->destroyed_ = true;
    o->parent_ = nullptr;
    o->components_.clear();
    auto it = objects_.find(o);
    // Ownership moves to the graveyard instead of ending here: the parent's list or the roots
    // still hold the raw pointer, and settling reads `destroyed_` through it.
    graveyard_.push_back(std::move(it->second));
    objects_.erase(it);
}

void Engine::settleDestruction() {
    auto gone = [](const GameObject* g) { return g->destroyed_; };
    // These sweeps must come before the graveyard is cleared, because the test looks into the
    // destroyed objects.
    if (!graveyard_.empty()) std::erase_if(moved_, gone);
    for (auto& w : parentsToSettle_)
        if (auto p = w.lock(); p && !p->destroyed_) std::erase_if(p->children_, gone);
    parentsToSettle_.clear();
    if (rootsToSettle_) std::erase_if(roots_, gone);
    rootsToSettle_ = false;
    // The last strong references: every Ref to what was destroyed reads empty now.
    graveyard_.clear();
    // Tells the type lists that they hold empty entries; each closes up at its next settle()
    // outside a walk.
    if (!releasedSlots_.empty()) ++releases_;
    for (std::size_t slot : releasedSlots_) live_.remove(slot);
    releasedSlots_.clear();
    // Closing gaps moves components to new slots. Each must learn its new number, or retiring it
    // later would release another component's slot.
    live_.compactIfSparse([](const std::shared_ptr<Component>& c, std::size_t slot) { c->slot_ = slot; });
}

void Engine::processDestruction() {
    if (pendingDestroy_.empty()) return;
    const double now = time_.time_;
    std::vector<Pending> due;
    // Moves requests still in the future to the front and leaves the due ones at the end. The
    // small tolerance keeps rounding in the summed frame times from delaying one by a frame.
    // Partitioning is not stable, so due requests need not run in the order they were made.
    auto keep = std::partition(pendingDestroy_.begin(), pendingDestroy_.end(),
                               [&](const Pending& p) { return p.at > now + 1e-9; });
    due.assign(std::make_move_iterator(keep), std::make_move_iterator(pendingDestroy_.end()));
    // Due requests leave the queue before any is carried out. A destroy() called by a detaching
    // component therefore joins the queue without disturbing this loop, and waits for the next
    // frame.
    pendingDestroy_.erase(keep, pendingDestroy_.end());
    for (auto& p : due) {
        if (auto o = p.object.lock()) {
            destroyNow(o.get());
        } else if (auto c = p.component.lock()) {
            // Its object may have been destroyed earlier in this batch, which retired the
            // component too.
            if (c->destroyed_ || !c->owner_) continue;
            retire(*c);
            std::erase(c->owner_->components_, c);
        }
    }
    // Once for the whole batch, so many pieces destroyed together cost one sweep of the roots
    // instead of one each.
    settleDestruction();
}

void Engine::unloadScene() {
    auto roots = roots_;
    // Only a root's own mark is looked at; everything beneath it shares its fate.
    for (auto* r : roots)
        if (!r->survives_) destroyNow(r);
    settleDestruction();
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
    // Components added during the walk wait for the next one, and destruction is
    // deferred to the destruction point, so every slot walked stays valid.
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i].get();
        // A component gets no ticks until its start hook has run. One created in a frame tick
        // starts in the next frame and can tick from then on.
        if (c && !(c->unusedTicks_ & tick) && c->started_ && c->isActiveAndEnabled()) fn(*c);
    }
}

void Engine::runStartHooks() {
    // Components made by a start hook (a find-or-create) start in the same pass.
    for (int round = 0; round < 8 && !unstarted_.empty(); ++round) {
        // Takes the queue away, so components made by the hooks gather in a fresh one for the next
        // round. Eight rounds at most keep hooks that go on creating components from holding up
        // the frame; what remains waits for the next.
        auto pending = std::move(unstarted_);
        unstarted_.clear();
        bool any = false;
        for (auto& w : pending) {
            auto c = w.lock();
            if (!c || c->destroyed_) continue;
            // Inactive components go back in the queue. They do not count as progress, so a round
            // with nothing else ends the loop.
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
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* live = live_[i].get();
        if (!live) continue;
        Component& c = *live;
        if (c.tasks_.empty() || !c.started_ || !c.isActiveAndEnabled()) continue;
        auto& ts = c.tasks_;
        // The size is read anew each time, as a step may start another task on the same component.
        // A task started in frame 12 is first stepped here in frame 13. Finished ones are removed
        // only after the loop, so the indices hold.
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
    // Contact hooks run after the step has returned, because Box2D does not allow bodies to be
    // created or destroyed while it is stepping.
    physics2d_->deliverContacts();
    physics3d_->step(static_cast<float>(Time::kFixedStep));
    time_.inPhysics_ = false;
    restartMoveList();
}

void Engine::frame(double dt) {
    // The order of one frame. Everything game code sees follows from it.
    ++time_.frame_;
    time_.delta_ = dt;
    time_.time_ += dt;
    audio_->update(time_.time_);
    restartMoveList();

    // 1. Input of this frame.
    input_.beginFrame();
    // 2. The toolkit hands presses, clicks and drags to widgets before any gem sees them.
    runSystems(FramePhase::Dispatch);
    // 3. Start hooks of components that have not started.
    runStartHooks();
    // 4. Zero or more fixed physics steps: physics ticks, the Box2D step, contact hooks.
    time_.accumulator_ += dt;
    int steps = 0;
    // Whatever is less than a full step carries over. If the step were 0.02, a frame of 0.05 would
    // run two and leave 0.01 for the next.
    while (time_.accumulator_ + 1e-9 >= Time::kFixedStep) {
        // When an eleventh step would be due, the backlog is dropped. Physics time then falls
        // behind game time, but one slow frame cannot burden the following ones with ever more
        // steps.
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
