/*
 * Invokes the stored call after checking both it and its target.
 */
#include "platform/toolkit/binding.h"

namespace plk::ui {

void Binding::operator()() const {
    if (!call_) return;
    if (Component* c = target_.get()) call_(*c);
}

}  // namespace plk::ui
