#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/panel.h"
#include "platform/toolkit/scroll_panel.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/slider.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/engine.h"
#include "platform/toolkit/internal.h"

namespace plk::ui {

using namespace detail;

// Reaches the widgets' toolkit-only state.
class Toolkit {
public:
    static bool anchorsDue(const Widget& w) {
        if (w.anchorUpdate == AnchorUpdate::OnUpdate) return true;
        return w.anchorUpdate == AnchorUpdate::OnStart && !w.anchorsApplied_.value;
    }
    static void markApplied(Widget& w) { w.anchorsApplied_ = true; }
    static void forgetApplied(Widget& w) { w.anchorsApplied_ = false; }
    static void setPressed(Button& b, bool p) { b.pressed_ = p; }
    static void setHovered(Button& b, bool h) { b.hovered_ = h; }
};

namespace {

// A press that moves further than this (pixels) inside a scroll panel is a drag, not a click.
constexpr float kClickSlop = 20.0f;

// Objects by address, for marking the branches that carry widgets. Cleared and
// refilled on every rebuild; its table is kept, so a rebuild seldom allocates.
class ObjectSet {
public:
    void clear() {
        std::fill(slots_.begin(), slots_.end(), nullptr);
        count_ = 0;
    }
    // False when it was already there.
    bool insert(const GameObject* o) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t i = slotOf(o);
        if (slots_[i]) return false;
        slots_[i] = o;
        ++count_;
        return true;
    }
    bool contains(const GameObject* o) const { return !slots_.empty() && slots_[slotOf(o)] == o; }

private:
    std::vector<const GameObject*> slots_;
    size_t count_ = 0;

    // The slot holding `o`, or the empty one where it would go.
    size_t slotOf(const GameObject* o) const {
        const size_t mask = slots_.size() - 1;
        auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(o)) * 0x9E3779B97F4A7C15ull;
        size_t i = static_cast<size_t>(h >> 32) & mask;
        while (slots_[i] && slots_[i] != o) i = (i + 1) & mask;
        return i;
    }
    void grow() {
        std::vector<const GameObject*> old(std::max<size_t>(64, slots_.size() * 2), nullptr);
        old.swap(slots_);
        count_ = 0;
        for (const GameObject* o : old)
            if (o) insert(o);
    }
};

// The objects that carry enabled widgets, with their ancestors, flattened depth
// first in hierarchy order: the only branches the toolkit visits, so a scene
// full of gem pieces costs it nothing. Rebuilt only when objects or components
// come, go, move or change activity, or a widget is switched on or off.
class Branches {
public:
    struct Node {
        GameObject* object = nullptr;
        int parent = -1;  // index of the parent's node; -1 on top
        std::uint32_t firstWidget = 0, widgetCount = 0;  // into widgets, in component order
        std::uint32_t firstRoot = 0, rootCount = 0;      // into roots
    };
    std::vector<Node> nodes;
    std::vector<Widget*> widgets;  // enabled or not: each use asks
    std::vector<const UIRoot*> roots;

    void refresh(Engine& e, std::uint64_t widgetSwitches) {
        const std::array<std::uint64_t, 3> now{e.activityEpoch(), e.componentEpoch(), widgetSwitches};
        if (now == built_) return;
        built_ = now;
        marks_.clear();
        e.forEachActive<Widget>([&](Widget& w) {
            for (const GameObject* o = w.owner(); o && marks_.insert(o); o = o->parent()) {
            }
        });
        nodes.clear();
        widgets.clear();
        roots.clear();
        const auto& top = e.roots();
        for (size_t i = 0; i < top.size(); ++i) add(*top[i], -1);
    }

private:
    ObjectSet marks_;
    std::array<std::uint64_t, 3> built_{};  // the engine's epochs start at 1: the first refresh builds

    void add(GameObject& o, int parent) {
        if (!o.activeSelf() || o.isDestroyed() || !marks_.contains(&o)) return;
        const int index = static_cast<int>(nodes.size());
        Node& n = nodes.emplace_back();
        n.object = &o;
        n.parent = parent;
        n.firstWidget = static_cast<std::uint32_t>(widgets.size());
        n.firstRoot = static_cast<std::uint32_t>(roots.size());
        for (const auto& c : o.components()) {
            if (auto* w = dynamic_cast<Widget*>(c.get())) widgets.push_back(w);
            else if (auto* r = dynamic_cast<const UIRoot*>(c.get())) roots.push_back(r);
        }
        n.widgetCount = static_cast<std::uint32_t>(widgets.size()) - n.firstWidget;
        n.rootCount = static_cast<std::uint32_t>(roots.size()) - n.firstRoot;
        const auto& kids = o.children();
        for (size_t i = 0; i < kids.size(); ++i) add(*kids[i], index);
    }
};

// Draw and hit order: the depths of the enclosing panels, then the widget's
// own, compared in turn (a nested panel's group sits at its depth in its parent).
struct OrderKey {
    static constexpr int kLevels = 8;  // deeper panel nesting shares the last level
    std::array<int, kLevels> d{};
    int n = 0;
    void push(int v) {
        if (n < kLevels) d[n++] = v;
        else d[kLevels - 1] = v;
    }
    bool operator<(const OrderKey& o) const {
        return std::lexicographical_compare(d.begin(), d.begin() + n, o.d.begin(), o.d.begin() + o.n);
    }
};

// A widget as laid out this moment: where it is, what clips it, its colour and order.
constexpr float kFadedOut = 0.01f;

struct Entry {
    Widget* widget = nullptr;
    size_t space = 0;  // index into the collector's spaces
    Mat4 toUI{1.0f};   // its object's local space to UI units
    Box box;
    Rect rect;  // screen pixels, bounds
    bool clipped = false;
    Rect clip;
    Color color{1.0f};
    float shown = 1.0f;  // alpha of the tints it inherits, without its own colour
    OrderKey key;
};

Rect unite(const Rect& a, const Rect& b) {
    const float l = std::min(a.left(), b.left()), bt = std::min(a.bottom(), b.bottom());
    return Rect{l, bt, std::max(a.right(), b.right()) - l, std::max(a.top(), b.top()) - bt};
}

// Translation * rotation * scale, as the object model composes them, without the products.
Mat4 localMatrix(const GameObject& o) {
    Mat4 m = glm::mat4_cast(o.localRotation());
    const Vec3 s = o.localScale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(o.localPosition(), 1.0f);
    return m;
}

// Every visible widget laid out, in draw order. Kept by its engine and refilled
// for each hit test and draw list, reusing its buffers.
class Collector {
public:
    std::vector<Space> spaces;
    std::vector<Entry> entries;  // hierarchy order
    std::vector<size_t> sorted;  // indices into entries, back to front

    void collect(Engine& e, const Branches& branches) {
        spaces.clear();
        entries.clear();
        sorted.clear();
        spaces.push_back(spaceOf(&e, UIRoot::primary(e)));
        const Inherit top;
        if (handed_.size() < branches.nodes.size()) handed_.resize(branches.nodes.size());
        for (size_t i = 0; i < branches.nodes.size(); ++i) {
            const Branches::Node& n = branches.nodes[i];
            visit(branches, n, n.parent < 0 ? top : handed_[static_cast<size_t>(n.parent)], handed_[i]);
        }
        for (size_t i = 0; i < entries.size(); ++i) sorted.push_back(i);
        // Equal keys keep hierarchy order.
        std::sort(sorted.begin(), sorted.end(), [this](size_t a, size_t b) {
            const OrderKey &ka = entries[a].key, &kb = entries[b].key;
            if (ka < kb) return true;
            if (kb < ka) return false;
            return a < b;
        });
    }

    const Space& spaceOfEntry(const Entry& en) const { return spaces[en.space]; }

    Widget* hitTest(Vec2 p) const {
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
            const Entry& en = entries[*it];
            if (!en.widget->acceptsPointer() || !en.rect.contains(p)) continue;
            // A control faded out to nothing takes no touch, so it never swallows a press on a gem.
            if (en.shown <= kFadedOut) continue;
            if (en.clipped && !en.clip.contains(p)) continue;
            return en.widget;
        }
        return nullptr;
    }

private:
    struct Inherit {
        Color tint{1.0f};
        bool clipped = false;
        Rect clip;
        OrderKey key;
        size_t space = 0;
        Mat4 parentToUI{1.0f};
        bool fromSpace = true;  // parentToUI still to be made from the space's matrix
    };

    std::vector<Inherit> handed_;   // what each node hands to its children
    std::vector<Widget*> widgets_;  // scratch, one object's enabled ones

    // One object: its widgets' entries, and in `child` what its children inherit.
    void visit(const Branches& branches, const Branches::Node& n, const Inherit& in, Inherit& child) {
        GameObject& o = *n.object;
        Inherit here = in;
        widgets_.clear();
        for (std::uint32_t k = 0; k < n.widgetCount; ++k)
            if (Widget* w = branches.widgets[n.firstWidget + k]; w->enabled()) widgets_.push_back(w);
        bool isRoot = false;
        for (std::uint32_t k = 0; k < n.rootCount; ++k) {
            const UIRoot* r = branches.roots[n.firstRoot + k];
            if (!r->enabled()) continue;
            isRoot = true;
            if (spaces[here.space].root != r) {
                spaces.push_back(detail::spaceOf(*r));
                here.space = spaces.size() - 1;
            }
        }
        const Space& space = spaces[here.space];
        // A root's own object is the origin of its UI space.
        const Mat4 toUI = isRoot ? Mat4(1.0f)
                          : in.fromSpace ? space.toUI * o.localToWorld()
                                         : in.parentToUI * localMatrix(o);
        Color buttons(1.0f);
        float sink = 0.0f;
        for (auto* w : widgets_)
            if (w->kind() == WidgetKind::Button) {
                buttons *= w->tint();
                if (auto* b = static_cast<Button*>(w); b->isPressed() && b->isEnabled) sink = b->pressDepth;
            }
        child = here;
        // A pressed control's look sinks; its hit area stays, so the press does not slip off.
        child.parentToUI = sink > 0.0f ? glm::translate(toUI, Vec3(0.0f, -sink, 0.0f)) : toUI;
        child.fromSpace = false;
        for (auto* w : widgets_) {
            Entry& e = entries.emplace_back();
            e.widget = w;
            e.space = here.space;
            e.toUI = toUI;
            e.box = boxOf(*w, toUI);
            e.rect = space.uiToScreen(e.box.aabb());
            // A slider is also grabbed by its thumb where that stands out of the bar.
            if (w->kind() == WidgetKind::Slider)
                if (GameObject* th = static_cast<Slider*>(w)->thumb.get(); th && th->activeInHierarchy())
                    if (auto* tw = th->getComponent<Widget>()) e.rect = unite(e.rect, tw->screenRect());
            e.clipped = here.clipped;
            e.clip = here.clip;
            e.color = w->kind() == WidgetKind::Button ? here.tint * w->tint() : here.tint * buttons * w->color;
            e.shown = w->kind() == WidgetKind::Button ? (here.tint * w->tint()).a : (here.tint * buttons).a;
            e.key = here.key;
            e.key.push(w->depth);
            child.tint *= w->tint();
            if (w->isPanel()) {
                child.key = e.key;
                if (static_cast<Panel*>(w)->clipping) {
                    child.clip = here.clipped ? here.clip.intersect(e.rect) : e.rect;
                    child.clipped = true;
                }
            }
        }
    }
};

// Makes a reused item read as a fresh one, keeping the buffers of its strings
// and vectors for this frame's values (text lines are reused by emitLabel).
void resetItem(DrawItem& d) {
    std::string image = std::move(d.quad.image), text = std::move(d.text.text);
    std::string shapeImage = std::move(d.triangles.image);
    std::vector<TextLine> lines = std::move(d.text.lines);
    std::vector<Vertex> vertices = std::move(d.triangles.vertices);
    d = DrawItem{};
    image.clear();
    text.clear();
    shapeImage.clear();
    vertices.clear();
    d.quad.image = std::move(image);
    d.text.text = std::move(text);
    d.text.lines = std::move(lines);
    d.triangles.image = std::move(shapeImage);
    d.triangles.vertices = std::move(vertices);
}

void emitLabel(const Entry& en, const Space& s, const Label& l, DrawItem& item) {
    const Label::Layout& lay = l.layout();
    const Rect up = en.box.upright();
    const Vec2 c = s.uiToScreen(en.box.centre);
    const float w = up.w * s.ppu, h = up.h * s.ppu;
    const float sx = en.box.sx * s.ppu, sy = en.box.sy * s.ppu;
    TextItem& t = item.text;
    item.kind = DrawKind::Text;
    t.text = l.text;
    t.fontSize = lay.fontSize * sy;
    t.lineHeight = lay.lineHeight * sy;
    t.color = en.color;
    t.align = l.align;
    t.valign = l.valign;
    t.wrapWidth = l.wrap ? w : 0.0f;
    t.bold = l.bold;
    t.effect = l.effect;
    t.effectColor = l.effectColor;
    t.effectSize = l.effectDistance * sy;
    t.box = Rect{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    const float block = t.lineHeight * static_cast<float>(lay.lines.size());
    float top = l.valign == VAlign::Top ? t.box.top() : l.valign == VAlign::Bottom ? t.box.bottom() + block
                                                                                    : c.y + block * 0.5f;
    t.lines.resize(lay.lines.size());
    for (size_t i = 0; i < lay.lines.size(); ++i) {
        TextLine& line = t.lines[i];
        line.text = lay.lines[i];
        line.width = lay.widths[i] * sx;
        line.x = l.align == HAlign::Left ? t.box.left() : l.align == HAlign::Right ? t.box.right() - line.width
                                                                                   : c.x - line.width * 0.5f;
        top -= t.lineHeight;
        line.y = top;
    }
}

void emitTexture(const Entry& en, const Space& s, const Texture& tex, DrawItem& item) {
    const Rect up = en.box.upright();
    const Vec2 c = s.uiToScreen(en.box.centre);
    const float w = up.w * s.ppu, h = up.h * s.ppu;
    QuadItem& q = item.quad;
    item.kind = DrawKind::Quad;
    q.rect = Rect{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    q.color = en.color;
    q.gradient = tex.gradient;
    q.color2 = tex.gradient ? en.color * tex.gradientBottom : en.color;
    q.cornerRadius = tex.cornerRadius * en.box.sy * s.ppu;
    q.image = tex.image;
    q.uvMin = tex.uvMin;
    q.uvMax = tex.uvMax;
    q.rotation = en.box.rotationDegrees();
}

void emitShape(const Entry& en, const Space& s, const Shape& sh, DrawItem& item) {
    item.kind = DrawKind::Triangles;
    item.triangles.image = sh.image;
    const Mat4& m = en.toUI;
    const size_t n = sh.vertices.size() - sh.vertices.size() % 3;
    for (size_t i = 0; i < n; ++i) {
        Vertex v = sh.vertices[i];
        v.position = s.uiToScreen(Vec2(m * Vec4(v.position, 0.0f, 1.0f)));
        v.color *= en.color;
        item.triangles.vertices.push_back(v);
    }
}

// Whether a widget makes an item at all.
bool drawsSomething(const Widget& w) {
    switch (w.kind()) {
        case WidgetKind::Label: return !static_cast<const Label&>(w).text.empty();
        case WidgetKind::Texture: return true;
        case WidgetKind::Shape: return static_cast<const Shape&>(w).vertices.size() >= 3;
        default: return false;
    }
}

// The toolkit's state in one engine: the pointer's press, the layout buffers
// and the draw list, all reused from frame to frame.
class ToolkitFrame {
public:
    explicit ToolkitFrame(Engine& e) : engine_(e) {}

    bool installed = false;

    void dispatch() {
        layOut();
        Input& in = engine_.input();
        const Vec2 p = in.pointerPosition();
        const bool down = in.pointerWentDown(), up = in.pointerWentUp();
        // Both edges in one frame: a pointer that was held let go first and
        // pressed again; one that was not pressed and let go.
        bool held;
        if (wasHeld_) {
            if (up && tracking_) release(p);
            if (down) press(p);
            held = down || !up;
        } else {
            if (down) press(p);
            held = down && !up;
        }
        if (tracking_ && held) drag(p);
        if (tracking_ && !held) release(p);
        wasHeld_ = held;
        // Only when the pointer moved or went down or up, so a still pointer costs nothing.
        if (in.movesFed() != hoverMoves_ || down || up) {
            hoverMoves_ = in.movesFed();
            hover(held ? nullptr : hitTest(p));
        }
    }

    void tweens() {
        const float dt = engine_.time().deltaTime();
        engine_.forEachActive<Tween>([dt](Tween& t) { t.advance(dt); });
        forEachWidgetInOrder([](Widget& w) {
            if (w.kind() == WidgetKind::Label) {
                auto& l = static_cast<Label&>(w);
                if (l.overflow == Overflow::ResizeHeight) l.fitHeight();
            }
            if (Toolkit::anchorsDue(w)) {
                if (w.isAnchored()) w.applyAnchors();
                Toolkit::markApplied(w);
            }
        });
    }

    Widget* hitTest(Vec2 p) {
        collect();
        return collector_.hitTest(p);
    }

    Widget* pressed() const { return pressed_.get(); }

    bool activate(Widget& w) {
        if (!w.acceptsPointer() || !w.isVisible() || !w.isActiveAndEnabled()) return false;
        GameObject& obj = w.gameObject();
        send(obj, false, true);
        send(obj, false, false);
        if (w.isActiveAndEnabled()) send(obj, true, false);
        return true;
    }

    // A widget switched on or off may open or close a branch.
    void widgetSwitched() { ++widgetSwitches_; }

    // Valid until the next build in this engine.
    const DrawList& buildDrawList() {
        DrawList& list = list_;
        list.screenWidth = engine_.screen().width();
        list.screenHeight = engine_.screen().height();
        collect();
        size_t n = 0;
        for (size_t index : collector_.sorted) {
            const Entry& en = collector_.entries[index];
            if (en.color.a <= 0.0f) continue;
            if (en.clipped && en.clip.intersect(en.rect).empty()) continue;
            if (!drawsSomething(*en.widget)) continue;
            DrawItem& item = slot(n++);
            resetItem(item);
            item.clipped = en.clipped;
            item.clip = en.clip;
            item.depth = en.widget->depth;
            item.source = en.widget;
            const Space& s = collector_.spaceOfEntry(en);
            switch (en.widget->kind()) {
                case WidgetKind::Label: emitLabel(en, s, static_cast<const Label&>(*en.widget), item); break;
                case WidgetKind::Texture: emitTexture(en, s, static_cast<const Texture&>(*en.widget), item); break;
                default: emitShape(en, s, static_cast<const Shape&>(*en.widget), item); break;
            }
            if (item.kind != DrawKind::Text) item.text.lines.clear();
        }
        // Items no longer needed keep their buffers for a later frame.
        while (list.items.size() > n) {
            spare_.push_back(std::move(list.items.back()));
            list.items.pop_back();
        }
        return list;
    }

private:
    Engine& engine_;
    Branches branches_;
    std::uint64_t widgetSwitches_ = 1;
    Collector collector_;
    DrawList list_;
    std::vector<DrawItem> spare_;

    bool tracking_ = false;
    bool wasHeld_ = false;
    std::uint64_t hoverMoves_ = 0;
    Ref<Button> hovered_;

    // The control under a resting pointer lightens; the one before goes back.
    void hover(Widget* w) {
        Button* b = w && w->kind() == WidgetKind::Button ? static_cast<Button*>(w) : nullptr;
        if (hovered_.get() == b) return;
        if (Button* old = hovered_.get()) Toolkit::setHovered(*old, false);
        if (b) Toolkit::setHovered(*b, true);
        hovered_ = Ref<Button>(b);
    }
    Ref<Widget> pressed_;
    Ref<ScrollPanel> scroll_;
    Vec2 lastPointer_{0.0f};
    float moved_ = 0.0f;
    int screenW_ = -1, screenH_ = -1;

    void collect() {
        branches_.refresh(engine_, widgetSwitches_);
        collector_.collect(engine_, branches_);
    }

    DrawItem& slot(size_t i) {
        auto& items = list_.items;
        if (i < items.size()) return items[i];
        if (!spare_.empty()) {
            items.push_back(std::move(spare_.back()));
            spare_.pop_back();
        } else {
            items.emplace_back();
        }
        return items.back();
    }

    // Calls fn for each enabled widget of an active object, depth first in
    // hierarchy order, each object's in the order of its components.
    template <class Fn>
    void forEachWidgetInOrder(Fn&& fn) {
        branches_.refresh(engine_, widgetSwitches_);
        // By index: nothing fn does may rebuild the branches, but a stale walk must stay in bounds.
        for (size_t i = 0; i < branches_.widgets.size(); ++i)
            if (Widget* w = branches_.widgets[i]; w->enabled()) fn(*w);
    }

    void layOut() {
        const Screen& scr = engine_.screen();
        const bool resized = scr.width() != screenW_ || scr.height() != screenH_;
        screenW_ = scr.width();
        screenH_ = scr.height();
        forEachWidgetInOrder([&](Widget& w) {
            if (resized) Toolkit::forgetApplied(w);
            if (Toolkit::anchorsDue(w)) {
                if (w.isAnchored()) w.applyAnchors();
                Toolkit::markApplied(w);
            }
            if (w.kind() == WidgetKind::Slider) static_cast<Slider&>(w).updateVisuals();
        });
    }

    static void setButtonsPressed(GameObject& o, bool pressedNow) {
        for (auto* b : o.getComponents<Button>()) Toolkit::setPressed(*b, pressedNow);
    }

    static void send(GameObject& o, bool isClick, bool pressedFlag) {
        auto comps = o.components();  // a hook may add components
        for (auto& c : comps) {
            if (!c->isActiveAndEnabled()) continue;
            if (isClick) c->onClick();
            else c->onPress(pressedFlag);
        }
    }

    void press(Vec2 p) {
        Widget* w = hitTest(p);
        if (!w) return;
        tracking_ = true;
        pressed_ = Ref<Widget>(w);
        lastPointer_ = p;
        moved_ = 0.0f;
        scroll_.reset();
        for (GameObject* o = w->owner(); o; o = o->parent())
            if (auto* sp = o->getComponent<ScrollPanel>(); sp && sp->isActiveAndEnabled()) {
                scroll_ = Ref<ScrollPanel>(sp);
                break;
            }
        GameObject& obj = w->gameObject();
        setButtonsPressed(obj, true);
        send(obj, false, true);
        if (auto* s = dynamic_cast<Slider*>(pressed_.get())) s->setValue(s->valueAt(p));
    }

    void drag(Vec2 p) {
        const Vec2 d = p - lastPointer_;
        lastPointer_ = p;
        moved_ += glm::length(d);
        if (auto* s = dynamic_cast<Slider*>(pressed_.get())) {
            s->setValue(s->valueAt(p));
        } else if (ScrollPanel* sp = scroll_.get(); sp && (d.x != 0.0f || d.y != 0.0f)) {
            sp->scrollBy(d / spaceFor(sp->gameObject()).ppu);
        }
    }

    void release(Vec2 p) {
        tracking_ = false;
        Widget* w = pressed_.get();
        pressed_.reset();
        const bool dragged = scroll_ && moved_ > kClickSlop;
        scroll_.reset();
        if (!w) return;
        GameObject& obj = w->gameObject();
        setButtonsPressed(obj, false);
        send(obj, false, false);
        if (!dragged && w->isActiveAndEnabled() && hitTest(p) == w) send(obj, true, false);
    }
};

}  // namespace

void installToolkit(Engine& engine) {
    ToolkitFrame& f = engine.extension<ToolkitFrame>();
    if (f.installed) return;
    f.installed = true;
    engine.addSystem(FramePhase::Dispatch, [&f] { f.dispatch(); });
    engine.addSystem(FramePhase::Tweens, [&f] { f.tweens(); });
}

bool toolkitInstalled(const Engine& engine) {
    const auto* f = engine.findExtension<ToolkitFrame>();
    return f && f->installed;
}

const DrawList& buildDrawList(Engine& engine) { return engine.extension<ToolkitFrame>().buildDrawList(); }

Widget* widgetAt(Engine& engine, Vec2 screenPixels) { return engine.extension<ToolkitFrame>().hitTest(screenPixels); }

void detail::widgetSwitched(Engine& engine) {
    if (auto* f = engine.findExtension<ToolkitFrame>()) f->widgetSwitched();
}

Widget* pressedWidget(Engine& engine) {
    const auto* f = engine.findExtension<ToolkitFrame>();
    return f ? f->pressed() : nullptr;
}

bool activate(Widget& widget) { return widget.engine().extension<ToolkitFrame>().activate(widget); }

const DrawItem* findItem(const DrawList& list, const Widget* source) {
    for (const auto& it : list.items)
        if (it.source == source) return &it;
    return nullptr;
}

std::vector<const DrawItem*> findTextItems(const DrawList& list, std::string_view containing) {
    std::vector<const DrawItem*> out;
    for (const auto& it : list.items)
        if (it.kind == DrawKind::Text && it.text.text.find(containing) != std::string::npos) out.push_back(&it);
    return out;
}

}  // namespace plk::ui
