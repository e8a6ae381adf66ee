#pragma once
// The engine: owns the scene, runs the frame, and holds the subsystems that
// components reach through their own object (`Component::engine()`).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/app.h"
#include "platform/extensions.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/scene_ledger.h"
#include "platform/slot_list.h"
#include "platform/time.h"

namespace plk {

class AudioDevice;
class Camera;
class Physics2D;
class Physics3D;
class Preferences;
class Resources;

// The points of the frame at which systems (the toolkit, a renderer) plug in.
enum class FramePhase {
    Dispatch,    // after input: pointer events to widgets, before any component tick
    AfterPhysicsStep,  // after each Box2D step, before the contact hooks
    Tweens,      // after the late frame ticks
    Draw,        // last
};

struct EngineConfig {
    // Out of line, so that holding the store and the device does not need their headers.
    EngineConfig();
    ~EngineConfig();
    EngineConfig(EngineConfig&&) noexcept;
    EngineConfig& operator=(EngineConfig&&) noexcept;

    std::string assetsDir;                     // root of resource paths; empty: no assets
    std::unique_ptr<Preferences> prefs;        // null: an in-memory store
    std::unique_ptr<AudioDevice> audio;        // null: a silent device that keeps time and logs plays
    std::uint64_t seed = 1;                    // the engine's own random source
    int screenWidth = 540;
    int screenHeight = 960;
    PlatformKind platform = PlatformKind::Android;
    std::string systemLanguage = "en";
};

class Engine final : public SceneLedger {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Scene.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // First active object with this name, depth first over the roots in order.
    GameObject* find(std::string_view name) const;
    // Every object with this name, active or not, depth first.
    std::vector<GameObject*> findAll(std::string_view name, bool includeInactive = true) const;
    const std::vector<GameObject*>& roots() const { return roots_; }
    // How many objects and components are alive (destroyed ones count until the
    // destruction point has settled them).
    std::size_t objectCount() const { return objects_.size(); }
    std::size_t componentCount() const { return live_.live(); }
    // Deep copy with children and components; create hooks of the copies run after.
    GameObject* clone(const GameObject& source, GameObject* parent = nullptr);
    GameObject* clone(const GameObject& source, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    // Takes effect at the frame's destruction point, once `delay` seconds of game time
    // have passed. A second request never postpones an earlier one.
    void destroy(GameObject* object, float delay = 0.0f);
    void destroy(Component* component, float delay = 0.0f);
    // Destroys every object that is not marked to survive scene loads.
    void unloadScene();

    // One frame of `dt` seconds of game time, in the order written in frame().
    void frame(double dt);

    // Subsystems.
    Time& time() { return time_; }
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    Application& app() { return app_; }
    Random& random() { return random_; }
    Physics2D& physics2d() { return *physics2d_; }
    Physics3D& physics3d() { return *physics3d_; }
    Preferences& prefs() { return *prefs_; }
    AudioDevice& audio() { return *audio_; }
    Resources& resources() { return *resources_; }
    // The active camera marked as main, if any.
    Camera* mainCamera();

    // Per-engine state of a subsystem outside the engine's own files (extensions.h).
    template <class T>
    T& extension() { return extensions_.get<T>(*this); }
    template <class T>
    T* findExtension() const { return extensions_.find<T>(); }

    // A system callback run at `phase` every frame, in the order added.
    void addSystem(FramePhase phase, std::function<void()> fn);
    // Components of type T (subclasses included) in creation order that are active
    // and enabled, for systems that drive one component type (tweens, widgets, meshes).
    // Each type keeps its own list as components come, so a walk never visits others.
    // Components that `fn` creates are seen from the next walk on.
    template <class T, class Fn>
    void forEachActive(Fn&& fn) {
        TypeList& list = typeList<T>();
        ++list.walking;
        const size_t n = list.items.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = list.items[i].get();
            if (!c) continue;
            if (c->isActiveAndEnabled()) fn(*static_cast<T*>(c));
        }
        --list.walking;
        list.settle(releases_);
    }
    // The first component forEachActive would visit of the type that `matches`
    // tells (its list is made with it), for callers without this header (Scene).
    Component* firstActive(std::type_index type, bool (*matches)(Component&));
    template <class T>
    std::vector<T*> activeComponents() {
        std::vector<T*> out;
        forEachActive<T>([&](T& t) { out.push_back(&t); });
        return out;
    }

    // What the scene's parts tell their engine (scene_ledger.h).
    void registerComponent(Component& c) override;
    void registerRoot(GameObject* o) override;
    void unregisterRoot(GameObject* o) override;

private:
    friend Extensions& extensionsOf(Engine& engine);
    friend const Extensions& extensionsOf(const Engine& engine);
    Extensions extensions_;

    // Live components of one queried type. Entries are weak: a destroyed
    // component reads empty and is dropped at the next walk's end.
    struct TypeList {
        bool (*matches)(Component&) = nullptr;
        std::vector<Ref<Component>> items;
        int walking = 0;
        std::uint64_t compactedAt = 0;  // the engine's releases when it last closed up
        void compact();
        // Closes up once destroyed components were let go, unless a walk is on.
        void settle(std::uint64_t releases) {
            if (walking != 0 || compactedAt == releases) return;
            compact();
            compactedAt = releases;
        }
    };
    std::unordered_map<std::type_index, TypeList> typeLists_;
    std::uint64_t releases_ = 0;  // grows whenever destroyed components are let go
    TypeList& makeTypeList(std::type_index type, bool (*matches)(Component&));
    template <class T>
    TypeList& typeList() {
        return typeListOf(std::type_index(typeid(T)), [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; });
    }
    TypeList& typeListOf(std::type_index type, bool (*matches)(Component&)) {
        auto it = typeLists_.find(type);
        return it != typeLists_.end() ? it->second : makeTypeList(type, matches);
    }

    // `tick` names the hook; components whose hook turned out not to be overridden are skipped.
    template <class Fn>
    void forEachTicking(std::uint8_t tick, Fn&& fn);
    void runStartHooks();
    void runTasks();
    void runPhysicsStep();
    void processDestruction();
    // Destroys a subtree at once: hooks and backends let go now, lists settle in
    // settleDestruction(), which must follow before anything walks the scene again.
    void destroyNow(GameObject* o);
    void retire(GameObject* o);
    void retire(Component& c);
    void settleDestruction();
    void runSystems(FramePhase phase);
    GameObject* cloneAndPlace(const GameObject& source, GameObject* parent,
                              const std::function<void(GameObject&)>& place);
    std::shared_ptr<GameObject> cloneTree(const GameObject& src, GameObject* parent,
                                          std::vector<Component*>& created, const GameObject* top = nullptr);

    Time time_;
    Input input_;
    Screen screen_;
    Application app_;
    Random random_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<Physics2D> physics2d_;
    std::unique_ptr<Physics3D> physics3d_;

    std::unordered_map<GameObject*, std::shared_ptr<GameObject>> objects_;  // owns every object
    std::vector<GameObject*> roots_;
    // Every live component in creation order. Ticks walk it; destroyed ones keep
    // their slot until the destruction point releases it.
    SlotList<std::shared_ptr<Component>> live_;
    std::vector<std::weak_ptr<Component>> unstarted_;
    // What destruction leaves to settle: slots to release, child lists to close up,
    // and the destroyed objects themselves until no list names them any more.
    std::vector<std::size_t> releasedSlots_;
    std::vector<std::weak_ptr<GameObject>> parentsToSettle_;
    bool rootsToSettle_ = false;
    std::vector<std::shared_ptr<GameObject>> graveyard_;
    struct Pending { std::weak_ptr<GameObject> object; std::weak_ptr<Component> component; double at; };
    std::vector<Pending> pendingDestroy_;
    std::vector<std::pair<FramePhase, std::function<void()>>> systems_;
    static constexpr int kMaxPhysicsStepsPerFrame = 10;
};


}  // namespace plk
