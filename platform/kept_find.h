#pragma once
// A search of the scene by name, kept until the scene could answer otherwise:
// an object made, (de)activated, renamed or moved to another parent, a component
// added or removed anywhere, or the found object gone. For names looked up every frame.
#include <cstdint>
#include <memory>
#include <string>

namespace plk {

class Engine;
class GameObject;

class KeptFind {
public:
    explicit KeptFind(std::string name) : name_(std::move(name)) {}
    // What `engine.find(name)` answers now.
    GameObject* in(const Engine& engine);

private:
    std::string name_;
    std::weak_ptr<GameObject> found_;
    std::uint64_t objects_ = 0, components_ = 0, activity_ = 0;
    bool searched_ = false, hadOne_ = false;
};

}  // namespace plk
