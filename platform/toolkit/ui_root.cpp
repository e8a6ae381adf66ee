/*
 * Converts points between screen pixels, interface units and the world, and sets up a camera sized
 * to frame the interface. The conversions get a Space from spaceOf and let it do the arithmetic,
 * so no scale or offset is stored here. The free functions do the same for the primary root, and
 * still answer when there is none by passing null to spaceOf.
 */
#include "platform/toolkit/ui_root.h"

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/internal.h"
#include "platform/toolkit/toolkit.h"

namespace plk::ui {

using namespace detail;

void UIRoot::onCreate() { installToolkit(engine()); }

// Null when no root is active. With several, the first one visited wins, so the choice follows the
// engine's list order.
UIRoot* UIRoot::primary(Engine& engine) {
    // The engine keeps its roots in a list of their own: this never walks the scene.
    UIRoot* first = nullptr;
    engine.forEachActive<UIRoot>([&](UIRoot& r) {
        if (!first) first = &r;
    });
    return first;
}

float UIRoot::pixelsPerUnit() const { return spaceOf(*this).ppu; }
// In interface units: 1280 pixels at 2 pixels per unit give a width of 640.
Vec2 UIRoot::size() const {
    Space s = spaceOf(*this);
    return s.screen / s.ppu;
}
// Centred on the origin: a 640 by 360 root spans x -320 to 320 and y -180 to 180.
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
    if (s.engine)
        if (Camera* cam = s.engine->mainCamera()) return cam->screenToWorldPoint(Vec3(s.uiToScreen(ui), distance));
    // Here `distance` has no effect.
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
    // With no root to place the point, the fallback takes interface coordinates as world ones, at
    // z 0.
    return uiPointToWorld(spaceOf(&e, nullptr), ui, distance, Vec3(ui, 0.0f));
}

Camera* createInterfaceCamera(GameObject& rootObject) {
    GameObject* o = rootObject.engine().createObject("interface camera", &rootObject);
    o->setLocalPosition(Vec3(0.0f, 0.0f, -500.0f));
    auto* cam = o->addComponent<Camera>();
    cam->isMain = false;
    cam->orthographic = true;
    const auto* root = rootObject.getComponent<UIRoot>();
    // Half the root's height in world units: 720 units at scale 0.01 give 3.6. It is computed
    // once, so a later change of size or scale needs a new value, and the UIRoot must already be
    // on the object or kDesignHeight is used.
    cam->orthographicSize = (root ? root->size().y : kDesignHeight) * 0.5f * rootObject.lossyScale().y;
    cam->nearClip = 0.1f;
    cam->farClip = 1000.0f;
    return cam;
}

}  // namespace plk::ui
