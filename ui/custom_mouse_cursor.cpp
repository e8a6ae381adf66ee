#include "ui/custom_mouse_cursor.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/texture.h"
#include "state/global_objects.h"

namespace plk {

void CustomMouseCursor::onStart() {
    globals = findOrCreateGlobalObjects(engine());
    global_game_object = globals ? globals->owner() : nullptr;
}

void CustomMouseCursor::onFrame() {
    if (!globals || !globals->demonstration_mode) return;
    // Again every frame: nothing shows it again when the mode ends.
    screen().setSystemPointerVisible(false);
    if (!cursor || !cursor_parent || !interface_camera) return;
    // The interface is taller than its design on a screen narrow enough to shrink it.
    if (auto* root = ui::UIRoot::primary(engine()))
        interface_camera->orthographicSize = root->size().y * 0.5f * root->owner()->lossyScale().y;
    // At the depth of the cursor's parent, so the cursor stays in its plane.
    const GameObject& cam = interface_camera->gameObject();
    const float depth = glm::dot(cursor_parent->position() - cam.position(), cam.rotation() * Vec3(0.0f, 0.0f, 1.0f));
    cursor->gameObject().setLocalPosition(
        GetScreenToGuiSpace(Vec3(input().pointerPosition(), depth), *cursor_parent, *interface_camera));
}

Vec3 CustomMouseCursor::GetScreenToGuiSpace(Vec3 pos, const GameObject& localSpace, const Camera& camera) {
    const float vx = std::clamp(pos.x / float(camera.pixelWidth()), 0.0f, 1.0f);
    const float vy = std::clamp(pos.y / float(camera.pixelHeight()), 0.0f, 1.0f);
    const Vec3 world = camera.viewportToWorldPoint(Vec3(vx, vy, pos.z));
    return localSpace.inverseTransformPoint(world);
}

}  // namespace plk
