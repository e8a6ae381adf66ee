#pragma once
#include "platform/object.h"

namespace plk::ui {

// One side of a widget tied to a target. For a target with a widget (or the
// UIRoot itself) `relative` picks a point across the target's box: 0 its
// left/bottom edge, 0.5 its centre, 1 its right/top edge. Any other object is a
// point: a UI object (below a UIRoot) at its UI position, a world object at its
// position seen through the main camera. `absolute` is added, in UI units.
struct Anchor {
    ObjectRef target;
    float relative = 0.0f;
    float absolute = 0.0f;

    void set(GameObject* t, float rel, float abs) { target = t; relative = rel; absolute = abs; }
    explicit operator bool() const { return static_cast<bool>(target); }
};

enum class AnchorUpdate {
    OnStart,   // once, when the widget is first laid out, and again when the screen size changes
    OnUpdate,  // every frame, after the tweens
    OnDemand,  // only when applyAnchors() is called
};

}  // namespace plk::ui
