#pragma once
// Scene objects, components and the references game code keeps to them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/math.h"
#include "platform/task.h"

namespace plk {

class GameObject;
class Component;
class Application;
class Camera;
class Engine;
class Input;
class Physics3D;
class Preferences;
class Random;
class Resources;
class Scene;
class SceneLedger;
class Screen;
class Time;
struct Contact2D;

// A weak reference to a scene object or component. It reads as empty once the
// engine has destroyed its target, so game code never holds a dangling pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);  // defined below, needs shared_from_this
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.weak()), raw_(o.get()) {}

    // The pointer is kept beside the weak one: while that has not expired it is
    // the same, and reading it takes no count (game code follows refs all frame).
    T* get() const { return ptr_.expired() ? nullptr : raw_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    const std::weak_ptr<T>& weak() const { return ptr_; }
    void reset() {
        ptr_.reset();
        raw_ = nullptr;
    }

private:
    std::weak_ptr<T> ptr_;
    T* raw_ = nullptr;
};

// Declares the class name that lookups by name use, and the copy that cloning makes.
// Every component class puts it at the top of its body.
#define PLK_COMPONENT(Class)                                                         \
public:                                                                              \
    static std::string_view staticClassName() { return #Class; }                   \
    std::string_view className() const override { return #Class; }                 \
    std::shared_ptr<::plk::Component> cloneComponent() const override {            \
        return std::make_shared<Class>(*this);                                      \
    }                                                                                \
                                                                                     \
private:

// Base of every behaviour. Hooks are called by the engine (create, start, ticks,
// contacts) and by the interface toolkit (press, click).
class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    // A copy (cloning) keeps the field values but belongs to no object yet.
    Component(const Component& o) : std::enable_shared_from_this<Component>(), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual std::string_view className() const = 0;
    virtual std::shared_ptr<Component> cloneComponent() const = 0;

    GameObject& gameObject() const { return *owner_; }
    GameObject* owner() const { return owner_; }
    // The engine of this component's object; only valid once attached.
    Engine& engine() const;
    // The engine's parts a component reaches without the engine's header.
    float gameTime() const;
    Time& time() const;
    Input& input() const;
    Screen& screen() const;
    Application& app() const;
    Random& random() const;
    Preferences& prefs() const;
    Resources& resources() const;
    Physics3D& physics3d() const;
    // The active camera marked as main, if any.
    Camera* mainCamera() const;
    Scene scene() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled, on an object that is active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Runs the task's first step at once; later steps run once a frame.
    void startTask(Task task);
    void stopAllTasks() { tasks_.clear(); }

    // Hooks.
    virtual void onCreate() {}
    virtual void onStart() {}
    // The ticks' own bodies mark the hook as not overridden, and the engine then
    // skips it for this component: an override must not call these.
    virtual void onFrame() { unusedTicks_ |= kFrameTick; }
    virtual void onLateFrame() { unusedTicks_ |= kLateTick; }
    virtual void onPhysics() { unusedTicks_ |= kPhysicsTick; }
    virtual void onContactBegin(const Contact2D&) {}
    virtual void onContactEnd(const Contact2D&) {}
    virtual void onPress(bool /*pressed*/) {}
    virtual void onClick() {}
    // Called whenever setEnabled() changes the flag.
    virtual void onEnabledChanged() {}

protected:
    // Engine components use these to claim and release what they hold outside
    // the object model (a physics body, a sound voice).
    virtual void attached() {}
    virtual void detached() {}

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool destroyed_ = false;
    enum : std::uint8_t { kFrameTick = 1, kLateTick = 2, kPhysicsTick = 4 };
    std::uint8_t unusedTicks_ = 0;
    std::size_t slot_ = static_cast<std::size_t>(-1);  // in the engine's list of live components
    struct RunningTask { Task task; std::uint64_t startedFrame; };
    std::vector<RunningTask> tasks_;
};

// Most lookups ask for a component's own class: the exact type is one comparison,
// where a cast walks the class tree and compares names on the way.
template <class T>
T* componentCast(Component* c) {
    if constexpr (std::is_polymorphic_v<T> && std::is_base_of_v<Component, T>)
        if (typeid(*c) == typeid(T)) return static_cast<T*>(c);
    return dynamic_cast<T*>(c);
}

// A named node of the scene with a transform, children and components.
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    explicit GameObject(std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n);
    // The engine that made this object and owns it.
    Engine& engine() const;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool a);

    // Objects marked to survive are kept when a new scene is loaded.
    void markSurviveSceneLoads() { survives_ = true; }
    bool survivesSceneLoads() const { return survives_; }
    bool isDestroyed() const { return destroyed_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    // Re-parents; with keepWorld the world placement stays as it was.
    void setParent(GameObject* p, bool keepWorld = false);
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* findChild(std::string_view name) const;  // direct child, any activity
    // Depth first, this object first; `visitInactive` false skips inactive branches.
    void walk(const std::function<void(GameObject&)>& fn, bool visitInactive = false);

    // Transform. Rotation is a quaternion; world values are derived from the parents.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 lossyScale() const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }
    Vec3 inverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1.0f)); }
    // Grows on every change of this object's or an ancestor's placement; caches compare it.
    std::uint64_t transformVersion() const;

    // Components.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (T* t = componentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (T* t = componentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first; inactive ones too when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        T* found = nullptr;
        walk([&](GameObject& o) { if (!found) found = o.getComponent<T>(); }, includeInactive);
        return found;
    }
    Component* getComponentByName(std::string_view className) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Component;
    void attach(std::shared_ptr<Component> c);
    void touchTransform();

    std::string name_;
    bool active_ = true;
    bool survives_ = false;
    bool destroyed_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::shared_ptr<Component>> components_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    std::uint64_t ownVersion_ = 0;
    std::uint64_t moveMark_ = 0;  // the engine's move list this object was last put on
    // activeInHierarchy() is asked for every component in every phase; it is
    // cached until any object's activity or parent changes.
    mutable std::uint64_t activeEpoch_ = 0;
    mutable bool activeCached_ = false;
    mutable Mat4 world_{1.0f};                         // localToWorld() as it was at
    mutable std::uint64_t worldVersion_ = ~std::uint64_t(0);  // this transform version
    SceneLedger* ledger_ = nullptr;  // the engine that made it, as its parts see it
};

template <class T>
Ref<T>::Ref(T* p) {
    if (!p) return;
    raw_ = p;
    if constexpr (std::is_base_of_v<Component, T>) {
        ptr_ = std::static_pointer_cast<T>(static_cast<Component*>(p)->shared_from_this());
    } else {
        ptr_ = std::static_pointer_cast<T>(p->shared_from_this());
    }
}

// Shorthand for the reference types game code keeps.
using ObjectRef = Ref<GameObject>;

}  // namespace plk
