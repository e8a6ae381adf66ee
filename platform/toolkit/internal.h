#pragma once
// Toolkit internals shared by its sources; not for game code.
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/widgets.h"

namespace plk::ui::detail {

// The UI space of one root: how its units map to world space and to pixels.
struct Space {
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

Space spaceOf(const UIRoot* root);
// The nearest root above (or on) the object, else the primary root.
const UIRoot* rootFor(const GameObject& o);
inline Space spaceFor(const GameObject& o) { return spaceOf(rootFor(o)); }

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

// A world object's position in UI units, through the main camera.
Vec2 worldPointToUI(Vec3 world, const Space& s);
bool isUIObject(const GameObject& o);

// Every live widget and tween of every engine, in creation order (registered
// when attached), so the toolkit need not search the whole scene.
void registerLive(Widget& w);
void registerLive(Tween& t);
std::vector<Widget*> liveWidgets();
std::vector<Tween*> liveTweens();

// The object (component) of a copied branch that matches `t` of the source
// branch; `t` itself when it lies outside the copied branch.
GameObject* mapIntoCopy(const GameObject& source, const GameObject& copy, GameObject* t);
Component* mapComponentIntoCopy(const GameObject& source, const GameObject& copy, Component* c);

}  // namespace plk::ui::detail
