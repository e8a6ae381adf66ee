/*
 * Converts between screen pixels, UI units and world positions, and implements the widgets that
 * are laid out in those units. The conversions build a Space, a snapshot of the screen size, scale
 * and root transform, and work from it; boxOf then turns a widget's local rect into a Box in that
 * space. Anchors, slider geometry and scrolling all measure such boxes in UI units, then turn the
 * resulting shift back into a world vector to move objects. Cloned widgets redirect their
 * references through mapIntoCopy and mapComponentIntoCopy, which match source and copy by position
 * in the hierarchy.
 */
#include "platform/toolkit/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/camera.h"
#include "platform/toolkit/internal.h"
#include "platform/toolkit/text_measure.h"
#include "platform/toolkit/toolkit.h"

namespace plk::ui {
namespace detail {

// Both arguments may be null: a missing root gives the default design height and leaves the
// matrices at their defaults. A 1080 x 1920 screen gives 1920 / 960 = 2 pixels per unit. With
// minDesignWidth 540, a 900 x 1920 screen takes the smaller 900 / 540 = 1.67 instead, so the UI is
// 540 units wide and 1152 high.
Space spaceOf(Engine* engine, const UIRoot* root) {
    Space s;
    s.engine = engine;
    s.root = root;
    if (engine) {
        const Screen& scr = engine->screen();
        s.screen = Vec2(static_cast<float>(scr.width()), static_cast<float>(scr.height()));
    }
    const float design = root && root->designHeight > 0.0f ? root->designHeight : kDesignHeight;
    s.ppu = s.screen.y > 0.0f ? s.screen.y / design : 1.0f;
    if (root && root->minDesignWidth > 0.0f && s.screen.x > 0.0f)
        s.ppu = std::min(s.ppu, s.screen.x / root->minDesignWidth);
    if (root && root->owner()) {
        s.fromUI = root->owner()->localToWorld();
        s.toUI = glm::inverse(s.fromUI);
    }
    return s;
}

Space spaceOf(const UIRoot& root) { return spaceOf(root.owner() ? &root.engine() : nullptr, &root); }

// The nearest root at or above the object wins over the engine's primary one. The result is null
// when neither exists, which spaceOf accepts.
const UIRoot* rootFor(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* r = p->getComponent<UIRoot>()) return r;
    return UIRoot::primary(o.engine());
}

bool isUIObject(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->getComponent<UIRoot>()) return true;
    return o.getComponent<Widget>() != nullptr;
}

// The upright rect that encloses the box. The edges' absolute parts are summed on each axis: a 100
// x 50 box turned by 90 degrees has ex (0, 100) and ey (-50, 0), which gives 50 x 100.
Rect Box::aabb() const {
    const float hx = (std::abs(ex.x) + std::abs(ey.x)) * 0.5f;
    const float hy = (std::abs(ex.y) + std::abs(ey.y)) * 0.5f;
    return Rect{centre.x - hx, centre.y - hy, hx * 2.0f, hy * 2.0f};
}

Rect Box::upright() const {
    const float w = glm::length(ex), h = glm::length(ey);
    return Rect{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

// Measured from the up edge, counter-clockwise positive: ey (-50, 0) gives atan2(50, 0), or 90
// degrees. A box without height has no up edge to measure, hence the early 0.
float Box::rotationDegrees() const {
    if (glm::length(ey) <= 0.0f) return 0.0f;
    return glm::degrees(std::atan2(-ey.x, ey.y));
}

Box boxOf(const Widget& w, const Space& s) {
    if (!w.owner()) return Box{};
    return boxOf(w, s.toUI * w.owner()->localToWorld());
}

// `m` takes the widget's local space to UI space. The edges and unit vectors use w = 0 so that
// translation does not enter them; the centre uses w = 1 so that it does. sx and sy are the UI
// length of one local unit, which callers divide by to turn a UI size back into width or height.
Box boxOf(const Widget& w, const Mat4& m) {
    Box b;
    const Rect lr = w.localRect();
    b.centre = Vec2(m * Vec4(lr.x + lr.w * 0.5f, lr.y + lr.h * 0.5f, 0.0f, 1.0f));
    b.ex = Vec2(m * Vec4(lr.w, 0.0f, 0.0f, 0.0f));
    b.ey = Vec2(m * Vec4(0.0f, lr.h, 0.0f, 0.0f));
    b.sx = glm::length(Vec2(m * Vec4(1.0f, 0.0f, 0.0f, 0.0f)));
    b.sy = glm::length(Vec2(m * Vec4(0.0f, 1.0f, 0.0f, 0.0f)));
    return b;
}

// Goes by way of the screen, so the result is the UI point drawn over the world point as the main
// camera sees it. Without an engine or main camera the point is read directly in the root's space.
Vec2 worldPointToUI(Vec3 world, const Space& s) {
    if (s.engine)
        if (Camera* cam = s.engine->mainCamera()) return s.screenToUI(Vec2(cam->worldToScreenPoint(world)));
    return Vec2(s.pointToUI(world));
}

namespace {
int indexInParent(const GameObject& o) {
    if (!o.parent()) return -1;
    const auto& sib = o.parent()->children();
    return static_cast<int>(std::find(sib.begin(), sib.end(), &o) - sib.begin());
}
}  // namespace

// Finds the object in the copy that stands where `t` stands in the source, by child indices. It
// relies on both branches having the same child order. A null `t` stays null, and a target that
// has no counterpart is returned unchanged.
GameObject* mapIntoCopy(const GameObject& source, const GameObject& copy, GameObject* t) {
    if (!t) return nullptr;
    // Climb both branches in step while they still look like a source and its copy.
    const GameObject* s = &source;
    const GameObject* c = &copy;
    // The widget being fixed up may sit deep in the cloned branch while its target hangs from a
    // higher object, so the search starts from the highest matching pair. A shared parent ends the
    // climb, as source and copy are then siblings under it.
    while (s->parent() && c->parent() && s->parent() != c->parent() &&
           s->parent()->name() == c->parent()->name() && indexInParent(*s) == indexInParent(*c)) {
        s = s->parent();
        c = c->parent();
    }
    // The path is gathered from the target upwards and replayed backwards: for the second child of
    // the first child of `s` it holds 1, 0 and is walked as 0, 1. If `t` is `s` itself the path is
    // empty and the result is `c`.
    std::vector<int> path;
    const GameObject* p = t;
    while (p && p != s) {
        path.push_back(indexInParent(*p));
        p = p->parent();
    }
    if (p != s) return t;  // outside the copied branch: shared, not copied
    const GameObject* m = c;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const auto& kids = m->children();
        if (*it < 0 || *it >= static_cast<int>(kids.size())) return t;
        m = kids[*it];
    }
    return const_cast<GameObject*>(m);
}

Component* mapComponentIntoCopy(const GameObject& source, const GameObject& copy, Component* comp) {
    if (!comp || !comp->owner()) return comp;
    GameObject* from = comp->owner();
    GameObject* to = mapIntoCopy(source, copy, from);
    if (to == from) return comp;
    // Several components of one class may share an object, so the match is by ordinal within the
    // class: k is 1 for the second of them, and the loop below counts it down to 0 on the copy.
    int k = 0;
    for (auto& c : from->components()) {
        if (c.get() == comp) break;
        if (c->className() == comp->className()) ++k;
    }
    for (auto& c : to->components())
        if (c->className() == comp->className() && k-- == 0) return c.get();
    return comp;
}

}  // namespace detail

using namespace detail;

// ---- UIRoot and conversions ----

void UIRoot::onCreate() { installToolkit(engine()); }

UIRoot* UIRoot::primary(Engine& engine) {
    // The engine keeps its roots in a list of their own: this never walks the scene.
    UIRoot* first = nullptr;
    engine.forEachActive<UIRoot>([&](UIRoot& r) {
        if (!first) first = &r;
    });
    return first;
}

float UIRoot::pixelsPerUnit() const { return spaceOf(*this).ppu; }
// Dividing by the scale in use gives 540 x 960 for a 1080 x 1920 screen at 2 pixels per unit.
Vec2 UIRoot::size() const {
    Space s = spaceOf(*this);
    return s.screen / s.ppu;
}
Rect UIRoot::rect() const {
    Vec2 sz = size();
    return Rect{-sz.x * 0.5f, -sz.y * 0.5f, sz.x, sz.y};
}
Vec2 UIRoot::screenToUI(Vec2 p) const { return spaceOf(*this).screenToUI(p); }
Vec2 UIRoot::uiToScreen(Vec2 u) const { return spaceOf(*this).uiToScreen(u); }
Vec2 UIRoot::worldToUI(Vec3 w) const { return worldPointToUI(w, spaceOf(*this)); }
Vec3 UIRoot::toUISpace(Vec3 w) const { return spaceOf(*this).pointToUI(w); }
Vec3 UIRoot::fromUISpace(Vec3 u) const { return spaceOf(*this).pointFromUI(u); }

namespace {
// Through the space's main camera when there is one, else in the space itself.
Vec3 uiPointToWorld(const Space& s, Vec2 ui, float distance, Vec3 without) {
    // The camera takes the pixel as x and y and the distance as z; `without` is the caller's
    // answer for when there is no camera.
    if (s.engine)
        if (Camera* cam = s.engine->mainCamera()) return cam->screenToWorldPoint(Vec3(s.uiToScreen(ui), distance));
    return without;
}
Space primarySpace(Engine& e) { return spaceOf(&e, UIRoot::primary(e)); }
}  // namespace

Vec3 UIRoot::uiToWorld(Vec2 ui, float distance) const {
    const Space s = spaceOf(*this);
    return uiPointToWorld(s, ui, distance, s.pointFromUI(Vec3(ui, 0.0f)));
}

float pixelsPerUnit(Engine& e) { return primarySpace(e).ppu; }
Vec2 screenToUI(Engine& e, Vec2 p) { return primarySpace(e).screenToUI(p); }
Vec2 uiToScreen(Engine& e, Vec2 u) { return primarySpace(e).uiToScreen(u); }
Vec2 worldToUI(Engine& e, Vec3 w) { return worldPointToUI(w, primarySpace(e)); }
Vec3 uiToWorld(Engine& e, Vec2 ui, float distance) {
    if (UIRoot* r = UIRoot::primary(e)) return r->uiToWorld(ui, distance);
    return uiPointToWorld(spaceOf(&e, nullptr), ui, distance, Vec3(ui, 0.0f));
}

Camera* createInterfaceCamera(GameObject& rootObject) {
    GameObject* o = rootObject.engine().createObject("interface camera", &rootObject);
    o->setLocalPosition(Vec3(0.0f, 0.0f, -500.0f));
    auto* cam = o->addComponent<Camera>();
    cam->isMain = false;
    cam->orthographic = true;
    const auto* root = rootObject.getComponent<UIRoot>();
    // Half the visible height, in world units: 960 * 0.5 = 480 under a root of scale 1. The root's
    // world scale is multiplied in because UI units are its local units.
    cam->orthographicSize = (root ? root->size().y : kDesignHeight) * 0.5f * rootObject.lossyScale().y;
    cam->nearClip = 0.1f;
    cam->farClip = 1000.0f;
    return cam;
}

// ---- Widget ----

namespace {

// What the widgets on an object hand down to its children.
Color objectTint(const GameObject& o) {
    Color c(1.0f);
    forEachComponent<Widget>(o, [&](const Widget& w) {
        // Disabled widgets leave the tint alone, and an object without widgets hands down plain
        // white, which changes nothing in the product.
        if (w.enabled()) c *= w.tint();
    });
    return c;
}

struct Resolved {
    float value = 0.0f;
    bool point = false;
};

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
    // A box from -270 that is 540 wide, with relative 1 and absolute -10, gives -270 + 540 - 10 =
    // 260.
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
        // Sides at -260 and 260 give centre 0 and size 520. If the sides cross, the size becomes 0
        // and the centre stays midway between them.
        centre = (a.value + b.value) * 0.5f;
        // Two point targets give a place, not a size: the widget keeps its own.
        if (!(a.point && b.point)) { size = std::max(0.0f, b.value - a.value); resized = true; }
    } else if (hasLo) {
        // One anchored side moves the widget at its present size: a left side at -270 with size
        // 100 puts the centre at -220.
        centre = a.value + size * 0.5f;
    } else if (hasHi) {
        centre = b.value - size * 0.5f;
    }
}

}  // namespace

void Widget::onCreate() {
    // The source pointer is raw and is used here once, while the copy is being set up; clearing it
    // afterwards keeps it from being followed later.
    if (origin_.source && owner() && origin_.source->owner())
        remapAfterClone(*origin_.source->owner(), *owner());
    origin_.source = nullptr;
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
    // Set before the early return, so a widget without anchors counts as laid out too.
    // setAnchorTarget clears it again.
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
    // The wanted size is in UI units while width is local: 520 units at a scale of 2 give a width
    // of 260. A zero scale would divide by zero, so the width then stays.
    if (resizedX && b.sx > 0.0f) width = size.x / b.sx;
    if (resizedY && b.sy > 0.0f) height = size.y / b.sy;
    b = boxOf(*this, s);
    const Vec2 delta = centre - b.centre;
    if (std::abs(delta.x) > 1e-4f || std::abs(delta.y) > 1e-4f)
        owner()->setPosition(owner()->position() + s.vectorFromUI(Vec3(delta, 0.0f)));
}

Rect Widget::localRect() const { return Rect{-pivot.x * width, -pivot.y * height, width, height}; }

Color Widget::finalColor() const {
    if (!owner()) return color;
    Color c = tint();
    if (kind() != WidgetKind::Button)
        forEachComponent<Button>(*owner(), [&](const Button& b) {
            if (b.enabled()) c *= b.tint();
        });
    // The walk goes to the top of the scene, past any root, so a widget at alpha 0.5 under a
    // parent at 0.5 shows at 0.25, and one ancestor at 0 hides the whole branch.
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

// ---- Label ----

const Label::Layout& Label::layout() const {
    auto& c = cache_.value;
    if (!c) c = std::make_shared<Cache>();
    // A label measures with its own engine's measurer; one outside any scene, with the estimate.
    const Engine* e = owner() ? &engine() : nullptr;
    const unsigned gen = e ? textMeasurerGeneration(*e) : 0;
    // The cache key is every input the layout reads. Height counts under Shrink alone, as the
    // other modes do not look at it, so resizing such a label vertically costs no new measuring.
    if (c->generation == gen && c->text == text && c->fontSize == fontSize && c->width == width &&
        c->wrap == wrap && c->bold == bold && c->overflow == overflow &&
        (overflow != Overflow::Shrink || c->height == height))
        return c->layout;
    const TextMeasurer& m = e ? textMeasurer(*e) : approximateTextMeasurer();
    Layout out;
    float fs = std::max(0.0f, fontSize);
    // Outside Shrink one pass is enough. Under Shrink the text is wrapped afresh at each size,
    // because smaller letters break into different lines: 32 is followed by 29.44, then about
    // 27.08. The first size below 4 is accepted even if the text still does not fit, and 40 tries
    // bound the work for very large fonts.
    for (int tries = 0; tries < 40; ++tries) {
        out.lines = wrapText(text, fs, bold, wrap ? width : 0.0f, m);
        out.widths.clear();
        float widest = 0.0f;
        for (auto& l : out.lines) {
            out.widths.push_back(m.width(l, fs, bold));
            widest = std::max(widest, out.widths.back());
        }
        out.fontSize = fs;
        out.lineHeight = m.lineHeight(fs);
        if (overflow != Overflow::Shrink) break;
        const bool fits = out.height() <= height + 0.01f && widest <= width + 0.01f;
        if (fits || fs < 4.0f) break;
        fs *= 0.92f;
    }
    *c = Cache{text, fontSize, width, height, wrap, bold, overflow, gen, std::move(out)};
    return c->layout;
}

// Under Shrink the layout depends on the old height, so this takes the height of the text as
// already shrunk.
void Label::fitHeight() { height = layout().height(); }

// ---- Button ----

Rect Button::localRect() const {
    // A button of zero width and height borrows the box of the first non-button widget on its
    // object. Skipping buttons also keeps two such buttons from asking each other without end.
    if (width == 0.0f && height == 0.0f && owner())
        for (const auto& c : owner()->components())
            if (auto* w = dynamic_cast<const Widget*>(c.get()); w && w != this && w->kind() != WidgetKind::Button)
                return w->localRect();
    return Widget::localRect();
}

Color Button::tint() const {
    // Disabled outranks pressed, and pressed outranks hovered; the state colours do not combine.
    if (!isEnabled) return color * disabledColor;
    if (pressed_) return color * pressedColor;
    return hovered_ ? color * hoverColor : color;
}

// ---- Binding ----

void Binding::operator()() const {
    if (!call_) return;
    if (Component* c = target_.get()) call_(*c);
}

// ---- Slider ----

float Slider::snap(float v) const {
    v = std::clamp(v, 0.0f, 1.0f);
    // Five steps give n = 4 and the stops 0, 0.25, 0.5, 0.75 and 1, so 0.6 becomes round(2.4) / 4
    // = 0.5. Below 2 steps the value is continuous, which also avoids dividing by zero.
    if (numberOfSteps >= 2) {
        const float n = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * n) / n;
    }
    return v;
}

void Slider::setValue(float v) {
    // Clamping lets NaN through, and NaN differs from itself, so it would pass the equality test
    // below each time.
    if (!std::isfinite(v)) return;
    v = snap(v);
    if (v == value_) return;
    // The value and visuals are settled before onChange runs, so a handler sees the new state, and
    // one that sets the same value again stops at the test above.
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
    // A slider without length cannot place the pointer, so it keeps its value. Otherwise a pointer
    // at 150 on a box from 100 that is 200 wide gives 0.25, and positions beyond the ends are
    // clamped by snap.
    if (len <= 0.0f) return value_;
    return snap(vertical ? (u.y - r.y) / len : (u.x - r.x) / len);
}

void Slider::updateVisuals() {
    if (!owner()) return;
    const Space s = spaceFor(*owner());
    const Rect r = boxOf(*this, s).aabb();
    // The thumb is shifted along the slider's axis alone, so its offset across the track survives.
    if (GameObject* th = thumb.get()) {
        const Vec3 at = s.pointToUI(th->position());
        const float want = vertical ? r.y + value_ * r.h : r.x + value_ * r.w;
        const float d = want - (vertical ? at.y : at.x);
        if (std::abs(d) > 1e-4f)
            th->setPosition(th->position() + s.vectorFromUI(vertical ? Vec3(0.0f, d, 0.0f) : Vec3(d, 0.0f, 0.0f)));
    }
    // The bar is resized, not moved, so its pivot decides which edge stays put: pivot.x 0 keeps
    // the left one. Value 0.25 on a track 200 units wide, with the bar scaled by 2, gives a width
    // of 25.
    if (Widget* fg = foreground.get()) {
        const Box fb = boxOf(*fg, s);
        if (vertical && fb.sy > 0.0f) fg->height = value_ * r.h / fb.sy;
        if (!vertical && fb.sx > 0.0f) fg->width = value_ * r.w / fb.sx;
    }
}

void Slider::remapAfterClone(const GameObject& source, const GameObject& copy) {
    Widget::remapAfterClone(source, copy);
    if (GameObject* t = thumb.get()) thumb = mapIntoCopy(source, copy, t);
    // The cast holds because the mapping returns either the same component or one of the same
    // class.
    if (Widget* fg = foreground.get())
        foreground = Ref<Widget>(static_cast<Widget*>(mapComponentIntoCopy(source, copy, fg)));
    if (Component* t = onChange.target()) onChange.retarget(mapComponentIntoCopy(source, copy, t));
}

// ---- ScrollPanel ----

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
                // The first box replaces the empty rect rather than joining it, or the union would
                // stretch to include the origin.
                if (!any) { out = r; any = true; continue; }
                const float l = std::min(out.left(), r.left()), b = std::min(out.bottom(), r.bottom());
                const float rt = std::max(out.right(), r.right()), t = std::max(out.top(), r.top());
                out = Rect{l, b, rt - l, t - b};
            }
        });
    }
    return out;
}

// Moves the panel's children and returns the shift really applied, in UI units, which may be less
// than asked for.
Vec2 ScrollPanel::scrollBy(Vec2 delta) {
    if (!owner()) return Vec2(0.0f);
    const Space s = spaceFor(*owner());
    const Rect panel = boxOf(*this, s).aabb();
    const Rect content = contentRect();
    Vec2 d(horizontal ? delta.x : 0.0f, vertical ? delta.y : 0.0f);
    // Only content larger than the panel moves, and never leaves a gap at either end.
    if (content.w <= panel.w) d.x = 0.0f;
    else d.x = std::clamp(d.x, panel.right() - content.right(), panel.left() - content.left());
    // The size test must come first, as clamp needs its lower bound not above its upper one. For a
    // panel from 0 to 100 and content from -150 to 100, d.y may run from 0 to 150; moving up
    // reveals what lies below.
    if (content.h <= panel.h) d.y = 0.0f;
    else d.y = std::clamp(d.y, panel.top() - content.top(), panel.bottom() - content.bottom());
    if (d.x == 0.0f && d.y == 0.0f) return d;
    const Vec3 world = s.vectorFromUI(Vec3(d, 0.0f));
    for (GameObject* child : owner()->children()) child->setPosition(child->position() + world);
    // Summed in UI units so that resetScroll can undo the total in one move.
    offset_ += d;
    return d;
}

float ScrollPanel::hiddenAbove() const {
    if (!owner()) return 0.0f;
    const Rect panel = boxOf(*this, spaceFor(*owner())).aabb();
    const Rect content = contentRect();
    // With the content's top at 140 and the panel's at 100, 40 units are hidden. The height test
    // keeps an empty content rect from being compared with the panel.
    return content.h > 0.0f ? std::max(0.0f, content.top() - panel.top()) : 0.0f;
}

float ScrollPanel::hiddenBelow() const {
    if (!owner()) return 0.0f;
    const Rect panel = boxOf(*this, spaceFor(*owner())).aabb();
    const Rect content = contentRect();
    return content.h > 0.0f ? std::max(0.0f, panel.bottom() - content.bottom()) : 0.0f;
}

// Moves the children back by the summed scroll instead of to stored positions, so changes made to
// their placement by other means are kept.
void ScrollPanel::resetScroll() {
    if (!owner() || (offset_.x == 0.0f && offset_.y == 0.0f)) return;
    const Space s = spaceFor(*owner());
    const Vec3 world = s.vectorFromUI(Vec3(-offset_, 0.0f));
    for (GameObject* child : owner()->children()) child->setPosition(child->position() + world);
    offset_ = Vec2(0.0f);
}

}  // namespace plk::ui
