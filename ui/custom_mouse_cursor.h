#pragma once
// The drawn pointer of demonstration mode: a texture widget that follows the
// pointer over the screen while the system's own pointer is hidden. Outside that
// mode it does nothing.
#include "platform/object.h"

namespace plk {

class Camera;
class GlobalObjects;
namespace ui {
class Texture;
}

class CustomMouseCursor : public Component {
    PLK_COMPONENT(CustomMouseCursor)
public:
    Ref<ui::Texture> cursor;
    Ref<Camera> interface_camera;
    ObjectRef cursor_parent;

    void onStart() override;
    void onFrame() override;

    // A screen point (pixels from the bottom-left, z the depth in front of the
    // camera) in the local space of `localSpace`, through the camera's view. The
    // point is clamped to the view first, so the result never leaves it.
    static Vec3 GetScreenToGuiSpace(Vec3 pos, const GameObject& localSpace, const Camera& camera);

private:
    ObjectRef global_game_object;
    Ref<GlobalObjects> globals;
};

}  // namespace plk
