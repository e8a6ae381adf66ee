#pragma once
// Widgets: components that give a scene object a box on the interface (its
// units and placement are those of ui_root.h).
//
// Colour and alpha multiply down the hierarchy: what a widget shows is its own
// `color` times the colours of the widgets on all its ancestors. A widget shows
// only while its object is active in the hierarchy and the component is enabled.
#include <cstdint>

#include "platform/object.h"
#include "platform/toolkit/anchor.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/fresh.h"

namespace plk::ui {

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

}  // namespace plk::ui
