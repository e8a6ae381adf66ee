#pragma once
// Draws the engine's scene into a picture: the sky, the toolkit's backdrop, the
// meshes far to near and the toolkit's items over them. The drawing library
// stays behind this header, so offscreen drawing outside the desktop backend
// needs none of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/picture.h"
#include "platform/math.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/text_measure.h"

namespace plk {

class Engine;

// What the last frame drew.
struct DrawStats {
    size_t triangles = 0;       // mesh triangles after culling
    size_t overlayItems = 0;    // toolkit draw items
    std::uint64_t textRenders = 0;  // text textures rendered since the start
    size_t textCached = 0;
};

// A part of the picture, in pixels from its top-left corner.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const PixelRect&) const = default;
};

class Renderer {
public:
    // An offscreen picture of width x height pixels, drawn in software. Null, with
    // the reason in `error`, when it cannot be made. Images by resource path are
    // looked up under `assetsDir`.
    static std::unique_ptr<Renderer> offscreen(int width, int height, const std::string& assetsDir,
                                               std::string* error = nullptr);
    // The same picture drawn only through the drawing library, as into a window
    // (tests use it to check what a window shows).
    static std::unique_ptr<Renderer> offscreenLikeWindow(int width, int height, const std::string& assetsDir,
                                                         std::string* error = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    int width() const;
    int height() const;

    // What is drawn over the meshes each frame. By default the toolkit's draw list,
    // once the toolkit is installed in the engine; null: nothing.
    void setOverlay(std::function<ui::DrawList(Engine&)> source);
    // The background gradient behind everything, top and bottom colour.
    void setBackground(Color top, Color bottom);

    // Draws one frame of the engine's scene into the target.
    void render(Engine& engine);
    // Draws the frame only where it can differ from the last one this renderer
    // drew, which the target must still hold; with `keepsPixels` false, any
    // change draws the whole frame. Returns what was drawn: empty when nothing
    // changed, so the target need not be shown again.
    PixelRect renderChanges(Engine& engine, bool keepsPixels = true);
    // The separate parts the last renderChanges drew (what it returned is their
    // union): a window need show only these. Empty when it drew nothing.
    const std::vector<PixelRect>& changedParts() const;
    // The target lost what it showed: the next frame is drawn whole.
    void forgetLastFrame();
    // The target as it is now.
    Picture readPixels();
    DrawStats stats() const;
    // Measures text with the very font it is drawn with.
    std::shared_ptr<const ui::TextMeasurer> textMeasurer() const;

    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace plk
