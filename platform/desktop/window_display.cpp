#include "platform/desktop/window_display.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/renderer_sdl.h"
#include "platform/desktop/shake.h"
#include "platform/engine.h"

namespace plk {
namespace {

// The smallest window every screen is laid out for, in window points.
constexpr int kMinWidth = 320, kMinHeight = 480;
// SDL's queue holds at most this many.
constexpr int kMaxEventsPerFrame = 65536;

// Without a runtime folder Wayland cannot be reached, and its library says so
// on stderr before SDL moves on to the next driver: leave it out then.
void skipUnreachableWayland() {
    if (SDL_getenv("SDL_VIDEODRIVER")) return;
    const char* socket = SDL_getenv("WAYLAND_DISPLAY");
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    if ((socket && socket[0] == '/') || (runtime && *runtime)) return;
    std::string others;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || !SDL_strcmp(name, "wayland")) continue;
        others += (others.empty() ? "" : ",") + std::string(name);
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

// The software renderer into the window's own pixels, unless SDL_RENDER_DRIVER
// names another. With no graphics card (Xvfb, a remote desktop) this costs a
// fraction of a GL renderer on a software rasteriser, and on a real card the
// picture's few changed pixels are little work either way.
SDL_Renderer* createRenderer(SDL_Window* window, bool vsync, bool& software) {
    software = false;
    Uint32 rflags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* r = nullptr;
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        for (int i = 0; !r && i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && !SDL_strcmp(info.name, "software"))
                r = SDL_CreateRenderer(window, i, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!r) r = SDL_CreateRenderer(window, -1, rflags | SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(window, -1, rflags);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_RendererInfo info;
    if (r && SDL_GetRendererInfo(r, &info) == 0) software = !SDL_strcmp(info.name, "software");
    return r;
}

}  // namespace

struct WindowDisplay::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;  // goes before the SDL renderer it draws through
    bool sdlVideo = false;
    float dpi = 1.0f;
    double refresh = 60.0;
    bool minimized = false;
    // SDL's software renderer draws into the window's own pixels, which stay as
    // they are between frames: only what changed is drawn and shown.
    bool keepsPixels = false;
    bool showWhole = true;  // the window lost what it showed (exposed, resized)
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
    // The window's own pixels, not a texture of a GL renderer, under the software renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    skipUnreachableWayland();
    const bool initialised = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    if (!initialised) return fail("cannot open a window: no display");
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
        const int askedW = w, askedH = h;
        w = std::max(kMinWidth, int(float(w) * k));
        h = std::max(kMinHeight, int(float(h) * k));
        if (config.sayWhenFitted && (w != askedW || h != askedH))
            std::fprintf(stderr, "plinkora: a %dx%d window does not fit the screen (%dx%d); it opens at %dx%d.\n",
                         askedW, askedH, usable.w, usable.h, w, h);
    }
    if (w < kMinWidth || h < kMinHeight) {
        std::fprintf(stderr, "plinkora: windows are at least %dx%d; it opens at %dx%d.\n", kMinWidth, kMinHeight,
                     std::max(w, kMinWidth), std::max(h, kMinHeight));
        w = std::max(w, kMinWidth);
        h = std::max(h, kMinHeight);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) return fail("cannot open a window");
    SDL_SetWindowMinimumSize(impl->window, kMinWidth, kMinHeight);
    impl->sdl = createRenderer(impl->window, config.vsync, impl->keepsPixels);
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
std::uint32_t WindowDisplay::windowId() const { return SDL_GetWindowID(impl_->window); }
// A minimised window draws nothing, and still does not spin.
double WindowDisplay::minFrameSeconds() const {
    return config_.vsync ? 1.0 / impl_->refresh : impl_->minimized ? 0.01 : 0.0;
}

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
    d.showWhole = true;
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
    if (int want = engine.screen().takeFullscreenRequest(); want >= 0) {
        const bool full = SDL_GetWindowFlags(d.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (bool(want) != full) toggleFullscreen();
    }
    engine.screen().setFullscreen(SDL_GetWindowFlags(d.window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    const int pointer = engine.screen().systemPointerVisible() ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != pointer) SDL_ShowCursor(pointer);
    // A window dragged to another size sends a stream of size events: the
    // drawing follows the last one, once.
    bool resized = false;
    auto settle = [&] {
        if (resized) updateSize(&engine);
        resized = false;
    };
    // What has come in by now, and no more: a flood of events cannot hold the
    // frame up, the rest wait for the next one.
    SDL_PumpEvents();
    SDL_Event batch[256];
    int n = 0;
    for (int budget = kMaxEventsPerFrame;
         budget > 0 && (n = SDL_PeepEvents(batch, std::min(256, budget), SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0;
         budget -= n)
        for (int i = 0; i < n; ++i) {
            const SDL_Event& e = batch[i];
            switch (e.type) {
                case SDL_QUIT: engine.app().quit(); break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                        case SDL_WINDOWEVENT_RESIZED:
                        case SDL_WINDOWEVENT_DISPLAY_CHANGED: resized = true; break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                            d.minimized = true;
                            in.feedFocusLost();
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_SHOWN:
                        case SDL_WINDOWEVENT_EXPOSED:
                            d.minimized = false;
                            d.showWhole = true;
                            break;
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            // Nothing stays held while the window is away.
                            in.releaseAll();
                            in.feedFocusLost();
                            d.fingerDown = false;
                            d.shake.reset();
                            break;
                        default: break;
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touch speaks for itself
                    settle();  // the pointer is placed on the picture as it is now
                    in.feedPointer(d.fromWindow(float(e.motion.x), float(e.motion.y)));
                    if (e.motion.state & SDL_BUTTON_RMASK) {
                        Vec2 delta(float(e.motion.xrel) * d.dpi, -float(e.motion.yrel) * d.dpi);
                        if (auto r = d.shake.motion(delta, e.motion.timestamp / 1000.0)) in.feedAcceleration(*r);
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;
                    settle();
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
                    settle();
                    in.feedPointer(Vec2(e.tfinger.x * float(width()), (1.0f - e.tfinger.y) * float(height())));
                    if (e.type == SDL_FINGERDOWN) in.feedButton(true);
                    if (e.type == SDL_FINGERUP) {
                        in.feedButton(false);
                        d.fingerDown = false;
                    }
                    break;
                }
                case SDL_MOUSEWHEEL:
                    if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                    in.feedWheel(float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    bool down = e.type == SDL_KEYDOWN;
                    if (down && e.key.repeat) break;
                    SDL_Keycode k = e.key.keysym.sym;
                    bool read = true;
                    switch (k) {
                        case SDLK_ESCAPE:
                        case SDLK_AC_BACK: in.feedKey(Key::Back, down); break;
                        case SDLK_1: case SDLK_KP_1: in.feedKey(Key::Digit1, down); break;
                        case SDLK_2: case SDLK_KP_2: in.feedKey(Key::Digit2, down); break;
                        case SDLK_3: case SDLK_KP_3: in.feedKey(Key::Digit3, down); break;
                        case SDLK_4: case SDLK_KP_4: in.feedKey(Key::Digit4, down); break;
                        case SDLK_LEFT: in.feedKey(Key::Left, down); break;
                        case SDLK_RIGHT: in.feedKey(Key::Right, down); break;
                        case SDLK_UP: in.feedKey(Key::Up, down); break;
                        case SDLK_DOWN: in.feedKey(Key::Down, down); break;
                        case SDLK_TAB: in.feedKey(Key::Tab, down); break;
                        case SDLK_LSHIFT: case SDLK_RSHIFT: in.feedKey(Key::Shift, down); break;
                        case SDLK_RETURN: case SDLK_KP_ENTER: in.feedKey(Key::Confirm, down); break;
                        case SDLK_SPACE: in.feedKey(Key::Press, down); break;
                        case SDLK_p: case SDLK_PAUSE: in.feedKey(Key::Pause, down); break;
                        case SDLK_s:
                            in.feedKey(Key::Stir, down);
                            if (down) in.feedAcceleration(MouseShake::keyReading());
                            break;
                        case SDLK_F11: if (down) toggleFullscreen(); read = false; break;
                        default: read = false; break;
                    }
                    // Every key counts as the player's input, also those the game does not read.
                    if (down && !read) in.feedOtherKey();
                    break;
                }
                default: break;
            }
        }
    settle();
}

void WindowDisplay::draw(Engine& engine) {
    Impl& d = *impl_;
    engine_ = &engine;
    if (!d.minimized && config_.draw) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(d.sdl, &w, &h);
        if (w != width() || h != height()) updateSize(&engine);
        if (d.showWhole) d.renderer->forgetLastFrame();
        // A frame like the last one is neither drawn nor shown again.
        PixelRect changed = d.renderer->renderChanges(engine, d.keepsPixels);
        if (!changed.empty()) {
            if (d.keepsPixels && !d.showWhole) {
                SDL_RenderFlush(d.sdl);
                SDL_Rect r{changed.x, changed.y, changed.w, changed.h};
                SDL_UpdateWindowSurfaceRects(d.window, &r, 1);
            } else {
                SDL_RenderPresent(d.sdl);
            }
            d.showWhole = false;
        }
    }
}

Picture WindowDisplay::capture() {
    if (engine_) impl_->renderer->render(*engine_);
    return impl_->renderer->readPixels();
}

}  // namespace plk
