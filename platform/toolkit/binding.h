#pragma once
#include <functional>
#include <type_traits>

#include "platform/object.h"

namespace plk::ui {

// A call of one operation of one component: what a slider's change notifies.
// It is skipped once the component is destroyed, and a clone of the slider
// calls the clone of the component when that was copied along.
class Binding {
public:
    Binding() = default;
    template <class C>
    Binding(C* target, void (C::*method)()) { bind(target, method); }

    template <class C>
    void bind(C* target, void (C::*method)()) {
        static_assert(std::is_base_of_v<Component, C>);
        target_ = Ref<Component>(static_cast<Component*>(target));
        call_ = [method](Component& c) { (static_cast<C&>(c).*method)(); };
    }
    void clear() { target_.reset(); call_ = nullptr; }
    bool bound() const { return call_ && target_; }
    Component* target() const { return target_.get(); }
    void retarget(Component* c) { target_ = Ref<Component>(c); }
    // Calls it unless the target is gone, disabled components included.
    void operator()() const;

private:
    Ref<Component> target_;
    std::function<void(Component&)> call_;
};

}  // namespace plk::ui
