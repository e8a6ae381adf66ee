/*
 * Converts points between world, viewport and pixels, and builds the ray through a screen point.
 * The pixel calls go through the viewport ones, which scale by halfExtent() and apply the object's
 * rotation and position. The last ray is kept and returned again while its inputs are unchanged.
 */
#include "platform/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/app.h"
#include "platform/scene_ledger.h"

namespace plk {

// A camera not yet on an object has no screen; one pixel keeps the maths finite.
int Camera::pixelWidth() const { return owner() ? std::max(1, screen().width()) : 1; }
int Camera::pixelHeight() const { return owner() ? std::max(1, screen().height()) : 1; }

Vec2 Camera::halfExtent() const {
    float h;
    if (orthographic) {
        h = orthographicSize > 0.0f && std::isfinite(orthographicSize) ? orthographicSize : 5.0f;
    } else {
        const float fov = fieldOfView > 0.0f && fieldOfView < 180.0f ? fieldOfView : 60.0f;
        // A 60 degree view gives tan(30 degrees), a half height of about 0.577 at distance 1.
        h = std::tan(glm::radians(fov) * 0.5f);
    }
    return {h * aspect(), h};
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
    const Vec2 half = halfExtent();
    const Vec2 ndc(2.0f * v.x - 1.0f, 2.0f * v.y - 1.0f);
    // Viewport 0.5 is the centre, ndc 0. In perspective the offset grows with depth, so a z of 0
    // gives the camera's own position whatever x and y are.
    const Vec3 local = orthographic ? Vec3(ndc * half, v.z) : Vec3(ndc * half * v.z, v.z);
    return gameObject().position() + gameObject().rotation() * local;
}

Vec3 Camera::worldToViewportPoint(Vec3 w) const {
    const Vec2 half = halfExtent();
    const Vec3 local = glm::inverse(gameObject().rotation()) * (w - gameObject().position());
    Vec2 ndc;
    if (orthographic) {
        ndc = Vec2(local) / half;
    } else {
        // A point on the camera's own plane has no place on screen; keep it finite.
        const float z = std::abs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
        ndc = Vec2(local) / (half * z);
    }
    return {0.5f * (ndc.x + 1.0f), 0.5f * (ndc.y + 1.0f), local.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 s) const {
    return viewportToWorldPoint({s.x / float(pixelWidth()), s.y / float(pixelHeight()), s.z});
}

Vec3 Camera::worldToScreenPoint(Vec3 w) const {
    const Vec3 v = worldToViewportPoint(w);
    return {v.x * float(pixelWidth()), v.y * float(pixelHeight()), v.z};
}

Ray Camera::screenPointToRay(Vec2 s) const {
    RayMemo& m = rayMemo_;
    // Epoch 0 stands for a camera on no object; the test below never reuses a ray stored under it.
    const std::uint64_t epoch = owner() ? ledgerOf(engine()).transformEpoch() : 0;
    const int w = pixelWidth(), h = pixelHeight();
    if (m.valid && m.screen == s && m.epoch == epoch && epoch != 0 && m.width == w && m.height == h &&
        m.orthographic == orthographic && m.fieldOfView == fieldOfView &&
        m.orthographicSize == orthographicSize && m.nearClip == nearClip)
        return m.ray;
    m = {true, s, epoch, w, h, orthographic, fieldOfView, orthographicSize, nearClip, computeRay(s)};
    return m.ray;
}

Ray Camera::computeRay(Vec2 s) const {
    // The near distance must stay above 0: a perspective direction is the origin minus the
    // camera's position, and a zero difference cannot be normalized.
    const float near = nearClip > 0.0f && std::isfinite(nearClip) ? nearClip : 0.3f;
    Ray r;
    r.origin = screenToWorldPoint({s, near});
    if (orthographic) r.direction = gameObject().rotation() * Vec3(0.0f, 0.0f, 1.0f);
    else r.direction = glm::normalize(r.origin - gameObject().position());
    return r;
}

}  // namespace plk
