#pragma once
// The engine's objects as game code sees them: finding, making, copying and
// destroying, without the engine's header. A view; it holds nothing of its own.
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/math.h"

namespace plk {

class Engine;
class Component;
class GameObject;

class Scene {
public:
    explicit Scene(Engine& engine) : engine_(engine) {}

    // First active object with this name, depth first over the roots in order.
    GameObject* find(std::string_view name) const;
    // Every object with this name, active or not, depth first.
    std::vector<GameObject*> findAll(std::string_view name, bool includeInactive = true) const;
    GameObject* createObject(std::string name, GameObject* parent = nullptr) const;
    // Deep copy with children and components; create hooks of the copies run after.
    GameObject* clone(const GameObject& source, GameObject* parent = nullptr) const;
    GameObject* clone(const GameObject& source, Vec3 position, Quat rotation, GameObject* parent = nullptr) const;
    // At the frame's destruction point, once `delay` seconds of game time have passed.
    void destroy(GameObject* object, float delay = 0.0f) const;
    void destroy(Component* component, float delay = 0.0f) const;

    // The first active and enabled component of type T (subclasses too), in the
    // order they were made, as the engine's walk over the type finds it.
    template <class T>
    T* firstActive() const {
        return static_cast<T*>(
            firstActive(std::type_index(typeid(T)), [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; }));
    }

private:
    Component* firstActive(std::type_index type, bool (*matches)(Component&)) const;

    Engine& engine_;
};

}  // namespace plk
