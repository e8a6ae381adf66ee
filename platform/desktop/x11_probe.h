#pragma once
// What SDL cannot tell of a window on X11: the size the X server really gave it,
// and whether a window manager runs (without one, fullscreen requests go
// unanswered). libX11 is the one SDL already loaded; nothing is linked for it.
#include <memory>

struct SDL_Window;

namespace plk {

class X11Probe {
public:
    // Answers nothing when the window is not on X11 or libX11 cannot be found.
    explicit X11Probe(SDL_Window* window);
    ~X11Probe();
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    bool available() const;
    // The window's size in the server's pixels; false when unknown.
    bool windowSize(int& w, int& h) const;
    // A window manager holds the screen's manager selection (WM_S<n>).
    bool windowManagerRunning() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace plk
