#pragma once
// The controller's side of the texts that pop up over the field: it shows the
// bonus text and clears `initiated` to start its animation again, and hands the
// time bonus its value. Their animation is the interface's (ui/floating_messages.h).
#include "platform/object.h"

namespace plk {

class PopUpMessage : public Component {
public:
    int value = 0;
    // Cleared, the message begins its animation on its next frame.
    bool initiated = false;
};

}  // namespace plk
