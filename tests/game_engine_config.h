#pragma once
// The engine of tests that build the game's scene: the generated sounds, the
// rest at its defaults (an in-memory store, a recording audio device).
#include "platform/engine.h"

namespace plk::test {

inline EngineConfig withGameAssets() {
    EngineConfig c;
    c.assetsDir = PLK_TEST_ASSETS_DIR;
    return c;
}

}  // namespace plk::test
