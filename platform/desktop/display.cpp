/*
 * Ties a display to an engine: copies its size and scale to the engine's screen, draws in the Draw
 * phase and lends its renderer's text measurer to the toolkit.
 */
#include "platform/desktop/display.h"

#include "platform/engine.h"
#include "platform/toolkit/text_measure.h"

namespace plk {

Display::~Display() {
    if (measurerInstalled_) ui::setTextMeasurer(nullptr);
}

void Display::attach(Engine& engine) {
    engine_ = &engine;
    syncScreen(engine);
    // The callback keeps this display and the engine by address, so both must outlive its last
    // run.
    engine.addSystem(FramePhase::Draw, [this, &engine] { draw(engine); });
    installTextMeasurer();
}

void Display::installTextMeasurer() {
    if (!config_.installTextMeasurer || measurerInstalled_) return;
    ui::setTextMeasurer(renderer().textMeasurer());
    measurerInstalled_ = true;
}

void Display::pumpEvents(Engine& engine) {
    if (engine_ != &engine) {
        engine_ = &engine;
        syncScreen(engine);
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
