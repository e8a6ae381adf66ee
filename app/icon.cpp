/*
 * Draws one red gem offscreen in a throwaway engine and returns the pixels as a square picture.
 * The display is declared after the engine it draws, so it is destroyed first.
 */
#include "app/icon.h"

#include "platform/engine.h"
#include "platform/headless/offscreen_display.h"
#include "platform/mesh.h"
#include "platform/camera.h"
#include "scene/gem_meshes.h"

namespace plk {

Picture renderGemIcon(int size) {
    Engine engine;
    engine.screen().resize(size, size);
    GameObject* cam = engine.createObject("icon camera");
    cam->setPosition(Vec3(0.0f, 0.0f, -5.0f));
    auto* c = cam->addComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = 0.5f;
    GameObject* gem = engine.createObject("icon gem");
    gem->addComponent<MeshFilter>()->sharedMesh = sharedGemMesh(engine, "red");
    gem->addComponent<MeshRenderer>()->setMaterials(gemMaterials("red"));

    DisplayConfig dc;
    dc.width = dc.height = size;
    dc.installTextMeasurer = false;
    auto display = OffscreenDisplay::create(dc);
    // Without an offscreen display the caller gets an empty picture rather than an error.
    if (!display) return {};
    display->setBackground(Color(0.0f), Color(0.0f));  // transparent around the stone
    display->draw(engine);
    return display->capture();
}

}  // namespace plk
