#pragma once
// The engine of tests that build the game's scene: the generated sounds, the
// store in memory or in `storeFile`, the rest at its defaults (a recording audio device).
#include <string>

#include "platform/engine.h"
#include "platform/prefs.h"

namespace plk::test {

inline EngineConfig withGameAssets(const std::string& storeFile = "") {
    EngineConfig c;
    c.assetsDir = PLK_TEST_ASSETS_DIR;
    if (!storeFile.empty()) c.prefs = Preferences::openFile(storeFile);
    return c;
}

}  // namespace plk::test
