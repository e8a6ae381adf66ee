#pragma once
// The display of a headless run: frames go unseen, so none is drawn until a
// picture is asked for; then the engine's current frame is drawn offscreen.
#include <memory>
#include <string>

#include "platform/draw/display.h"

namespace plk {

class OffscreenDisplay : public Display {
public:
    using Config = DisplayConfig;  // the window's fields are not used
    // Null, with the reason in `error`, when no offscreen picture can be made.
    static std::unique_ptr<OffscreenDisplay> create(const DisplayConfig& config, std::string* error = nullptr);

    bool headless() const override { return true; }
    // Only notes the engine: drawing waits for a picture.
    void draw(Engine& engine) override;
    // Draws the frame `engine` is at now.
    void render(Engine& engine);
    Picture capture() override;

protected:
    Renderer& renderer() override { return *renderer_; }

private:
    OffscreenDisplay(const DisplayConfig& config, std::unique_ptr<Renderer> renderer);
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace plk
