#pragma once
// Tells that a scrolling panel holds more than it shows: the marks at its top and
// bottom edge show while there is more to read that way.
#include "platform/object.h"

namespace plk {

namespace ui {
class ScrollPanel;
}

class ScrollHint : public Component {
    PLK_COMPONENT(ScrollHint)
public:
    Ref<ui::ScrollPanel> panel;
    ObjectRef more_above;
    ObjectRef more_below;

    // A late tick, after anything that scrolled the panel this frame.
    void onLateFrame() override;
};

}  // namespace plk
