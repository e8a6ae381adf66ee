#include "platform/toolkit/toolkit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <unordered_set>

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
};

namespace {

// A press that moves further than this (pixels) inside a scroll panel is a drag, not a click.
constexpr float kClickSlop = 20.0f;

// The objects that carry widgets, with their ancestors: the only branches the
// toolkit visits, so a scene full of gem pieces costs it nothing.
using Branches = std::unordered_set<const GameObject*>;
Branches widgetBranches() {
    Branches marks;
    const auto widgets = liveWidgets();
    marks.reserve(widgets.size() * 2);
    for (Widget* w : widgets)
        for (const GameObject* o = w->owner(); o && marks.insert(o).second; o = o->parent()) {
        }
    return marks;
}

// Active objects of those branches, depth first in hierarchy order.
template <class Fn>
void walkActive(GameObject& o, const Branches& marks, Fn& fn) {
    if (!o.activeSelf() || o.isDestroyed() || !marks.count(&o)) return;
    fn(o);
    auto kids = o.children();  // a hook may add children
    for (GameObject* k : kids) walkActive(*k, marks, fn);
}

template <class Fn>
void walkScene(Engine& e, Fn&& fn) {
    const Branches marks = widgetBranches();
    auto roots = e.roots();
    for (GameObject* r : roots) walkActive(*r, marks, fn);
}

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
struct Entry {
    Widget* widget = nullptr;
    const Space* space = nullptr;
    Mat4 toUI{1.0f};  // its object's local space to UI units
    Box box;
    Rect rect;  // screen pixels, bounds
    bool clipped = false;
    Rect clip;
    Color color{1.0f};
    OrderKey key;
};

// Translation * rotation * scale, as the object model composes them, without the products.
Rect unite(const Rect& a, const Rect& b) {
    const float l = std::min(a.left(), b.left()), bt = std::min(a.bottom(), b.bottom());
    return Rect{l, bt, std::max(a.right(), b.right()) - l, std::max(a.top(), b.top()) - bt};
}

Mat4 localMatrix(const GameObject& o) {
    Mat4 m = glm::mat4_cast(o.localRotation());
    const Vec3 s = o.localScale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(o.localPosition(), 1.0f);
    return m;
}

class Collector {
public:
    std::deque<Space> spaces;
    std::vector<Entry> entries;
    std::vector<const Entry*> sorted;  // back to front

    void collect(Engine& e) {
        marks = widgetBranches();
        entries.reserve(marks.size() + 8);
        spaces.push_back(spaceOf(UIRoot::primary()));
        Inherit top;
        top.space = &spaces.back();
        auto roots = e.roots();
        for (GameObject* r : roots) visit(*r, top);
        sorted.reserve(entries.size());
        for (const Entry& en : entries) sorted.push_back(&en);
        // Stable: equal keys keep hierarchy order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) { return a->key < b->key; });
    }

    Widget* hitTest(Vec2 p) const {
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
            const Entry& en = **it;
            if (!en.widget->acceptsPointer() || !en.rect.contains(p)) continue;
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
        const Space* space = nullptr;
        Mat4 parentToUI{1.0f};
        bool fromSpace = true;  // parentToUI still to be made from the space's matrix
    };

    Branches marks;
    std::vector<Widget*> widgets_;  // scratch, one object's

    void visit(GameObject& o, const Inherit& in) {
        if (!o.activeSelf() || o.isDestroyed() || !marks.count(&o)) return;
        Inherit here = in;
        widgets_.clear();
        bool isRoot = false;
        for (auto& c : o.components()) {
            if (auto* w = dynamic_cast<Widget*>(c.get())) {
                if (w->enabled()) widgets_.push_back(w);
            } else if (auto* r = dynamic_cast<const UIRoot*>(c.get()); r && r->enabled()) {
                isRoot = true;
                if (here.space->root != r) {
                    spaces.push_back(spaceOf(r));
                    here.space = &spaces.back();
                }
            }
        }
        // A root's own object is the origin of its UI space.
        const Mat4 toUI = isRoot ? Mat4(1.0f)
                          : in.fromSpace ? here.space->toUI * o.localToWorld()
                                         : in.parentToUI * localMatrix(o);
        Color buttons(1.0f);
        for (auto* w : widgets_)
            if (w->kind() == WidgetKind::Button) buttons *= w->tint();
        Inherit child = here;
        child.parentToUI = toUI;
        child.fromSpace = false;
        for (auto* w : widgets_) {
            Entry e;
            e.widget = w;
            e.space = here.space;
            e.toUI = toUI;
            e.box = boxOf(*w, toUI);
            e.rect = here.space->uiToScreen(e.box.aabb());
            // A slider is also grabbed by its thumb where that stands out of the bar.
            if (w->kind() == WidgetKind::Slider)
                if (GameObject* th = static_cast<Slider*>(w)->thumb.get(); th && th->activeInHierarchy())
                    if (auto* tw = th->getComponent<Widget>()) e.rect = unite(e.rect, tw->screenRect());
            e.clipped = here.clipped;
            e.clip = here.clip;
            e.color = w->kind() == WidgetKind::Button ? here.tint * w->tint() : here.tint * buttons * w->color;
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
            entries.push_back(e);
        }
        auto kids = o.children();
        for (GameObject* k : kids) visit(*k, child);
    }
};

struct State;
std::unordered_map<const Engine*, State*>& registry() {
    static auto* m = new std::unordered_map<const Engine*, State*>();  // outlives every engine
    return *m;
}

struct State {
    Engine* engine = nullptr;
    bool tracking = false;
    bool wasHeld = false;
    Ref<Widget> pressed;
    Ref<ScrollPanel> scroll;
    Vec2 lastPointer{0.0f};
    float moved = 0.0f;
    int screenW = -1, screenH = -1;

    explicit State(Engine& e) : engine(&e) { registry()[&e] = this; }
    ~State() { registry().erase(engine); }

    void layOut() {
        const Screen& scr = engine->screen();
        const bool resized = scr.width() != screenW || scr.height() != screenH;
        screenW = scr.width();
        screenH = scr.height();
        walkScene(*engine, [&](GameObject& o) {
            for (auto* w : o.getComponents<Widget>()) {
                if (!w->enabled()) continue;
                if (resized) Toolkit::forgetApplied(*w);
                if (Toolkit::anchorsDue(*w)) {
                    if (w->isAnchored()) w->applyAnchors();
                    Toolkit::markApplied(*w);
                }
                if (w->kind() == WidgetKind::Slider) static_cast<Slider*>(w)->updateVisuals();
            }
        });
    }

    void dispatch() {
        layOut();
        Input& in = engine->input();
        const Vec2 p = in.pointerPosition();
        const bool down = in.pointerWentDown(), up = in.pointerWentUp();
        // Both edges in one frame: a pointer that was held let go first and
        // pressed again; one that was not pressed and let go.
        bool held;
        if (wasHeld) {
            if (up && tracking) release(p);
            if (down) press(p);
            held = down || !up;
        } else {
            if (down) press(p);
            held = down && !up;
        }
        if (tracking && held) drag(p);
        if (tracking && !held) release(p);
        wasHeld = held;
    }

    Widget* hitTest(Vec2 p) {
        Collector c;
        c.collect(*engine);
        return c.hitTest(p);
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
        tracking = true;
        pressed = Ref<Widget>(w);
        lastPointer = p;
        moved = 0.0f;
        scroll.reset();
        for (GameObject* o = w->owner(); o; o = o->parent())
            if (auto* sp = o->getComponent<ScrollPanel>(); sp && sp->isActiveAndEnabled()) {
                scroll = Ref<ScrollPanel>(sp);
                break;
            }
        GameObject& obj = w->gameObject();
        setButtonsPressed(obj, true);
        send(obj, false, true);
        if (auto* s = dynamic_cast<Slider*>(pressed.get())) s->setValue(s->valueAt(p));
    }

    void drag(Vec2 p) {
        const Vec2 d = p - lastPointer;
        lastPointer = p;
        moved += glm::length(d);
        if (auto* s = dynamic_cast<Slider*>(pressed.get())) {
            s->setValue(s->valueAt(p));
        } else if (ScrollPanel* sp = scroll.get(); sp && (d.x != 0.0f || d.y != 0.0f)) {
            sp->scrollBy(d / spaceFor(sp->gameObject()).ppu);
        }
    }

    void release(Vec2 p) {
        tracking = false;
        Widget* w = pressed.get();
        pressed.reset();
        const bool dragged = scroll && moved > kClickSlop;
        scroll.reset();
        if (!w) return;
        GameObject& obj = w->gameObject();
        setButtonsPressed(obj, false);
        send(obj, false, false);
        if (!dragged && w->isActiveAndEnabled() && hitTest(p) == w) send(obj, true, false);
    }

    void tweens() {
        const float dt = engine->time().deltaTime();
        for (Tween* t : liveTweens())
            if (t->isActiveAndEnabled()) t->advance(dt);
        walkScene(*engine, [&](GameObject& o) {
            for (auto* w : o.getComponents<Widget>()) {
                if (!w->enabled()) continue;
                if (w->kind() == WidgetKind::Label) {
                    auto* l = static_cast<Label*>(w);
                    if (l->overflow == Overflow::ResizeHeight) l->fitHeight();
                }
                if (Toolkit::anchorsDue(*w)) {
                    if (w->isAnchored()) w->applyAnchors();
                    Toolkit::markApplied(*w);
                }
            }
        });
    }
};

State* stateOf(const Engine& e) {
    auto it = registry().find(&e);
    return it == registry().end() ? nullptr : it->second;
}

void emitLabel(const Entry& en, const Label& l, DrawItem& item) {
    const Space& s = *en.space;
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
    for (size_t i = 0; i < lay.lines.size(); ++i) {
        TextLine line;
        line.text = lay.lines[i];
        line.width = lay.widths[i] * sx;
        line.x = l.align == HAlign::Left ? t.box.left() : l.align == HAlign::Right ? t.box.right() - line.width
                                                                                   : c.x - line.width * 0.5f;
        top -= t.lineHeight;
        line.y = top;
        t.lines.push_back(std::move(line));
    }
}

void emitTexture(const Entry& en, const Texture& tex, DrawItem& item) {
    const Space& s = *en.space;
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

void emitShape(const Entry& en, const Shape& sh, DrawItem& item) {
    const Space& s = *en.space;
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

}  // namespace

void installToolkit(Engine& engine) {
    if (stateOf(engine)) return;
    auto st = std::make_shared<State>(engine);
    engine.addSystem(FramePhase::Dispatch, [st] { st->dispatch(); });
    engine.addSystem(FramePhase::Tweens, [st] { st->tweens(); });
}

bool toolkitInstalled(const Engine& engine) { return stateOf(engine) != nullptr; }

DrawList buildDrawList(Engine& engine) {
    DrawList list;
    list.screenWidth = engine.screen().width();
    list.screenHeight = engine.screen().height();
    Collector c;
    c.collect(engine);
    for (const Entry* ep : c.sorted) {
        const Entry& en = *ep;
        if (en.color.a <= 0.0f) continue;
        if (en.clipped && en.clip.intersect(en.rect).empty()) continue;
        DrawItem item;
        item.clipped = en.clipped;
        item.clip = en.clip;
        item.depth = en.widget->depth;
        item.source = en.widget;
        switch (en.widget->kind()) {
            case WidgetKind::Label: {
                const auto& l = static_cast<const Label&>(*en.widget);
                if (l.text.empty()) continue;
                emitLabel(en, l, item);
                break;
            }
            case WidgetKind::Texture: emitTexture(en, static_cast<const Texture&>(*en.widget), item); break;
            case WidgetKind::Shape: {
                const auto& sh = static_cast<const Shape&>(*en.widget);
                if (sh.vertices.size() < 3) continue;
                emitShape(en, sh, item);
                break;
            }
            default: continue;
        }
        list.items.push_back(std::move(item));
    }
    return list;
}

Widget* widgetAt(Engine& engine, Vec2 screenPixels) {
    Collector c;
    c.collect(engine);
    return c.hitTest(screenPixels);
}

Widget* pressedWidget(Engine& engine) {
    State* s = stateOf(engine);
    return s ? s->pressed.get() : nullptr;
}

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
