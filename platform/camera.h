#pragma once
// The camera component and the rays it makes through screen points.
#include <cstdint>

#include "platform/object.h"

namespace plk {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Vec3 at(float d) const { return origin + direction * d; }
};

// A camera component. It looks along its local +z; x is right and y is up on screen.
// Its own scale plays no part.
class Camera : public Component {
    PLK_COMPONENT(Camera)
public:
    bool isMain = true;
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height in world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    int pixelWidth() const;   // the size of its engine's screen
    int pixelHeight() const;
    float aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

    // Screen points are pixels from the bottom-left corner. The ray starts on the
    // near plane.
    Ray screenPointToRay(Vec2 screen) const;
    // x, y in pixels; z the distance in front of the camera along its view axis.
    Vec3 worldToScreenPoint(Vec3 world) const;
    // x, y in pixels, z the distance in front of the camera.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    // Viewport (0, 0) is the bottom-left corner and (1, 1) the top-right.
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Vec3 worldToViewportPoint(Vec3 world) const;

private:
    // Half the view's width and height at distance 1 (perspective) or in world
    // units (orthographic); settings out of range fall back to the defaults.
    Vec2 halfExtent() const;
    Ray computeRay(Vec2 screen) const;

    // Every gem asks for the same pointer ray each step: the last answer, and what it
    // was made from.
    struct RayMemo {
        bool valid = false;
        Vec2 screen{0.0f};
        std::uint64_t epoch = 0;
        int width = 0, height = 0;
        bool orthographic = false;
        float fieldOfView = 0.0f, orthographicSize = 0.0f, nearClip = 0.0f;
        Ray ray;
    };
    mutable RayMemo rayMemo_;
};

}  // namespace plk
