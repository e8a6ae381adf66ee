/*
 * Ties a display to an engine: the engine's screen takes the display's size and DPI scale, its
 * Draw phase calls draw(), and its labels measure with the renderer's font. pumpEvents repeats
 * this setup, except for the Draw system, when handed a different engine.
 */
#include "platform/draw/display.h"

#include "platform/engine.h"
#include "platform/toolkit/text_measure.h"

namespace plk {

Display::~Display() = default;

void Display::attach(Engine& engine) {
    engine_ = &engine;
    syncScreen(engine);
    // The system holds this display and the engine by reference, so both must outlive its last
    // run.
    engine.addSystem(FramePhase::Draw, [this, &engine] { draw(engine); });
    installTextMeasurer(engine);
}

// The engine's labels measure with the font this display draws with.
void Display::installTextMeasurer(Engine& engine) {
    if (config_.installTextMeasurer) ui::setTextMeasurer(engine, renderer().textMeasurer());
}

void Display::pumpEvents(Engine& engine) {
    if (engine_ != &engine) {
        engine_ = &engine;
        syncScreen(engine);
        installTextMeasurer(engine);
    }
}

void Display::syncScreen(Engine& engine) {
    engine.screen().resize(width(), height());
    engine.screen().setDpiScale(dpiScale());
}

bool Display::screenshot(const std::string& path) {
    Picture pic = capture();
    return !pic.rgba.empty() && savePng(pic, path);
}

}  // namespace plk
