/*
 * Renders on demand: draw() and render() leave the engine's address in engine_, and capture()
 * renders that engine again before reading pixels, so the engine must still exist then.
 */
#include "platform/headless/offscreen_display.h"

#include "platform/engine.h"

namespace plk {

std::unique_ptr<OffscreenDisplay> OffscreenDisplay::create(const DisplayConfig& config, std::string* error) {
    auto renderer = Renderer::offscreen(config.width, config.height, config.assetsDir, error);
    if (!renderer) return nullptr;
    // The constructor is private, out of reach of std::make_unique, hence the plain new.
    return std::unique_ptr<OffscreenDisplay>(new OffscreenDisplay(config, std::move(renderer)));
}

OffscreenDisplay::OffscreenDisplay(const DisplayConfig& config, std::unique_ptr<Renderer> renderer)
    : Display(config), renderer_(std::move(renderer)) {}

void OffscreenDisplay::draw(Engine& engine) { engine_ = &engine; }

void OffscreenDisplay::render(Engine& engine) {
    engine_ = &engine;
    renderer_->render(engine);
}

Picture OffscreenDisplay::capture() {
    // Before the first draw() or render() no engine is known, and the pixels are read without
    // drawing.
    if (engine_) renderer_->render(*engine_);
    return renderer_->readPixels();
}

}  // namespace plk
