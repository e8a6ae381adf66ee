/*
 * Keeps a slider's value within 0 to 1 and its thumb and fill in step with it. A pointer position
 * goes through valueAt() to a snapped value, which setValue() stores, shows and reports.
 */
#include "platform/toolkit/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/toolkit/internal.h"

namespace plk::ui {

using namespace detail;

float Slider::snap(float v) const {
    v = std::clamp(v, 0.0f, 1.0f);
    if (numberOfSteps >= 2) {
        // n values leave n - 1 gaps: with 5 steps, 0.6 becomes round(2.4) / 4 = 0.5.
        const float n = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * n) / n;
    }
    return v;
}

void Slider::setValue(float v) {
    // NaN would pass through the clamp and then differ from every value, itself included.
    if (!std::isfinite(v)) return;
    v = snap(v);
    // Compared after snapping, so a drag within one step fires nothing. The value is stored before
    // onChange runs, so a handler reads the new one.
    if (v == value_) return;
    value_ = v;
    updateVisuals();
    onChange();
}

float Slider::valueAt(Vec2 screenPixels) const {
    if (!owner()) return value_;
    const Space s = spaceFor(*owner());
    const Rect r = boxOf(*this, s).aabb();
    const Vec2 u = s.screenToUI(screenPixels);
    const float len = vertical ? r.h : r.w;
    if (len <= 0.0f) return value_;
    return snap(vertical ? (u.y - r.y) / len : (u.x - r.x) / len);
}

void Slider::updateVisuals() {
    if (!owner()) return;
    const Space s = spaceFor(*owner());
    const Rect r = boxOf(*this, s).aabb();
    if (GameObject* th = thumb.get()) {
        const Vec3 at = s.pointToUI(th->position());
        const float want = vertical ? r.y + value_ * r.h : r.x + value_ * r.w;
        // Only the distance along the bar is corrected; the thumb keeps its offset across it.
        const float d = want - (vertical ? at.y : at.x);
        if (std::abs(d) > 1e-4f)
            th->setPosition(th->position() + s.vectorFromUI(vertical ? Vec3(0.0f, d, 0.0f) : Vec3(d, 0.0f, 0.0f)));
    }
    if (Widget* fg = foreground.get()) {
        const Box fb = boxOf(*fg, s);
        // The fill's size is in its own local units, so its scale is divided out: half of a 200
        // unit bar at scale 2 gives 50.
        if (vertical && fb.sy > 0.0f) fg->height = value_ * r.h / fb.sy;
        if (!vertical && fb.sx > 0.0f) fg->width = value_ * r.w / fb.sx;
    }
}

void Slider::remapAfterClone(const GameObject& source, const GameObject& copy) {
    Widget::remapAfterClone(source, copy);
    // The copied references may still point into the source branch; without this the copy would
    // move the source's thumb and fill.
    if (GameObject* t = thumb.get()) thumb = mapIntoCopy(source, copy, t);
    if (Widget* fg = foreground.get())
        foreground = Ref<Widget>(static_cast<Widget*>(mapComponentIntoCopy(source, copy, fg)));
    if (Component* t = onChange.target()) onChange.retarget(mapComponentIntoCopy(source, copy, t));
}

}  // namespace plk::ui
