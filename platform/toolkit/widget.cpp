/*
 * Places a widget from its anchors, works out the colour it shows and gives its bounds.
 * applyAnchors reads the box in UI units, lets layoutAxis settle x and then y, writes width and
 * height back in local units, and moves the owner so that the box's centre lands where the anchors
 * put it. The colour is a product taken from the widget up through its object's ancestors. A
 * copied widget keeps a pointer to its source until onCreate, which moves anchor targets into the
 * copied branch and then drops the pointer.
 */
#include "platform/toolkit/widget.h"

#include <algorithm>

#include "platform/toolkit/button.h"
#include "platform/toolkit/internal.h"
#include "platform/toolkit/ui_root.h"

namespace plk::ui {

using namespace detail;

namespace {

// What the widgets on an object hand down to its children.
Color objectTint(const GameObject& o) {
    Color c(1.0f);
    forEachComponent<Widget>(o, [&](const Widget& w) {
        if (w.enabled()) c *= w.tint();
    });
    return c;
}

struct Resolved {
    float value = 0.0f;
    bool point = false;
};

// Turns one anchor into a UI coordinate on one axis; without a target it returns false and leaves
// `out` untouched. The target's box is read as it stands, since nothing here lays the target out
// first. A target with neither root nor widget counts as a box of zero size, so `relative` has no
// effect there.
bool resolve(const Anchor& a, bool horizontal, const Space& s, Resolved& out) {
    GameObject* t = a.target.get();
    if (!t) return false;
    Rect r;
    bool point = false;
    if (auto* root = t->getComponent<UIRoot>()) {
        r = root->rect();
    } else if (auto* tw = t->getComponent<Widget>()) {
        r = boxOf(*tw, s).aabb();
    } else {
        Vec2 p = isUIObject(*t) ? Vec2(s.pointToUI(t->position())) : worldPointToUI(t->position(), s);
        r = Rect{p.x, p.y, 0.0f, 0.0f};
        point = true;
    }
    out.value = (horizontal ? r.x + a.relative * r.w : r.y + a.relative * r.h) + a.absolute;
    out.point = point;
    return true;
}

// One axis: the new centre and size from the two sides, each possibly unanchored.
void layoutAxis(const Anchor& lo, const Anchor& hi, bool horizontal, const Space& s, float& centre, float& size,
                bool& resized) {
    Resolved a, b;
    const bool hasLo = resolve(lo, horizontal, s, a);
    const bool hasHi = resolve(hi, horizontal, s, b);
    if (hasLo && hasHi) {
        centre = (a.value + b.value) * 0.5f;
        // Two point targets give a place, not a size: the widget keeps its own.
        if (!(a.point && b.point)) { size = std::max(0.0f, b.value - a.value); resized = true; }
    } else if (hasLo) {
        centre = a.value + size * 0.5f;
    } else if (hasHi) {
        centre = b.value - size * 0.5f;
    }
}

}  // namespace

void Widget::onCreate() {
    if (origin_.source && owner() && origin_.source->owner())
        remapAfterClone(*origin_.source->owner(), *owner());
    origin_.source = nullptr;
    // The copy constructor fills in source and leaves self null, so without this line a clone of
    // this clone would find no source.
    origin_.self = this;
}

void Widget::onEnabledChanged() {
    if (owner()) widgetSwitched(engine());
}

void Widget::remapAfterClone(const GameObject& source, const GameObject& copy) {
    for (Anchor* a : {&leftAnchor, &rightAnchor, &bottomAnchor, &topAnchor})
        if (GameObject* t = a->target.get()) a->target = mapIntoCopy(source, copy, t);
}

void Widget::setAnchorTarget(GameObject* target) {
    leftAnchor.target = target;
    rightAnchor.target = target;
    bottomAnchor.target = target;
    topAnchor.target = target;
    anchorsApplied_ = false;
}

void Widget::applyAnchors() {
    anchorsApplied_ = true;
    if (!owner() || !isAnchored()) return;
    const Space s = spaceFor(*owner());
    Box b = boxOf(*this, s);
    const Rect cur = b.aabb();
    Vec2 centre = b.centre;
    Vec2 size(cur.w, cur.h);
    bool resizedX = false, resizedY = false;
    layoutAxis(leftAnchor, rightAnchor, true, s, centre.x, size.x, resizedX);
    layoutAxis(bottomAnchor, topAnchor, false, s, centre.y, size.y, resizedY);
    if (resizedX && b.sx > 0.0f) width = size.x / b.sx;
    if (resizedY && b.sy > 0.0f) height = size.y / b.sy;
    // Read again because a resize shifts the centre unless the pivot is in the middle: at scale 1
    // with pivot.x 0, growing from 100 to 200 units moves it by 50.
    b = boxOf(*this, s);
    const Vec2 delta = centre - b.centre;
    if (std::abs(delta.x) > 1e-4f || std::abs(delta.y) > 1e-4f)
        owner()->setPosition(owner()->position() + s.vectorFromUI(Vec3(delta, 0.0f)));
}

Rect Widget::localRect() const { return Rect{-pivot.x * width, -pivot.y * height, width, height}; }

Color Widget::finalColor() const {
    if (!owner()) return color;
    Color c = tint();
    // A button's own tint() already holds its state, so only the other kinds take the tint of a
    // button beside them.
    if (kind() != WidgetKind::Button)
        forEachComponent<Button>(*owner(), [&](const Button& b) {
            if (b.enabled()) c *= b.tint();
        });
    for (const GameObject* p = owner()->parent(); p; p = p->parent()) c *= objectTint(*p);
    return c;
}

bool Widget::isVisible() const { return isActiveAndEnabled() && finalAlpha() > 0.0f; }

Rect Widget::uiRect() const {
    if (!owner()) return localRect();
    return boxOf(*this, spaceFor(*owner())).aabb();
}

Rect Widget::screenRect() const {
    if (!owner()) return Rect{};
    const Space s = spaceFor(*owner());
    return s.uiToScreen(boxOf(*this, s).aabb());
}

}  // namespace plk::ui
