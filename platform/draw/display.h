#pragma once
// What shows the engine's frames: a window on the desktop (window_display.h) or
// an offscreen picture (platform/headless/offscreen_display.h). The program
// chooses one and binds it to its engine; both draw with the same renderer.
#include <memory>
#include <string>

#include "platform/draw/picture.h"
#include "platform/draw/renderer.h"

namespace plk {

class Engine;

struct DisplayConfig {
    int width = 540;        // pixels; in a window, the size asked for (the screen follows the window)
    int height = 960;
    bool fullscreen = false;
    bool fitToDesktop = true;  // shrink a window that would not fit the desktop, keeping its shape
    bool sayWhenFitted = false; // and say so in one line (a size that was asked for)
    bool vsync = true;
    bool draw = true;          // false: a window runs and paces its frames but draws none (measurement)
    std::string title = "Plinkora";
    std::string assetsDir;   // where images by resource path are looked up
    bool installTextMeasurer = true;  // make the toolkit measure with the drawing font
};

class Display {
public:
    virtual ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    virtual bool headless() const = 0;
    int width() const { return renderer().width(); }  // drawing size in pixels
    int height() const { return renderer().height(); }
    virtual float dpiScale() const { return 1.0f; }  // pixels per window point

    // Binds the display to `engine`: its screen takes the display's size, its Draw
    // phase shows each frame, and the toolkit measures with the drawing font. The
    // display must outlive the engine's frames.
    void attach(Engine& engine);

    // Feeds the window's events to the engine's input and screen (nothing offscreen).
    virtual void pumpEvents(Engine& engine);
    virtual void toggleFullscreen() {}
    virtual void setIcon(const Picture&) {}

    void setOverlay(std::function<ui::DrawList(Engine&)> source) { renderer().setOverlay(std::move(source)); }
    void setBackground(Color top, Color bottom) { renderer().setBackground(top, bottom); }

    // The frame of the engine's scene is done: a window draws and presents it;
    // offscreen, it is drawn only once a picture of it is asked for.
    virtual void draw(Engine& engine) = 0;
    // A picture of the last frame.
    virtual Picture capture() = 0;
    // Writes the last frame as a PNG. False, with one message, when it cannot.
    bool screenshot(const std::string& path);
    DrawStats stats() const { return renderer().stats(); }

    // Time in seconds that a presented frame should at least take (vsync that the
    // driver does not honour is made up by waiting).
    virtual double minFrameSeconds() const { return 0.0; }

protected:
    explicit Display(DisplayConfig config) : config_(std::move(config)) {}
    virtual Renderer& renderer() = 0;
    const Renderer& renderer() const { return const_cast<Display*>(this)->renderer(); }
    // The engine's screen takes the drawing size.
    void syncScreen(Engine& engine);

    DisplayConfig config_;
    Engine* engine_ = nullptr;  // the engine drawn last, or bound

private:
    void installTextMeasurer(Engine& engine);
};

}  // namespace plk
