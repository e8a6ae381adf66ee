#pragma once
// The one place that chooses the game-services client: the desktop's local client,
// knowing the game's entries, set up from the engine's game configuration.
#include <memory>

#include "platform/services/local_services.h"

namespace plk {

class Engine;

// The local client's settings for this engine: the sign-in and log flags of its
// configuration, the game's entries under their configured identifiers (the
// achievements by Game Center number), the shared state's language for the
// screens, and a press on a screen holding back gems.
services::LocalServicesOptions localServicesOptions(Engine& engine);

// Builds the client from the engine's configuration and hands it to the engine,
// in place of any it had. Call after setGameConfig() and before the scene is built.
void makeGameServices(Engine& engine);

}  // namespace plk
