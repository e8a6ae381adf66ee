#pragma once
#include "platform/object.h"
#include "platform/toolkit/binding.h"
#include "platform/toolkit/widget.h"

namespace plk::ui {

// A value from 0 to 1 shown by a thumb along this widget's box (the bar).
// Pressing the bar or dragging along it sets the value; every change, by the
// pointer or by setValue, fires onChange once.
class Slider : public Widget {
    PLK_COMPONENT(Slider)
public:
    WidgetKind kind() const override { return WidgetKind::Slider; }
    ObjectRef thumb;             // placed at the value's point along the bar
    Ref<Widget> foreground;      // optional fill whose width (height, vertical) follows the value
    int numberOfSteps = 0;       // 0 or 1: continuous; n >= 2: n evenly spaced values
    bool vertical = false;       // value 0 at the bottom instead of the left
    Binding onChange;

    Slider() { hitArea = true; }
    Slider(const Slider&) = default;

    float value() const { return value_; }
    void setValue(float v);
    // The value under a screen point, clamped and stepped (what a drag there sets).
    float valueAt(Vec2 screenPixels) const;
    // Moves the thumb and the fill to the current value.
    void updateVisuals();

protected:
    void remapAfterClone(const GameObject& source, const GameObject& copy) override;

private:
    float snap(float v) const;
    float value_ = 1.0f;
};

}  // namespace plk::ui
