/*
 * Asks the X server directly about an SDL window, through three Xlib functions looked up at run
 * time. The constructor fills a local Impl and hands it to impl_ only once every step has worked,
 * so a null impl_ means no answers and each query tests it first. Builds without SDL's X11 driver
 * get stubs that give the same answers as a null impl_.
 */
#include "platform/desktop/x11_probe.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

namespace plk {

#if defined(SDL_VIDEO_DRIVER_X11)
struct X11Probe::Impl {
    void* library = nullptr;
    ::Display* display = nullptr;
    ::Window window = 0;
    int screen = 0;
    Status (*getWindowAttributes)(::Display*, ::Window, XWindowAttributes*) = nullptr;
    Atom (*internAtom)(::Display*, const char*, Bool) = nullptr;
    ::Window (*getSelectionOwner)(::Display*, Atom) = nullptr;
    ~Impl() {
        if (library) SDL_UnloadObject(library);
    }
};

X11Probe::X11Probe(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know its layout, so it must be set before the call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    auto impl = std::make_unique<Impl>();
    impl->library = SDL_LoadObject("libX11.so.6");
    if (!impl->library) return;
    impl->getWindowAttributes = reinterpret_cast<decltype(impl->getWindowAttributes)>(
        SDL_LoadFunction(impl->library, "XGetWindowAttributes"));
    impl->internAtom = reinterpret_cast<decltype(impl->internAtom)>(SDL_LoadFunction(impl->library, "XInternAtom"));
    impl->getSelectionOwner =
        reinterpret_cast<decltype(impl->getSelectionOwner)>(SDL_LoadFunction(impl->library, "XGetSelectionOwner"));
    if (!impl->getWindowAttributes || !impl->internAtom || !impl->getSelectionOwner) return;
    impl->display = info.info.x11.display;
    impl->window = info.info.x11.window;
    XWindowAttributes a;
    // A trial read: zero means failure, and the probe then stays unavailable.
    if (!impl->getWindowAttributes(impl->display, impl->window, &a)) return;
    impl->screen = DefaultScreen(impl->display);
    impl_ = std::move(impl);
}

bool X11Probe::windowSize(int& w, int& h) const {
    if (!impl_) return false;
    XWindowAttributes a;
    if (!impl_->getWindowAttributes(impl_->display, impl_->window, &a)) return false;
    w = a.width;
    h = a.height;
    return true;
}

bool X11Probe::windowManagerRunning() const {
    if (!impl_) return true;  // not X11: the platform's own windowing answers requests
    // Screen 0 gives "WM_S0".
    const std::string name = "WM_S" + std::to_string(impl_->screen);
    // False creates the atom if it does not exist yet, so the owner decides the answer.
    const Atom selection = impl_->internAtom(impl_->display, name.c_str(), False);
    return selection != None && impl_->getSelectionOwner(impl_->display, selection) != None;
}
#else
struct X11Probe::Impl {};
X11Probe::X11Probe(SDL_Window*) {}
bool X11Probe::windowSize(int&, int&) const { return false; }
bool X11Probe::windowManagerRunning() const { return true; }
#endif

// Defaulted here, where Impl is complete, because unique_ptr has to delete it.
X11Probe::~X11Probe() = default;
bool X11Probe::available() const { return impl_ != nullptr; }

}  // namespace plk
