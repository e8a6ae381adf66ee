#pragma once
// A control that fades away stops taking the pointer once it is fully
// transparent: the menu's footer controls fade out over the field, and a press
// on them would hold back the gems lying under them.
#include "platform/object.h"

namespace plk {

class PointerWhileShown : public Component {
    PLK_COMPONENT(PointerWhileShown)
public:
    void onStart() override;
    // After the frame's ticks, so the next frame's presses see this frame's alpha.
    void onLateFrame() override;

private:
    bool takes_pointer = false;  // as the scene made the control
};

}  // namespace plk
