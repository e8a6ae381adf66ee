/*
 * Works out a button's box and tint from its own state and the widgets beside it.
 */
#include "platform/toolkit/button.h"

namespace plk::ui {

Rect Button::localRect() const {
    // Other buttons are skipped, or two zero-sized ones on one object would ask each other for a
    // box without end.
    if (width == 0.0f && height == 0.0f && owner())
        for (const auto& c : owner()->components())
            if (auto* w = dynamic_cast<const Widget*>(c.get()); w && w != this && w->kind() != WidgetKind::Button)
                return w->localRect();
    return Widget::localRect();
}

Color Button::tint() const {
    if (!isEnabled) return color * disabledColor;
    if (pressed_) return color * pressedColor;
    return hovered_ ? color * hoverColor : color;
}

}  // namespace plk::ui
