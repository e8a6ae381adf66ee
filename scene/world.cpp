#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "scene/scene_pieces.h"

namespace plk {

void buildWorld(SceneBuilder& b) {
    auto* cameraObject = b.object("Main Camera", nullptr, {0.0f, 0.0f, -11.0f});
    auto* camera = cameraObject->addComponent<Camera>();
    camera->fieldOfView = 60.0f;

    // A large flat target for the rays that find the screen's edges.
    b.object("mouse collider", nullptr)->addComponent<BoxCollider3D>()->size = Vec3(200.0f, 200.0f, 0.002f);

    // Walls: each collider's inner face is at its object's position, so the
    // walls stand 0.1 inside the screen edges once fitted.
    auto wall = [&](const char* name, Vec3 pos, Vec2 size, Vec2 offset) {
        auto* w = b.object(name, nullptr, pos);
        auto* box = w->addComponent<BoxCollider2D>();
        box->setSize(size);
        box->setOffset(offset);
        box->setFriction(0.4f);
        return w;
    };
    wall("gem container left", {-3.6f, 0.0f, 0.0f}, {2.0f, 60.0f}, {-1.0f, 20.0f});
    wall("gem container right", {3.6f, 0.0f, 0.0f}, {2.0f, 60.0f}, {1.0f, 20.0f});
    // The floor's top is 0.3 above its position, on the screen's bottom edge.
    wall("gem container bottom", {0.0f, -6.6f, 0.0f}, {40.0f, 2.0f}, {0.0f, -0.7f});
}

}  // namespace plk
