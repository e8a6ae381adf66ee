#pragma once
// The game's controller as the shared state holds it. The state lies below the
// gems and the controller, so it names neither: it keeps the part the gems share
// (gems/play_field.h), and each caller takes the controller as far as its floor
// knows it: the gems a PlayField, the controls their part, the rest all of Main.
#include "platform/object.h"

namespace plk {

class PlayField;
class Main;

class ControllerRef : public Ref<PlayField> {
public:
    using Ref<PlayField>::Ref;

    // Only the controller registers itself, so the cast down is sound.
    template <class T = Main> T* get() const { return static_cast<T*>(Ref<PlayField>::get()); }
    template <class T = Main> T* operator->() const { return get<T>(); }
    template <class T = Main> T& operator*() const { return *get<T>(); }
};

}  // namespace plk
