#pragma once
// Per-engine state of a subsystem that lives outside the engine's own files (the
// toolkit, the game services, a backend): made on first use as T(Engine&),
// destroyed with the engine after its objects. Two engines never share one.
// A subsystem reaches its state through here without the whole engine.
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace plk {

class Engine;

class Extensions {
public:
    template <class T>
    T& get(Engine& engine) {
        auto it = items_.find(std::type_index(typeid(T)));
        if (it == items_.end())
            it = items_.emplace(std::type_index(typeid(T)), std::make_unique<Holder<T>>(engine)).first;
        return static_cast<Holder<T>&>(*it->second).value;
    }
    template <class T>
    T* find() const {
        auto it = items_.find(std::type_index(typeid(T)));
        return it == items_.end() ? nullptr : &static_cast<Holder<T>&>(*it->second).value;
    }
    void clear() { items_.clear(); }

private:
    struct Base { virtual ~Base() = default; };
    template <class T>
    struct Holder final : Base {
        explicit Holder(Engine& e) : value(e) {}
        T value;
    };
    std::unordered_map<std::type_index, std::unique_ptr<Base>> items_;
};

// The engine's extensions (defined with the engine).
Extensions& extensionsOf(Engine& engine);
const Extensions& extensionsOf(const Engine& engine);

template <class T>
T& extension(Engine& engine) { return extensionsOf(engine).get<T>(engine); }
template <class T>
T* findExtension(const Engine& engine) { return extensionsOf(engine).find<T>(); }

}  // namespace plk
