#pragma once
#include "platform/toolkit/panel.h"

namespace plk::ui {

// A panel whose children are dragged to scroll them, inside their own extent:
// content taller than the panel moves between its top at the panel's top and its
// bottom at the panel's bottom.
class ScrollPanel : public Panel {
    PLK_COMPONENT(ScrollPanel)
public:
    WidgetKind kind() const override { return WidgetKind::ScrollPanel; }
    bool vertical = true;
    bool horizontal = false;

    ScrollPanel() { hitArea = true; }
    ScrollPanel(const ScrollPanel&) = default;

    // Moves the children by `delta` UI units, as far as the content allows; returns the move made.
    Vec2 scrollBy(Vec2 delta);
    // Back to where the children stood before any scrolling.
    void resetScroll();
    Vec2 scrollOffset() const { return offset_; }
    // How far the content reaches past the panel's top and bottom edge, in UI
    // units (0 where it does not): there is more to read that way.
    float hiddenAbove() const;
    float hiddenBelow() const;

private:
    Rect contentRect() const;  // the children's widgets in this panel's local units
    Vec2 offset_{0.0f};
};

}  // namespace plk::ui
