#pragma once
// The desktop window: SDL2 opens it, its events (keyboard, mouse, touch, game
// controllers) become the engine's input, and every frame is drawn into it and
// presented.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/draw/display.h"

namespace plk {

// Where and how big the window was, in window points, and whether it was
// fullscreen: kept between runs.
struct WindowPlacement {
    int x = 0, y = 0;
    int width = 0, height = 0;  // 0: none known
    bool positioned = false;    // x and y are known
    bool fullscreen = false;
};

enum class RendererChoice { Auto, Gpu, Software };

struct WindowOptions {
    // The size of DisplayConfig was asked for (or remembered): it is taken, shrunk
    // only to fit the desktop. Otherwise the first window takes about nine tenths
    // of the desktop's usable height at 9:16.
    bool sizeAsked = true;
    std::optional<WindowPlacement> remembered;  // position (and fullscreen) to restore
    RendererChoice renderer = RendererChoice::Auto;
    bool verbose = false;  // say which renderer draws and why
};

class WindowDisplay : public Display {
public:
    // Null, with the reason in `error`, when there is no display to open a window on.
    static std::unique_ptr<WindowDisplay> open(const DisplayConfig& config, std::string* error = nullptr);
    static std::unique_ptr<WindowDisplay> open(const DisplayConfig& config, const WindowOptions& options,
                                               std::string* error = nullptr);
    ~WindowDisplay() override;

    bool headless() const override { return false; }
    float dpiScale() const override;
    // Pointer, touch, keys, game controllers, shake, resize and focus. Closing the
    // window asks the application to quit. F11 and Alt+Enter switch fullscreen,
    // F12 writes a picture of the screen to the pictures folder.
    void pumpEvents(Engine& engine) override;
    void toggleFullscreen() override;
    bool fullscreen() const;
    void setIcon(const Picture& icon) override;
    void draw(Engine& engine) override;
    // The window's back buffer is gone once presented: the frame is drawn again.
    Picture capture() override;
    double minFrameSeconds() const override;
    // The window's id in SDL's events (tests push events at it).
    std::uint32_t windowId() const;
    // Where the window is as a window (its size before fullscreen), to remember.
    WindowPlacement placement() const;
    // The SDL renderer that draws ("software", "opengl", ...) and why it was chosen.
    std::string rendererName() const;
    std::string rendererReason() const;
    // The screenshot key: a picture into `folder` (the pictures folder when
    // empty), named after the time; its path, or "" with one message.
    std::string saveScreenshot(const std::string& folder = "");

    struct Impl;

protected:
    Renderer& renderer() override;

private:
    WindowDisplay(const DisplayConfig& config, std::unique_ptr<Impl> impl);
    void updateSize(Engine* engine);
    void notePlacement();
    void followEngine(Engine& engine);  // the engine's fullscreen wish and pointer
    void settlePlacement();             // the window's place while a kept one is asked for
    struct Events;                      // one frame's events, read into the input
    std::unique_ptr<Impl> impl_;
};

}  // namespace plk
