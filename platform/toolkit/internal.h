#pragma once
// Toolkit internals shared by its sources; not for game code.
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"

namespace plk::ui::detail {

// The UI space of one root: how its units map to world space and to pixels.
struct Space {
    Engine* engine = nullptr;      // whose screen and main camera; null: the design screen, no camera
    const UIRoot* root = nullptr;  // null: an untransformed root at the origin
    float ppu = 1.0f;              // pixels per UI unit
    Vec2 screen{kDesignWidth, kDesignHeight};
    Mat4 toUI{1.0f};
    Mat4 fromUI{1.0f};

    Vec2 uiToScreen(Vec2 u) const { return screen * 0.5f + u * ppu; }
    Vec2 screenToUI(Vec2 p) const { return (p - screen * 0.5f) / ppu; }
    Vec3 pointToUI(Vec3 w) const { return Vec3(toUI * Vec4(w, 1.0f)); }
    Vec3 pointFromUI(Vec3 u) const { return Vec3(fromUI * Vec4(u, 1.0f)); }
    Vec3 vectorFromUI(Vec3 u) const { return Vec3(fromUI * Vec4(u, 0.0f)); }
    Rect uiToScreen(const Rect& r) const {
        Vec2 p = uiToScreen(Vec2(r.x, r.y));
        return Rect{p.x, p.y, r.w * ppu, r.h * ppu};
    }
};

Space spaceOf(Engine* engine, const UIRoot* root);
// A root's own space, on the screen of its object's engine.
Space spaceOf(const UIRoot& root);
// The nearest root above (or on) the object, else the primary root of its engine.
const UIRoot* rootFor(const GameObject& o);
inline Space spaceFor(const GameObject& o) { return spaceOf(&o.engine(), rootFor(o)); }

// A widget's box in UI units: its centre and its edge vectors (width and height
// directions, full length), with the scale of one local unit along each.
struct Box {
    Vec2 centre{0.0f};
    Vec2 ex{0.0f};
    Vec2 ey{0.0f};
    float sx = 1.0f;
    float sy = 1.0f;
    Rect aabb() const;
    // The unrotated box: lengths of the edges around the centre.
    Rect upright() const;
    float rotationDegrees() const;
};
Box boxOf(const Widget& w, const Space& s);
// The same from the matrix of the widget's object into UI space.
Box boxOf(const Widget& w, const Mat4& toUI);

// Calls fn(T&) for each component of type T on the object, in order, without
// the vector that getComponents makes (this runs for every widget every frame).
template <class T, class Fn>
void forEachComponent(const GameObject& o, Fn&& fn) {
    for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get())) fn(*t);
}

// A world object's position in UI units, through the main camera.
Vec2 worldPointToUI(Vec3 world, const Space& s);
bool isUIObject(const GameObject& o);

// Tells the engine's toolkit that a widget was enabled or disabled.
void widgetSwitched(Engine& engine);

// The object (component) of a copied branch that matches `t` of the source
// branch; `t` itself when it lies outside the copied branch.
GameObject* mapIntoCopy(const GameObject& source, const GameObject& copy, GameObject* t);
Component* mapComponentIntoCopy(const GameObject& source, const GameObject& copy, Component* c);

}  // namespace plk::ui::detail
