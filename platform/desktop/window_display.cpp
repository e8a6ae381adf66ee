#include "platform/desktop/window_display.h"

#include <SDL.h>

#include <algorithm>

#include "platform/desktop/renderer_sdl.h"
#include "platform/desktop/shake.h"
#include "platform/engine.h"

namespace plk {

struct WindowDisplay::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;  // goes before the SDL renderer it draws through
    bool sdlVideo = false;
    float dpi = 1.0f;
    double refresh = 60.0;
    bool minimized = false;
    MouseShake shake;
    SDL_FingerID finger = 0;
    bool fingerDown = false;

    ~Impl() {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Window points (y down) to game pixels (y up).
    Vec2 fromWindow(float x, float y) const { return Vec2(x * dpi, float(renderer->height()) - y * dpi); }
};

std::unique_ptr<WindowDisplay> WindowDisplay::open(const DisplayConfig& config, std::string* error) {
    auto impl = std::make_unique<Impl>();
    auto fail = [&](const std::string& why) -> std::unique_ptr<WindowDisplay> {
        if (error) *error = why + " (" + SDL_GetError() + ")";
        return nullptr;
    };
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot open a window: no display");
    impl->sdlVideo = true;
    // With no display SDL falls back to drivers that show nothing; a window there
    // would run unseen, so only take them when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy")) &&
        !(asked && !SDL_strcasecmp(asked, driver))) {
        SDL_SetError("only the %s video driver is there", driver);
        return fail("cannot open a window: no display");
    }
    int w = std::clamp(config.width, 1, 16384), h = std::clamp(config.height, 1, 16384);
    SDL_Rect usable;
    if (config.fitToDesktop && !config.fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
        usable.h > 0) {
        float k = std::min({1.0f, 0.95f * float(usable.w) / float(w), 0.95f * float(usable.h) / float(h)});
        w = std::max(1, int(float(w) * k));
        h = std::max(1, int(float(h) * k));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) return fail("cannot open a window");
    Uint32 rflags = config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    impl->sdl = SDL_CreateRenderer(impl->window, -1, rflags | SDL_RENDERER_ACCELERATED);
    if (!impl->sdl) impl->sdl = SDL_CreateRenderer(impl->window, -1, rflags);
    if (!impl->sdl) impl->sdl = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->sdl) return fail("cannot draw into the window");
    SDL_DisplayMode mode;
    int di = SDL_GetWindowDisplayIndex(impl->window);
    if (SDL_GetCurrentDisplayMode(di < 0 ? 0 : di, &mode) == 0 && mode.refresh_rate > 0) impl->refresh = mode.refresh_rate;
    impl->renderer = rendererOver(impl->sdl, w, h, config.assetsDir);
    auto display = std::unique_ptr<WindowDisplay>(new WindowDisplay(config, std::move(impl)));
    display->updateSize(nullptr);
    return display;
}

WindowDisplay::WindowDisplay(const DisplayConfig& config, std::unique_ptr<Impl> impl)
    : Display(config), impl_(std::move(impl)) {}

WindowDisplay::~WindowDisplay() = default;

Renderer& WindowDisplay::renderer() { return *impl_->renderer; }
float WindowDisplay::dpiScale() const { return impl_->dpi; }
double WindowDisplay::minFrameSeconds() const { return config_.vsync ? 1.0 / impl_->refresh : 0.0; }

void WindowDisplay::updateSize(Engine* engine) {
    Impl& d = *impl_;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(d.sdl, &w, &h);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(d.window, &ww, &wh);
    d.dpi = ww > 0 ? float(w) / float(ww) : 1.0f;
    resizeRenderer(*d.renderer, w, h);
    // The renderer's own viewport can lag behind a window that changed before
    // it had seen the event (a fullscreen start); set it to the whole output.
    SDL_RenderSetViewport(d.sdl, nullptr);
    if (engine) syncScreen(*engine);
}

void WindowDisplay::setIcon(const Picture& icon) {
    if (icon.width <= 0 || icon.rgba.size() != size_t(icon.width) * size_t(icon.height) * 4) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                                        icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(impl_->window, s);
    SDL_FreeSurface(s);
}

void WindowDisplay::toggleFullscreen() {
    bool full = SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowDisplay::pumpEvents(Engine& engine) {
    Impl& d = *impl_;
    Input& in = engine.input();
    if (engine_ != &engine) {
        engine_ = &engine;
        updateSize(&engine);
    }
    const int pointer = engine.screen().systemPointerVisible() ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != pointer) SDL_ShowCursor(pointer);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: engine.app().quit(); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED: updateSize(&engine); break;
                    case SDL_WINDOWEVENT_MINIMIZED: d.minimized = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED: d.minimized = false; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // Nothing stays held while the window is away.
                        in.feedButton(false);
                        for (int k = 0; k < int(Key::Count); ++k) in.feedKey(Key(k), false);
                        d.fingerDown = false;
                        d.shake.reset();
                        break;
                    default: break;
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touch speaks for itself
                in.feedPointer(d.fromWindow(float(e.motion.x), float(e.motion.y)));
                if (e.motion.state & SDL_BUTTON_RMASK) {
                    Vec2 delta(float(e.motion.xrel) * d.dpi, -float(e.motion.yrel) * d.dpi);
                    if (auto r = d.shake.motion(delta, e.motion.timestamp / 1000.0)) in.feedAcceleration(*r);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button == SDL_BUTTON_LEFT) {
                    in.feedPointer(d.fromWindow(float(e.button.x), float(e.button.y)));
                    in.feedButton(e.type == SDL_MOUSEBUTTONDOWN);
                } else if (e.button.button == SDL_BUTTON_RIGHT) {
                    d.shake.reset();
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The first finger down is the pointer until it lifts.
                if (e.type == SDL_FINGERDOWN && !d.fingerDown) {
                    d.fingerDown = true;
                    d.finger = e.tfinger.fingerId;
                } else if (!d.fingerDown || e.tfinger.fingerId != d.finger) {
                    break;
                }
                in.feedPointer(Vec2(e.tfinger.x * float(width()), (1.0f - e.tfinger.y) * float(height())));
                if (e.type == SDL_FINGERDOWN) in.feedButton(true);
                if (e.type == SDL_FINGERUP) {
                    in.feedButton(false);
                    d.fingerDown = false;
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = e.type == SDL_KEYDOWN;
                if (down && e.key.repeat) break;
                SDL_Keycode k = e.key.keysym.sym;
                switch (k) {
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK: in.feedKey(Key::Back, down); break;
                    case SDLK_1: case SDLK_KP_1: in.feedKey(Key::Digit1, down); break;
                    case SDLK_2: case SDLK_KP_2: in.feedKey(Key::Digit2, down); break;
                    case SDLK_3: case SDLK_KP_3: in.feedKey(Key::Digit3, down); break;
                    case SDLK_4: case SDLK_KP_4: in.feedKey(Key::Digit4, down); break;
                    case SDLK_s: if (down) in.feedAcceleration(MouseShake::keyReading()); break;
                    case SDLK_F11: if (down) toggleFullscreen(); break;
                    default: break;
                }
                break;
            }
            default: break;
        }
    }
}

void WindowDisplay::draw(Engine& engine) {
    Impl& d = *impl_;
    engine_ = &engine;
    if (d.minimized || !config_.draw) {
        if (d.minimized) SDL_Delay(10);  // nothing to show; do not spin
        return;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(d.sdl, &w, &h);
    if (w != width() || h != height()) updateSize(&engine);
    d.renderer->render(engine);
    SDL_RenderPresent(d.sdl);
}

Picture WindowDisplay::capture() {
    if (engine_) impl_->renderer->render(*engine_);
    return impl_->renderer->readPixels();
}

}  // namespace plk
