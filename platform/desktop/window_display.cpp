#include "platform/desktop/window_display.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/desktop/pictures_folder.h"
#include "platform/desktop/render/sdl_renderer.h"
#include "platform/desktop/shake.h"
#include "platform/desktop/x11_probe.h"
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

// OpenGL that the processor draws: a real GPU would do the same work in a
// fraction of the time, these take many times the software renderer's.
bool glRunsOnTheCpu(const std::string& name) {
    std::string lower;
    for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* cpu : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer", "swrast", "lavapipe"})
        if (lower.find(cpu) != std::string::npos) return true;
    return false;
}

// The name of the OpenGL renderer behind the SDL renderer just made ("" when it
// is not OpenGL): its context is the current one.
std::string glRendererName(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

SDL_Renderer* createSoftware(SDL_Window* window) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && !SDL_strcmp(info.name, "software"))
            if (SDL_Renderer* r = SDL_CreateRenderer(window, i, SDL_RENDERER_SOFTWARE)) return r;
    }
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The GPU where a real one drives SDL's accelerated renderer (with vsync), else
// the software renderer into the window's own pixels: with no graphics card
// (Xvfb, a remote desktop) OpenGL on the processor costs many times what the
// software renderer does. SDL_RENDER_DRIVER, when set, names the driver.
SDL_Renderer* createRenderer(SDL_Window* window, RendererChoice choice, bool vsync, std::string& why) {
    const Uint32 rflags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER); named && *named) {
        why = std::string("SDL_RENDER_DRIVER names ") + named;
        if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, rflags)) return r;
        if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, 0)) return r;
    }
    if (choice == RendererChoice::Software) {
        why = "--renderer software asks for it";
        return createSoftware(window);
    }
    SDL_Renderer* gpu = SDL_CreateRenderer(window, -1, rflags);
    if (gpu) {
        SDL_RendererInfo info;
        const bool software = SDL_GetRendererInfo(gpu, &info) == 0 && !SDL_strcmp(info.name, "software");
        const std::string gl = glRendererName(gpu);
        if (choice == RendererChoice::Gpu) {
            why = "--renderer gpu asks for it" + (gl.empty() ? std::string() : " (OpenGL by " + gl + ")");
            return gpu;
        }
        if (!software && !glRunsOnTheCpu(gl)) {
            why = gl.empty() ? std::string("a GPU drives it") : "the GPU drives OpenGL (" + gl + ")";
            return gpu;
        }
        why = software ? std::string("no accelerated renderer is there")
                       : "OpenGL runs on the processor (" + gl + "), which the software renderer outpaces";
        SDL_DestroyRenderer(gpu);
    } else {
        why = std::string("no accelerated renderer works (") + SDL_GetError() + ")";
    }
    return createSoftware(window);
}

// A stick's axis in [-1, 1] with the slack around the middle taken out.
float stickAxis(Sint16 raw) {
    constexpr float kDeadZone = 0.2f;
    const float v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::abs(v) < kDeadZone) return 0.0f;
    return std::copysign((std::abs(v) - kDeadZone) / (1.0f - kDeadZone), v);
}

}  // namespace

struct WindowDisplay::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;  // goes before the SDL renderer it draws through
    std::unique_ptr<X11Probe> x11;
    bool sdlVideo = false;
    bool sdlControllers = false;
    float dpi = 1.0f;
    double refresh = 60.0;
    bool minimized = false;
    // SDL's software renderer draws into the window's own pixels, which stay as
    // they are between frames: only what changed is drawn and shown.
    bool keepsPixels = false;
    bool showWhole = true;  // the window lost what it showed (exposed, resized)
    std::vector<SDL_Rect> shownParts;  // kept, so a frame shown allocates nothing
    std::string rendererName, rendererReason;
    MouseShake shake;
    SDL_FingerID finger = 0;
    bool fingerDown = false;

    // Fullscreen without a window manager: the window covers its display itself.
    bool coversDisplay = false;
    Uint32 toggledAt = 0;  // SDL ticks of the last fullscreen switch
    WindowPlacement windowed;  // the window as a window, for the next run and for leaving fullscreen
    // The server's own size when SDL believes another (a fullscreen request that
    // no one answered); 0: SDL's is right.
    int realWidth = 0, realHeight = 0;
    std::uint64_t pumps = 0;
    // A place the window was asked to open at, until the window manager has put
    // it somewhere: many put the frame there, and the window would creep down by
    // its title bar from run to run.
    bool placing = false;
    SDL_Point wanted{0, 0};
    Uint32 openedAt = 0;

    // Game controllers, and who holds each direction key: the d-pad, the stick.
    std::vector<SDL_GameController*> pads;
    enum Direction { kLeft, kRight, kUp, kDown };
    std::array<bool, 4> dpad{}, stickHeld{};
    std::array<bool, 4> fed{};
    Vec2 stick{0.0f};

    ~Impl() {
        for (SDL_GameController* p : pads) SDL_GameControllerClose(p);
        if (sdlControllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        renderer.reset();
        x11.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (window) SDL_DestroyWindow(window);
        if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Window points (y down) to game pixels (y up).
    Vec2 fromWindow(float x, float y) const { return Vec2(x * dpi, float(renderer->height()) - y * dpi); }

    // The size to draw at: SDL's, unless the X server says the window has another.
    void measure(int& w, int& h) const {
        SDL_GetRendererOutputSize(sdl, &w, &h);
        if (realWidth > 0 && realHeight > 0) {
            w = std::min(w, int(std::lround(float(realWidth) * dpi)));
            h = std::min(h, int(std::lround(float(realHeight) * dpi)));
        }
    }
    // Asks the server what size the window has; true when that changed what is drawn.
    bool checkRealSize() {
        int rw = 0, rh = 0, ww = 0, wh = 0;
        if (!x11 || !x11->windowSize(rw, rh)) return false;
        SDL_GetWindowSize(window, &ww, &wh);
        const int oldW = realWidth, oldH = realHeight;
        if (rw != ww || rh != wh) realWidth = rw, realHeight = rh;
        else realWidth = realHeight = 0;
        return oldW != realWidth || oldH != realHeight;
    }

    void feedDirections(Input& in) {
        static constexpr Key kKeys[] = {Key::Left, Key::Right, Key::Up, Key::Down};
        for (int i = 0; i < 4; ++i) {
            const bool held = dpad[i] || stickHeld[i];
            if (held != fed[i]) in.feedKey(kKeys[i], held);
            fed[i] = held;
        }
    }
    // The stick gives the drawn cursor its speed, and arrow-like steps for menus.
    void feedStick(Input& in) {
        in.feedStick(stick);
        auto step = [&](int dir, float v) {
            if (v > 0.5f) stickHeld[dir] = true;
            else if (v < 0.3f) stickHeld[dir] = false;
        };
        step(kLeft, -stick.x);
        step(kRight, stick.x);
        step(kUp, stick.y);
        step(kDown, -stick.y);
        feedDirections(in);
    }
    void controllerButton(Input& in, Uint8 button, bool down) {
        switch (button) {
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: dpad[kLeft] = down; feedDirections(in); return;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: dpad[kRight] = down; feedDirections(in); return;
            case SDL_CONTROLLER_BUTTON_DPAD_UP: dpad[kUp] = down; feedDirections(in); return;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: dpad[kDown] = down; feedDirections(in); return;
            case SDL_CONTROLLER_BUTTON_A: in.feedKey(Key::Press, down); return;
            case SDL_CONTROLLER_BUTTON_B: in.feedKey(Key::Back, down); return;
            case SDL_CONTROLLER_BUTTON_START: in.feedKey(Key::Pause, down); return;
            case SDL_CONTROLLER_BUTTON_Y:
                in.feedKey(Key::Stir, down);
                if (down) in.feedAcceleration(MouseShake::keyReading());
                return;
            default:
                if (down) in.feedOtherKey();
                return;
        }
    }
    // A controller unplugged lets go of everything it held.
    void releaseController(Input& in) {
        dpad = {};
        stickHeld = {};
        stick = Vec2(0.0f);
        in.feedStick(stick);
        feedDirections(in);
        for (Key k : {Key::Press, Key::Back, Key::Pause, Key::Stir}) in.feedKey(k, false);
    }
};

namespace {

// The first window: nine tenths of the desktop's usable height at 9:16, and no
// wider than the desktop.
void sizeFromDesktop(const SDL_Rect& usable, int& w, int& h) {
    h = int(0.9f * float(usable.h));
    w = h * 9 / 16;
    if (w > int(0.95f * float(usable.w))) {
        w = int(0.95f * float(usable.w));
        h = w * 16 / 9;
    }
}

// A remembered place is taken only when the window's top edge would be on a
// display: a monitor unplugged since must not hide the window.
bool onSomeDisplay(const WindowPlacement& p, int w) {
    const int px = p.x + std::min(w, 100) / 2, py = p.y + 8;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0 && px >= b.x && px < b.x + b.w && py >= b.y && py < b.y + b.h)
            return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<WindowDisplay> WindowDisplay::open(const DisplayConfig& config, std::string* error) {
    return open(config, WindowOptions{}, error);
}

std::unique_ptr<WindowDisplay> WindowDisplay::open(const DisplayConfig& config, const WindowOptions& options,
                                                   std::string* error) {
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
    const bool desktopKnown = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (!options.sizeAsked && desktopKnown) sizeFromDesktop(usable, w, h);
    if (config.fitToDesktop && desktopKnown) {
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
    // Shown once its renderer is chosen (an OpenGL one tried on the way makes the
    // window anew), and fullscreen asked for once it is known who answers: a
    // window manager, or no one (then the window covers the display itself).
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (options.remembered && options.remembered->positioned && onSomeDisplay(*options.remembered, w))
        x = options.remembered->x, y = options.remembered->y;
    impl->window = SDL_CreateWindow(config.title.c_str(), x, y, w, h, flags);
    if (!impl->window) return fail("cannot open a window");
    impl->placing = x != SDL_WINDOWPOS_CENTERED;
    impl->wanted = {x, y};
    impl->openedAt = SDL_GetTicks();
    SDL_SetWindowMinimumSize(impl->window, kMinWidth, kMinHeight);
    impl->sdl = createRenderer(impl->window, options.renderer, config.vsync, impl->rendererReason);
    if (!impl->sdl) return fail("cannot draw into the window");
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(impl->sdl, &info) == 0) impl->rendererName = info.name;
    impl->keepsPixels = impl->rendererName == "software";
    if (options.verbose)
        std::fprintf(stderr, "plinkora: the window draws through SDL's %s renderer: %s.\n", impl->rendererName.c_str(),
                     impl->rendererReason.c_str());
    // After the renderer, which may have made the window anew for OpenGL.
    impl->x11 = std::make_unique<X11Probe>(impl->window);
    SDL_GetWindowPosition(impl->window, &impl->windowed.x, &impl->windowed.y);
    impl->windowed.width = w;
    impl->windowed.height = h;
    impl->windowed.positioned = true;
    // Controllers present now arrive as added devices with the first events.
    impl->sdlControllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    SDL_DisplayMode mode;
    int di = SDL_GetWindowDisplayIndex(impl->window);
    if (SDL_GetCurrentDisplayMode(di < 0 ? 0 : di, &mode) == 0 && mode.refresh_rate > 0) impl->refresh = mode.refresh_rate;
    impl->renderer = rendererOver(impl->sdl, w, h, config.assetsDir);
    auto display = std::unique_ptr<WindowDisplay>(new WindowDisplay(config, std::move(impl)));
    if (config.fullscreen) display->toggleFullscreen();
    SDL_ShowWindow(display->impl_->window);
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
    d.checkRealSize();
    d.measure(w, h);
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

bool WindowDisplay::fullscreen() const {
    return impl_->coversDisplay || (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowDisplay::toggleFullscreen() {
    Impl& d = *impl_;
    const bool want = !fullscreen();
    if (want) notePlacement();
    d.toggledAt = SDL_GetTicks();
    // With no window manager no one answers a fullscreen request, and SDL would
    // lay the game out for a size the window never gets.
    if (d.coversDisplay || (d.x11 && d.x11->available() && !d.x11->windowManagerRunning())) {
        if (want) {
            SDL_Rect b;
            const int di = std::max(0, SDL_GetWindowDisplayIndex(d.window));
            if (SDL_GetDisplayBounds(di, &b) != 0) return;
            SDL_SetWindowPosition(d.window, b.x, b.y);
            SDL_SetWindowSize(d.window, b.w, b.h);
        } else {
            SDL_SetWindowSize(d.window, d.windowed.width, d.windowed.height);
            SDL_SetWindowPosition(d.window, d.windowed.x, d.windowed.y);
        }
        d.coversDisplay = want;
        return;
    }
    SDL_SetWindowFullscreen(d.window, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// The window as a window: not while fullscreen, nor while a switch settles (the
// fullscreen geometry can still arrive after it).
void WindowDisplay::notePlacement() {
    Impl& d = *impl_;
    if (fullscreen() || SDL_GetTicks() - d.toggledAt < 700 || (SDL_GetWindowFlags(d.window) & SDL_WINDOW_MINIMIZED))
        return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(d.window, &x, &y);
    SDL_GetWindowSize(d.window, &w, &h);
    if (w <= 0 || h <= 0) return;
    d.windowed = {x, y, w, h, true, false};
}

WindowPlacement WindowDisplay::placement() const {
    const_cast<WindowDisplay*>(this)->notePlacement();
    WindowPlacement p = impl_->windowed;
    p.fullscreen = fullscreen();
    return p;
}

std::string WindowDisplay::rendererName() const { return impl_->rendererName; }
std::string WindowDisplay::rendererReason() const { return impl_->rendererReason; }

std::string WindowDisplay::saveScreenshot(const std::string& folder) {
    const std::string dir =
        folder.empty() ? picturesFolder([](const char* n) { return static_cast<const char*>(std::getenv(n)); }) : folder;
    if (dir.empty()) {
        std::fprintf(stderr, "plinkora: no pictures folder is known (HOME is not set); no screenshot.\n");
        return {};
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string path = screenshotPath(dir, stamp);
    if (!screenshot(path)) return {};
    std::fprintf(stderr, "plinkora: screenshot saved to %s\n", path.c_str());
    return path;
}

// One frame's events, read into the engine's input. A window dragged to another
// size sends a stream of size events: the drawing follows the last one, once,
// and before anything is placed on the picture.
struct WindowDisplay::Events {
    WindowDisplay& w;
    Impl& d;
    Engine& engine;
    Input& in;
    bool resized = false;

    void settle() {
        if (resized) w.updateSize(&engine);
        resized = false;
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: engine.app().quit(); break;
            case SDL_WINDOWEVENT: window(e.window.event); break;
            case SDL_MOUSEMOTION: mouseMotion(e.motion); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: mouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN); break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: finger(e.tfinger, e.type); break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                in.feedWheel(float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: key(e.key, e.type == SDL_KEYDOWN); break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION: controller(e); break;
            default: break;
        }
    }

    void window(Uint8 event) {
        switch (event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                resized = true;
                w.notePlacement();
                break;
            case SDL_WINDOWEVENT_MOVED: w.notePlacement(); break;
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
    }

    void mouseMotion(const SDL_MouseMotionEvent& e) {
        if (e.which == SDL_TOUCH_MOUSEID) return;  // touch speaks for itself
        settle();  // the pointer is placed on the picture as it is now
        in.feedPointer(d.fromWindow(float(e.x), float(e.y)));
        if (e.state & SDL_BUTTON_RMASK) {
            Vec2 delta(float(e.xrel) * d.dpi, -float(e.yrel) * d.dpi);
            if (auto r = d.shake.motion(delta, e.timestamp / 1000.0)) in.feedAcceleration(*r);
        }
    }

    void mouseButton(const SDL_MouseButtonEvent& e, bool down) {
        if (e.which == SDL_TOUCH_MOUSEID) return;
        settle();
        if (e.button == SDL_BUTTON_LEFT) {
            in.feedPointer(d.fromWindow(float(e.x), float(e.y)));
            in.feedButton(down);
        } else if (e.button == SDL_BUTTON_RIGHT) {
            d.shake.reset();
        }
    }

    // The first finger down is the pointer until it lifts.
    void finger(const SDL_TouchFingerEvent& e, Uint32 type) {
        if (type == SDL_FINGERDOWN && !d.fingerDown) {
            d.fingerDown = true;
            d.finger = e.fingerId;
        } else if (!d.fingerDown || e.fingerId != d.finger) {
            return;
        }
        settle();
        in.feedPointer(Vec2(e.x * float(w.width()), (1.0f - e.y) * float(w.height())));
        if (type == SDL_FINGERDOWN) in.feedButton(true);
        if (type == SDL_FINGERUP) {
            in.feedButton(false);
            d.fingerDown = false;
        }
    }

    void key(const SDL_KeyboardEvent& e, bool down) {
        if (down && e.repeat) return;
        SDL_Keycode k = e.keysym.sym;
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
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                // Alt+Enter switches fullscreen, as F11 does.
                if (e.keysym.mod & KMOD_ALT) {
                    if (down) w.toggleFullscreen();
                    read = false;
                } else {
                    in.feedKey(Key::Confirm, down);
                }
                break;
            case SDLK_SPACE: in.feedKey(Key::Press, down); break;
            case SDLK_p: case SDLK_PAUSE: in.feedKey(Key::Pause, down); break;
            case SDLK_s:
                in.feedKey(Key::Stir, down);
                if (down) in.feedAcceleration(MouseShake::keyReading());
                break;
            case SDLK_F11: if (down) w.toggleFullscreen(); read = false; break;
            case SDLK_F12:
                if (down) w.saveScreenshot();
                read = false;
                break;
            default: read = false; break;
        }
        // Every key counts as the player's input, also those the game does not read.
        if (down && !read) in.feedOtherKey();
    }

    void controller(const SDL_Event& e) {
        switch (e.type) {
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    if (std::find(d.pads.begin(), d.pads.end(), pad) == d.pads.end()) d.pads.push_back(pad);
                    else SDL_GameControllerClose(pad);  // opened twice: SDL counts the opens
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (auto it = d.pads.begin(); it != d.pads.end(); ++it)
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                        SDL_GameControllerClose(*it);
                        d.pads.erase(it);
                        d.releaseController(in);
                        break;
                    }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                d.controllerButton(in, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) d.stick.x = stickAxis(e.caxis.value);
                else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) d.stick.y = -stickAxis(e.caxis.value);
                else break;
                d.feedStick(in);
                break;
            default: break;
        }
    }
};

void WindowDisplay::followEngine(Engine& engine) {
    if (engine_ != &engine) {
        engine_ = &engine;
        updateSize(&engine);
    }
    if (int want = engine.screen().takeFullscreenRequest(); want >= 0)
        if (bool(want) != fullscreen()) toggleFullscreen();
    engine.screen().setFullscreen(fullscreen());
    const int pointer = engine.screen().systemPointerVisible() ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != pointer) SDL_ShowCursor(pointer);
}

// Off by about a frame's border and title (not a drag by the player): moved
// again, SDL places the window itself (it takes the frame into account), not its frame.
void WindowDisplay::settlePlacement() {
    Impl& d = *impl_;
    if (!d.placing || fullscreen()) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(d.window, &x, &y);
    const int dx = x - d.wanted.x, dy = y - d.wanted.y;
    if ((dx || dy) && std::abs(dx) <= 12 && std::abs(dy) <= 64) {
        SDL_SetWindowPosition(d.window, d.wanted.x, d.wanted.y);
        d.placing = false;
    } else if (SDL_GetTicks() - d.openedAt > 1500) {
        d.placing = false;
    }
}

void WindowDisplay::pumpEvents(Engine& engine) {
    Impl& d = *impl_;
    followEngine(engine);
    Events events{*this, d, engine, engine.input()};
    // A fullscreen request no one answers leaves SDL believing in a size the
    // window does not have: the server is asked while a switch settles, and now
    // and then.
    if ((SDL_GetTicks() - d.toggledAt < 2000 || ++d.pumps % 60 == 0) && d.checkRealSize()) events.resized = true;
    settlePlacement();
    // What has come in by now, and no more: a flood of events cannot hold the
    // frame up, the rest wait for the next one.
    SDL_PumpEvents();
    SDL_Event batch[256];
    int n = 0;
    for (int budget = kMaxEventsPerFrame;
         budget > 0 && (n = SDL_PeepEvents(batch, std::min(256, budget), SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0;
         budget -= n)
        for (int i = 0; i < n; ++i) events.handle(batch[i]);
    events.settle();
}

void WindowDisplay::draw(Engine& engine) {
    Impl& d = *impl_;
    engine_ = &engine;
    if (!d.minimized && config_.draw) {
        int w = 0, h = 0;
        d.measure(w, h);
        if (w != width() || h != height()) updateSize(&engine);
        if (d.showWhole) d.renderer->forgetLastFrame();
        // A frame like the last one is neither drawn nor shown again.
        PixelRect changed = d.renderer->renderChanges(engine, d.keepsPixels);
        if (!changed.empty()) {
            if (d.keepsPixels && !d.showWhole) {
                SDL_RenderFlush(d.sdl);
                // Only the parts drawn again: the score at the top and the pile at
                // the bottom are not the whole screen.
                d.shownParts.clear();
                for (const PixelRect& p : d.renderer->changedParts()) d.shownParts.push_back(SDL_Rect{p.x, p.y, p.w, p.h});
                if (d.shownParts.empty()) d.shownParts.push_back(SDL_Rect{changed.x, changed.y, changed.w, changed.h});
                SDL_UpdateWindowSurfaceRects(d.window, d.shownParts.data(), int(d.shownParts.size()));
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
