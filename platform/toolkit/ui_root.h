#pragma once
// The interface's root and the conversions between screen, UI and world.
//
// UI space. UI units are the local space of the UIRoot's object, with (0, 0) at
// the screen's centre, x right and y up. The height is always 960 units (the
// portrait design height); the width follows the aspect (540 on a 9:16 screen).
// A widget's box is `width` x `height` units around its object's position, placed
// by `pivot`; its object's transform (parents, scale, rotation about z) applies.
// A widget need not sit below the UIRoot: its world position is read through the
// first root either way.
#include "platform/object.h"
#include "platform/toolkit/draw_list.h"

namespace plk {
class Camera;
class Engine;
}

namespace plk::ui {

inline constexpr float kDesignWidth = 540.0f;
inline constexpr float kDesignHeight = 960.0f;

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

}  // namespace plk::ui
