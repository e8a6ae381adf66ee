/*
 * Scrolls a panel by moving its direct children in world space; deeper objects follow their
 * parents. The limits come from comparing the panel's box with the united boxes of the widgets
 * below it, measured afresh on each call. offset_ sums the moves made, so that resetScroll() can
 * take them back.
 */
#include "platform/toolkit/scroll_panel.h"

#include <algorithm>

#include "platform/toolkit/internal.h"

namespace plk::ui {

using namespace detail;

Rect ScrollPanel::contentRect() const {
    Rect out;
    bool any = false;
    if (!owner()) return out;
    const Space s = spaceFor(*owner());
    for (GameObject* child : owner()->children()) {
        child->walk([&](GameObject& o) {
            for (auto* w : o.getComponents<Widget>()) {
                if (!w->enabled()) continue;
                const Rect r = boxOf(*w, s).aabb();
                // The first box replaces the default Rect instead of being united with it, which
                // would stretch the bounds to a place where no widget is.
                if (!any) { out = r; any = true; continue; }
                const float l = std::min(out.left(), r.left()), b = std::min(out.bottom(), r.bottom());
                const float rt = std::max(out.right(), r.right()), t = std::max(out.top(), r.top());
                out = Rect{l, b, rt - l, t - b};
            }
        });
    }
    return out;
}

Vec2 ScrollPanel::scrollBy(Vec2 delta) {
    if (!owner()) return Vec2(0.0f);
    const Space s = spaceFor(*owner());
    const Rect panel = boxOf(*this, s).aabb();
    const Rect content = contentRect();
    // With the panel at 0 to 100 and content at -50 to 100, d.y is held to 0 to 50. The size tests
    // also keep each clamp's lower bound from passing its upper one.
    Vec2 d(horizontal ? delta.x : 0.0f, vertical ? delta.y : 0.0f);
    // Only content larger than the panel moves, and never leaves a gap at either end.
    if (content.w <= panel.w) d.x = 0.0f;
    else d.x = std::clamp(d.x, panel.right() - content.right(), panel.left() - content.left());
    if (content.h <= panel.h) d.y = 0.0f;
    else d.y = std::clamp(d.y, panel.top() - content.top(), panel.bottom() - content.bottom());
    if (d.x == 0.0f && d.y == 0.0f) return d;
    // Converted as a direction, so the root's scale and rotation apply but its position does not.
    const Vec3 world = s.vectorFromUI(Vec3(d, 0.0f));
    for (GameObject* child : owner()->children()) child->setPosition(child->position() + world);
    offset_ += d;
    return d;
}

float ScrollPanel::hiddenAbove() const {
    if (!owner()) return 0.0f;
    const Rect panel = boxOf(*this, spaceFor(*owner())).aabb();
    const Rect content = contentRect();
    // No enabled widgets means a default Rect, whose edges say nothing about the panel; the height
    // test makes that 0.
    return content.h > 0.0f ? std::max(0.0f, content.top() - panel.top()) : 0.0f;
}

float ScrollPanel::hiddenBelow() const {
    if (!owner()) return 0.0f;
    const Rect panel = boxOf(*this, spaceFor(*owner())).aabb();
    const Rect content = contentRect();
    return content.h > 0.0f ? std::max(0.0f, panel.bottom() - content.bottom()) : 0.0f;
}

void ScrollPanel::resetScroll() {
    if (!owner() || (offset_.x == 0.0f && offset_.y == 0.0f)) return;
    const Space s = spaceFor(*owner());
    // Undoes only the summed scrolling, so other moves of the children stay.
    const Vec3 world = s.vectorFromUI(Vec3(-offset_, 0.0f));
    for (GameObject* child : owner()->children()) child->setPosition(child->position() + world);
    offset_ = Vec2(0.0f);
}

}  // namespace plk::ui
