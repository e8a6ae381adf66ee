#pragma once
// What the scene's pieces hand a component of the game, by field name: each piece
// says which of its objects fills which field, and one step at the end sets them
// all through the component's field visitor.
#include <concepts>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/object.h"

namespace plk {

class SceneWiring {
public:
    using Value = std::variant<GameObject*, Component*, std::vector<ObjectRef>, bool, float>;

    // A field given twice is a fault of the scene and throws std::logic_error.
    void set(const std::string& field, Value value) {
        if (!values_.emplace(field, std::move(value)).second)
            throw std::logic_error("the scene sets \"" + field + "\" twice");
    }

    // Sets every given field of `target`. A name that is no field of it, or a value
    // its field cannot take, is a fault of the scene and throws std::logic_error.
    template <class T> void assignTo(T& target) const {
        Assign assign{values_, {}};
        T::visitFields(target, assign);
        for (const auto& entry : values_)
            if (!assign.used.count(entry.first))
                throw std::logic_error("the scene sets \"" + entry.first + "\", which is no field");
    }

private:
    using Values = std::map<std::string, Value, std::less<>>;

    struct Assign {
        const Values& values;
        std::set<std::string_view> used;

        template <class F> void operator()(const char* name, F& field) {
            auto it = values.find(std::string_view(name));
            if (it == values.end()) return;
            if (!take(field, it->second))
                throw std::logic_error("the scene's value for \"" + it->first + "\" does not fit the field");
            used.insert(it->first);
        }

        static bool take(ObjectRef& field, const Value& v) {
            auto* o = std::get_if<GameObject*>(&v);
            if (o) field = *o;
            return o != nullptr;
        }
        template <class T>
            requires std::derived_from<T, Component>
        static bool take(Ref<T>& field, const Value& v) {
            auto* c = std::get_if<Component*>(&v);
            T* t = c ? dynamic_cast<T*>(*c) : nullptr;
            if (t) field = t;
            return t != nullptr;
        }
        template <class F>
            requires std::same_as<F, bool> || std::same_as<F, float> || std::same_as<F, std::vector<ObjectRef>>
        static bool take(F& field, const Value& v) {
            auto* x = std::get_if<F>(&v);
            if (x) field = *x;
            return x != nullptr;
        }
        // Fields of other kinds take nothing from the scene.
        template <class F> static bool take(F&, const Value&) { return false; }
    };

    Values values_;
};

}  // namespace plk
