#pragma once
// Widgets: components that give a scene object a box on the interface.
//
// UI space. UI units are the local space of the UIRoot's object, with (0, 0) at
// the screen's centre, x right and y up. The height is always 960 units (the
// portrait design height); the width follows the aspect (540 on a 9:16 screen).
// A widget's box is `width` x `height` units around its object's position, placed
// by `pivot`; its object's transform (parents, scale, rotation about z) applies.
// A widget need not sit below the UIRoot: its world position is read through the
// first root either way.
//
// Colour and alpha multiply down the hierarchy: what a widget shows is its own
// `color` times the colours of the widgets on all its ancestors. A widget shows
// only while its object is active in the hierarchy and the component is enabled.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/toolkit/draw_list.h"

namespace plk {
class Camera;
class Engine;
}

namespace plk::ui {

inline constexpr float kDesignWidth = 540.0f;
inline constexpr float kDesignHeight = 960.0f;

// A value that a copy (a clone) does not take over: it starts fresh.
template <class T>
struct Fresh {
    T value{};
    Fresh() = default;
    Fresh(T v) : value(v) {}
    Fresh(const Fresh&) {}
    Fresh& operator=(const Fresh&) { return *this; }
    operator T&() { return value; }
    operator const T&() const { return value; }
    Fresh& operator=(T v) { value = v; return *this; }
};

// The interface's root: scales the 540 x 960 design to the real screen by its
// height (or by its width on a screen narrower than minDesignWidth), and converts between screen pixels (from the bottom-left), UI units
// and world positions (through the main camera). Its create hook installs the
// toolkit in the engine (see toolkit.h).
class UIRoot : public Component {
    PLK_COMPONENT(UIRoot)
public:
    float designHeight = kDesignHeight;
    // The narrowest the interface may be, in UI units: a screen narrower than this
    // shape scales the design by its width instead (0: always by the height).
    float minDesignWidth = 0.0f;

    void onCreate() override;

    // The engine's first active root, or null.
    static UIRoot* primary(Engine& engine);

    float pixelsPerUnit() const;
    Vec2 size() const;  // the whole screen in UI units
    Rect rect() const;  // the same, as a rect around (0, 0)
    Vec2 screenToUI(Vec2 pixels) const;
    Vec2 uiToScreen(Vec2 ui) const;
    // A world point through the main camera to UI units (its z dropped). Without
    // a main camera the world point is read as a point of the root's space.
    Vec2 worldToUI(Vec3 world) const;
    // The world point `distance` in front of the main camera under a UI point.
    Vec3 uiToWorld(Vec2 ui, float distance) const;
    // Between world space and the root's local (UI) space.
    Vec3 toUISpace(Vec3 world) const;
    Vec3 fromUISpace(Vec3 ui) const;
};

// The same conversions for code that has no root at hand: they use the engine's
// primary root, or, without one, an untransformed root at the world origin.
float pixelsPerUnit(Engine& engine);
Vec2 screenToUI(Engine& engine, Vec2 pixels);
Vec2 uiToScreen(Engine& engine, Vec2 ui);
Vec2 worldToUI(Engine& engine, Vec3 world);
Vec3 uiToWorld(Engine& engine, Vec2 ui, float distance);

// Makes an orthographic, non-main camera that sees the UI space as the root
// lays it out now (the interface camera, e.g. for the demonstration cursor); a
// user whose screen may change shape sets its size again from root->size().
Camera* createInterfaceCamera(GameObject& rootObject);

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

enum class WidgetKind : std::uint8_t { Plain, Label, Texture, Shape, Button, Slider, Panel, ScrollPanel };

// A box with colour, depth and anchors that draws nothing itself; the base of
// every widget, and usable alone as a container or a plain hit area.
class Widget : public Component {
    PLK_COMPONENT(Widget)
public:
    float width = 100.0f;   // UI units
    float height = 100.0f;
    Vec2 pivot{0.5f, 0.5f}; // (0, 0) the box's bottom-left corner is at the position, (1, 1) top-right
    int depth = 0;          // drawing and hit order among the widgets of the same panel: higher is on top
    Color color{1.0f};
    // Receives pointer presses and clicks (set by Button, Slider and ScrollPanel).
    bool hitArea = false;

    // Defaults fill the target edge to edge: right and top take its far edges.
    Anchor leftAnchor;
    Anchor rightAnchor{ObjectRef{}, 1.0f, 0.0f};
    Anchor bottomAnchor;
    Anchor topAnchor{ObjectRef{}, 1.0f, 0.0f};
    AnchorUpdate anchorUpdate = AnchorUpdate::OnStart;

    Widget() = default;
    Widget(const Widget&) = default;

    // A subclass that has its own create hook calls this one first (it fixes up clones).
    void onCreate() override;
    // A subclass that has its own hook calls this one too (the toolkit keeps track).
    void onEnabledChanged() override;

    void setDimensions(float w, float h) { width = w; height = h; }
    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }

    // Points all four anchors at `target`, keeping their relative and absolute
    // parts: with the defaults a box target is filled edge to edge and a point
    // target centres the widget on it at its own size.
    void setAnchorTarget(GameObject* target);
    bool isAnchored() const { return leftAnchor || rightAnchor || bottomAnchor || topAnchor; }
    // Lays the widget out from its anchors now. Sides without a target stay.
    void applyAnchors();

    // As shown: the colour and alpha with the ancestors' multiplied in.
    Color finalColor() const;
    float finalAlpha() const { return finalColor().a; }
    // Active in the hierarchy, enabled and not fully transparent.
    bool isVisible() const;
    // The box's bounds in UI units and in screen pixels (bottom-left origin).
    Rect uiRect() const;
    Rect screenRect() const;
    // The local box relative to the object's position, before the transform.
    virtual Rect localRect() const;

    // The colour a widget hands to its children and to the widgets beside it on
    // its object (a button adds its pressed or disabled tint).
    virtual Color tint() const { return color; }
    // Whether the pointer can land on it now (a disabled button cannot).
    virtual bool acceptsPointer() const { return hitArea; }
    // Which toolkit class it is, without a dynamic_cast per widget per frame.
    virtual WidgetKind kind() const { return WidgetKind::Plain; }
    bool isPanel() const { return kind() == WidgetKind::Panel || kind() == WidgetKind::ScrollPanel; }

protected:
    // After a clone: references into the cloned source's branch are moved to the
    // matching objects and components of the copy.
    virtual void remapAfterClone(const GameObject& source, const GameObject& copy);

private:
    friend class Toolkit;
    // Which widget this one was copied from, until its create hook has used it.
    struct CloneOrigin {
        const Widget* self = nullptr;
        const Widget* source = nullptr;
        CloneOrigin() = default;
        explicit CloneOrigin(const Widget* s) : self(s) {}
        CloneOrigin(const CloneOrigin& o) : source(o.self) {}
        CloneOrigin& operator=(const CloneOrigin&) { return *this; }
    };
    CloneOrigin origin_{this};
    Fresh<bool> anchorsApplied_;
};

// Horizontal alignment, vertical alignment and effects are those of the draw list.
enum class Overflow {
    Wrap,          // wrapped to the width (when `wrap`), may run past the height
    ResizeHeight,  // wrapped to the width, the height grows or shrinks to the text
    Shrink,        // the font shrinks until the text fits the box
};

// Text. UTF-8 with "\n" line breaks; lines wrap at spaces inside the width.
class Label : public Widget {
    PLK_COMPONENT(Label)
public:
    WidgetKind kind() const override { return WidgetKind::Label; }
    std::string text;
    float fontSize = 32.0f;  // UI units
    HAlign align = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = true;
    bool bold = false;
    Overflow overflow = Overflow::Wrap;
    TextEffect effect = TextEffect::None;
    Color effectColor{0.0f, 0.0f, 0.0f, 1.0f};
    float effectDistance = 2.0f;  // UI units

    // The text laid out in local UI units (lines top to bottom), at the font
    // size actually used (smaller than fontSize when shrunk).
    struct Layout {
        std::vector<std::string> lines;
        std::vector<float> widths;
        float fontSize = 0.0f;
        float lineHeight = 0.0f;
        float height() const { return lineHeight * static_cast<float>(lines.size()); }
    };
    const Layout& layout() const;
    // For ResizeHeight: sets the height to the text's now.
    void fitHeight();

private:
    struct Cache {
        std::string text;
        float fontSize = -1.0f, width = -1.0f, height = -1.0f;
        bool wrap = false, bold = false;
        Overflow overflow = Overflow::Wrap;
        unsigned generation = 0;
        Layout layout;
    };
    mutable Fresh<std::shared_ptr<Cache>> cache_;
};

// An image, or a generated fill: solid, vertical gradient, rounded corners.
class Texture : public Widget {
    PLK_COMPONENT(Texture)
public:
    WidgetKind kind() const override { return WidgetKind::Texture; }
    std::string image;           // empty: a plain fill (see DrawItem::quad.image)
    bool gradient = false;       // from `color` at the top to `gradientBottom` at the bottom
    Color gradientBottom{1.0f};
    float cornerRadius = 0.0f;   // UI units
    Vec2 uvMin{0.0f, 0.0f};
    Vec2 uvMax{1.0f, 1.0f};
};

// Triangles in the widget's local UI units (positions relative to its object).
class Shape : public Widget {
    PLK_COMPONENT(Shape)
public:
    WidgetKind kind() const override { return WidgetKind::Shape; }
    std::vector<Vertex> vertices;  // three per triangle; colours are multiplied by the widget's
    std::string image;
};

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

// A call of one operation of one component: what a slider's change notifies.
// It is skipped once the component is destroyed, and a clone of the slider
// calls the clone of the component when that was copied along.
class Binding {
public:
    Binding() = default;
    template <class C>
    Binding(C* target, void (C::*method)()) { bind(target, method); }

    template <class C>
    void bind(C* target, void (C::*method)()) {
        static_assert(std::is_base_of_v<Component, C>);
        target_ = Ref<Component>(static_cast<Component*>(target));
        call_ = [method](Component& c) { (static_cast<C&>(c).*method)(); };
    }
    void clear() { target_.reset(); call_ = nullptr; }
    bool bound() const { return call_ && target_; }
    Component* target() const { return target_.get(); }
    void retarget(Component* c) { target_ = Ref<Component>(c); }
    // Calls it unless the target is gone, disabled components included.
    void operator()() const;

private:
    Ref<Component> target_;
    std::function<void(Component&)> call_;
};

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

// Clips its children to its box and orders them as one group: its `depth`
// places the whole group among the other panels.
class Panel : public Widget {
    PLK_COMPONENT(Panel)
public:
    WidgetKind kind() const override { return WidgetKind::Panel; }
    bool clipping = true;
};

// A panel whose children are dragged to scroll them, inside their own extent:
// content taller than the panel moves between its top at the panel's top and its
// bottom at the panel's bottom.
class ScrollPanel : public Panel {
    PLK_COMPONENT(ScrollPanel)
public:
    WidgetKind kind() const override { return WidgetKind::ScrollPanel; }
    bool vertical = true;
    bool horizontal = false;

    ScrollPanel() { hitArea = true; }
    ScrollPanel(const ScrollPanel&) = default;

    // Moves the children by `delta` UI units, as far as the content allows; returns the move made.
    Vec2 scrollBy(Vec2 delta);
    // Back to where the children stood before any scrolling.
    void resetScroll();
    Vec2 scrollOffset() const { return offset_; }
    // How far the content reaches past the panel's top and bottom edge, in UI
    // units (0 where it does not): there is more to read that way.
    float hiddenAbove() const;
    float hiddenBelow() const;

private:
    Rect contentRect() const;  // the children's widgets in this panel's local units
    Vec2 offset_{0.0f};
};

}  // namespace plk::ui
