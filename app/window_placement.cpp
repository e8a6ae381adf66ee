#include "app/window_placement.h"

#include <algorithm>

#include "platform/prefs.h"

namespace plk {
namespace {

constexpr const char* kWidth = "window width";
constexpr const char* kHeight = "window height";
constexpr const char* kX = "window x";
constexpr const char* kY = "window y";
constexpr const char* kFullscreen = "window fullscreen";

// Sides the window could have had; anything else was not written by the game.
bool plausible(int side) { return side >= 64 && side <= 16384; }

}  // namespace

std::optional<WindowPlacement> loadWindowPlacement(const Preferences& prefs) {
    if (prefs.kindOf(kWidth) != PrefKind::Int || prefs.kindOf(kHeight) != PrefKind::Int) return std::nullopt;
    WindowPlacement p;
    p.width = prefs.getInt(kWidth);
    p.height = prefs.getInt(kHeight);
    if (!plausible(p.width) || !plausible(p.height)) return std::nullopt;
    if (prefs.kindOf(kX) == PrefKind::Int && prefs.kindOf(kY) == PrefKind::Int) {
        p.x = prefs.getInt(kX);
        p.y = prefs.getInt(kY);
        // A place far off any screen is no place; the window opens centred.
        p.positioned = std::abs(p.x) <= 65536 && std::abs(p.y) <= 65536;
    }
    p.fullscreen = prefs.kindOf(kFullscreen) == PrefKind::Int && prefs.getInt(kFullscreen) == 1;
    return p;
}

void saveWindowPlacement(Preferences& prefs, const WindowPlacement& p) {
    if (!plausible(p.width) || !plausible(p.height)) return;
    prefs.setInt(kWidth, p.width);
    prefs.setInt(kHeight, p.height);
    if (p.positioned) {
        prefs.setInt(kX, p.x);
        prefs.setInt(kY, p.y);
    }
    prefs.setInt(kFullscreen, p.fullscreen ? 1 : 0);
}

}  // namespace plk
