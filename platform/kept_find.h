#pragma once
// Searches of the scene by name, kept until the scene could answer otherwise: an
// object made, (de)activated, renamed or moved to another parent, a component
// added or removed anywhere. For names looked up every frame.
#include <cstdint>
#include <memory>
#include <string>

namespace plk {

class Engine;
class GameObject;

// The engine's counts at the time of a search: it holds while none of them moved.
// A search for objects that carry a component can leave out objects made, as a
// bare object is none of them and adding the component moves the component count.
class SearchStamp {
public:
    enum class Made { Count, Ignore };
    explicit SearchStamp(Made made = Made::Count) : made_(made) {}
    bool holds(const Engine& engine) const;
    void take(const Engine& engine);

private:
    Made made_;
    bool taken_ = false;
    std::uint64_t objects_ = 0, components_ = 0, activity_ = 0;
};

// The first active object of a name, as `engine.find(name)` answers.
class KeptFind {
public:
    explicit KeptFind(std::string name) : name_(std::move(name)) {}
    // What `engine.find(name)` answers now.
    GameObject* in(const Engine& engine);

private:
    std::string name_;
    std::weak_ptr<GameObject> found_;
    SearchStamp stamp_;
    bool hadOne_ = false;
};

}  // namespace plk
