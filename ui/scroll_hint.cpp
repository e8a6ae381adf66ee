#include "ui/scroll_hint.h"

#include "platform/toolkit/scroll_panel.h"

namespace plk {

void ScrollHint::onLateFrame() {
    ui::ScrollPanel* p = panel.get();
    const bool shown = p && p->isActiveAndEnabled();
    // Half a unit of slack: the end of a scroll is a float sum.
    const auto show = [](const ObjectRef& mark, bool on) {
        if (mark && mark->activeSelf() != on) mark->setActive(on);
    };
    show(more_above, shown && p->hiddenAbove() > 0.5f);
    show(more_below, shown && p->hiddenBelow() > 0.5f);
}

}  // namespace plk
