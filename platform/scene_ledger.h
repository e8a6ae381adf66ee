#pragma once
// What a scene's objects, components and worlds tell their engine, and the counts
// their caches compare. They reach it here, without the engine's header; the
// engine is one (it derives from this), so it keeps these for itself as well.
#include <cstdint>
#include <vector>

namespace plk {

class Component;
class Engine;
class GameObject;

class SceneLedger {
public:
    SceneLedger(const SceneLedger&) = delete;
    SceneLedger& operator=(const SceneLedger&) = delete;

    // Grows on every placement written anywhere, and stamps that placement.
    std::uint64_t bumpTransformEpoch() { return ++transformEpoch_; }
    std::uint64_t transformEpoch() const { return transformEpoch_; }
    // Grows whenever an object is (de)activated, renamed or moved to another parent.
    std::uint64_t activityEpoch() const { return activityEpoch_; }
    void bumpActivityEpoch() { ++activityEpoch_; }
    // Grows whenever a component is added or removed anywhere; caches compare it.
    std::uint64_t componentEpoch() const { return componentEpoch_; }
    // Grows whenever an object is made.
    std::uint64_t objectEpoch() const { return objectEpoch_; }
    // While a copy is being made its components wait for their create hooks.
    bool cloning() const { return cloningDepth_ > 0; }

    // Objects whose placement was written since the frame began or the last physics
    // step ended, for a world that must see moves made between two of its queries.
    // Listed only after watchMoves() since then, so nobody pays for it unasked.
    void watchMoves() { watchingMoves_ = true; }
    const std::vector<GameObject*>& movedObjects() const { return moved_; }
    // Grows each time the list starts afresh, so a reader knows its place is void.
    std::uint64_t moveListGeneration() const { return moveGeneration_; }
    void noteMove(GameObject& o, std::uint64_t& mark) {
        if (!watchingMoves_ || mark == moveGeneration_) return;
        mark = moveGeneration_;
        moved_.push_back(&o);
    }

    // An object's parts announce themselves: a component attached, an object that
    // became a root of the scene or stopped being one.
    virtual void registerComponent(Component& c) = 0;
    virtual void registerRoot(GameObject* o) = 0;
    virtual void unregisterRoot(GameObject* o) = 0;

protected:
    SceneLedger() = default;
    ~SceneLedger() = default;

    void restartMoveList() {
        moved_.clear();
        ++moveGeneration_;
        watchingMoves_ = false;
    }

    std::uint64_t transformEpoch_ = 1;
    std::uint64_t componentEpoch_ = 1;
    std::uint64_t objectEpoch_ = 1;
    std::uint64_t activityEpoch_ = 1;
    int cloningDepth_ = 0;
    std::vector<GameObject*> moved_;
    std::uint64_t moveGeneration_ = 1;
    bool watchingMoves_ = false;
};

// The ledger of an engine (defined with the engine).
SceneLedger& ledgerOf(Engine& engine);

}  // namespace plk
