/*
 * Recomputes the widget's hit area each late frame from its alpha and the setting remembered at
 * start.
 */
#include "ui/pointer_while_shown.h"

#include "platform/toolkit/widgets.h"

namespace plk {

void PointerWhileShown::onStart() {
    if (auto* w = gameObject().getComponent<ui::Widget>()) takes_pointer = w->hitArea;
}

void PointerWhileShown::onLateFrame() {
    // Without takes_pointer, a control that started with no hit area would gain one whenever it is
    // visible.
    if (auto* w = gameObject().getComponent<ui::Widget>()) w->hitArea = takes_pointer && w->finalAlpha() > 0.0f;
}

}  // namespace plk
