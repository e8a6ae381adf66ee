#pragma once
// The window's size, place and fullscreen state kept in the player's store
// between runs.
#include <optional>

#include "platform/desktop/window_display.h"

namespace plk {

class Preferences;

// What the last run left; none when nothing usable was kept.
std::optional<WindowPlacement> loadWindowPlacement(const Preferences& prefs);
void saveWindowPlacement(Preferences& prefs, const WindowPlacement& placement);

}  // namespace plk
