#pragma once
// The desktop window: SDL2 opens it, its events become the engine's input, and
// every frame is drawn into it and presented.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop/display.h"

namespace plk {

class WindowDisplay : public Display {
public:
    // Null, with the reason in `error`, when there is no display to open a window on.
    static std::unique_ptr<WindowDisplay> open(const DisplayConfig& config, std::string* error = nullptr);
    ~WindowDisplay() override;

    bool headless() const override { return false; }
    float dpiScale() const override;
    // Pointer, touch, keys, shake, resize and focus. Closing the window asks the
    // application to quit.
    void pumpEvents(Engine& engine) override;
    void toggleFullscreen() override;
    void setIcon(const Picture& icon) override;
    void draw(Engine& engine) override;
    // The window's back buffer is gone once presented: the frame is drawn again.
    Picture capture() override;
    double minFrameSeconds() const override;
    // The window's id in SDL's events (tests push events at it).
    std::uint32_t windowId() const;

    struct Impl;

protected:
    Renderer& renderer() override;

private:
    WindowDisplay(const DisplayConfig& config, std::unique_ptr<Impl> impl);
    void updateSize(Engine* engine);
    std::unique_ptr<Impl> impl_;
};

}  // namespace plk
