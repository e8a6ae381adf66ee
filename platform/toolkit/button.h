#pragma once
#include "platform/toolkit/fresh.h"
#include "platform/toolkit/widget.h"

namespace plk::ui {

// A hit area that receives press and click. With width and height both 0 (the
// default) its box is that of the other widget on its object, so a Texture or a
// Label with a Button beside it is a button of the same size. While pressed, what
// its object's children show sinks by `pressDepth`; under a resting pointer it
// shows hoverColor.
class Button : public Widget {
    PLK_COMPONENT(Button)
public:
    WidgetKind kind() const override { return WidgetKind::Button; }
    bool isEnabled = true;  // a disabled button shows disabledColor and lets the pointer through
    Color pressedColor{0.85f, 0.85f, 0.85f, 1.0f};
    Color disabledColor{0.55f, 0.55f, 0.55f, 1.0f};
    Color hoverColor{1.12f, 1.12f, 1.12f, 1.0f};
    float pressDepth = 3.0f;  // UI units

    Button() { hitArea = true; width = 0.0f; height = 0.0f; }
    Button(const Button&) = default;

    bool isPressed() const { return pressed_; }
    bool isHovered() const { return hovered_; }
    Rect localRect() const override;
    Color tint() const override;
    bool acceptsPointer() const override { return hitArea && isEnabled; }

private:
    friend class Toolkit;
    Fresh<bool> pressed_;
    Fresh<bool> hovered_;
};

}  // namespace plk::ui
