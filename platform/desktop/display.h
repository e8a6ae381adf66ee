#pragma once
// The desktop display: an SDL2 window (or an offscreen surface drawn by SDL's
// software renderer), the drawing of the scene's meshes and the toolkit's draw
// list, PNG pictures, and the translation of window events into the engine's input.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/toolkit/draw_list.h"

namespace plk {

class Engine;


// A picture of a frame: straight RGBA, rows from the top down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // The colour at (x, y) pixels from the top-left, as 0xRRGGBBAA.
    std::uint32_t at(int x, int y) const;
};

bool savePng(const Picture& picture, const std::string& path);
std::optional<Picture> loadPng(const std::string& path);

// What the last frame drew.
struct DrawStats {
    size_t triangles = 0;       // mesh triangles after culling
    size_t overlayItems = 0;    // toolkit draw items
    std::uint64_t textRenders = 0;  // text textures rendered since the start
    size_t textCached = 0;
};

struct DisplayConfig {
    int width = 540;        // pixels; in a window, the size asked for (the screen follows the window)
    int height = 960;
    bool headless = false;  // offscreen surface and software renderer, no window
    bool fullscreen = false;
    bool fitToDesktop = true;  // shrink a window that would not fit the desktop, keeping its shape
    bool vsync = true;
    std::string title = "Plinkora";
    std::string assetsDir;   // where images by resource path are looked up
    bool installTextMeasurer = true;  // make the toolkit measure with the drawing font
};

class Display {
public:
    // Null, with the reason in `error`, when SDL cannot give a window or surface.
    static std::unique_ptr<Display> create(const DisplayConfig& config, std::string* error = nullptr);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool headless() const;
    int width() const;   // drawing size in pixels
    int height() const;
    float dpiScale() const;  // pixels per window point

    // Feeds the window's events (pointer, touch, keys, shake, resize, focus) to the
    // engine's input and screen. Closing the window asks the application to quit.
    void pumpEvents(Engine& engine);
    void toggleFullscreen();
    // The window's icon (ignored offscreen).
    void setIcon(const Picture& icon);

    // What is drawn over the meshes each frame. By default the toolkit's draw list,
    // once the toolkit is installed in the engine; null: nothing.
    void setOverlay(std::function<ui::DrawList(Engine&)> source);
    // The background gradient behind everything, top and bottom colour.
    void setBackground(Color top, Color bottom);

    // Draws one frame of the engine's scene and presents it.
    void draw(Engine& engine);
    // The last drawn frame (a window draws it again, its back buffer being gone).
    Picture capture();
    // Writes the last drawn frame as a PNG. False, with one message, when it cannot.
    bool screenshot(const std::string& path);
    DrawStats stats() const;

    // The display that screenshots go to: the newest that exists.
    static Display* current();

    // Time in seconds that a presented frame should at least take (vsync that the
    // driver does not honour is made up by waiting).
    double minFrameSeconds() const;

    struct Impl;

private:
    explicit Display(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A picture of the current frame of the current display; false when there is none.
bool takeScreenshot(const std::string& path);

}  // namespace plk
