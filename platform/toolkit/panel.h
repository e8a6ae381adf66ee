#pragma once
#include "platform/toolkit/widget.h"

namespace plk::ui {

// Clips its children to its box and orders them as one group: its `depth`
// places the whole group among the other panels.
class Panel : public Widget {
    PLK_COMPONENT(Panel)
public:
    WidgetKind kind() const override { return WidgetKind::Panel; }
    bool clipping = true;
};

}  // namespace plk::ui
