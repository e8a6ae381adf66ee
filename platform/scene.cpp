/*
 * Hands every call on to the engine unchanged, so code that works through this view compiles
 * without the engine's full definition.
 */
#include "platform/scene.h"

#include "platform/engine.h"

namespace plk {

GameObject* Scene::find(std::string_view name) const { return engine_.find(name); }
std::vector<GameObject*> Scene::findAll(std::string_view name, bool includeInactive) const {
    return engine_.findAll(name, includeInactive);
}
GameObject* Scene::createObject(std::string name, GameObject* parent) const {
    return engine_.createObject(std::move(name), parent);
}
GameObject* Scene::clone(const GameObject& source, GameObject* parent) const { return engine_.clone(source, parent); }
GameObject* Scene::clone(const GameObject& source, Vec3 position, Quat rotation, GameObject* parent) const {
    return engine_.clone(source, position, rotation, parent);
}
void Scene::destroy(GameObject* object, float delay) const { engine_.destroy(object, delay); }
void Scene::destroy(Component* component, float delay) const { engine_.destroy(component, delay); }
// The template in the header ends up here: matches carries its dynamic_cast to T as a plain
// function pointer, so the engine can test for T without being a template.
Component* Scene::firstActive(std::type_index type, bool (*matches)(Component&)) const {
    return engine_.firstActive(type, matches);
}

}  // namespace plk
