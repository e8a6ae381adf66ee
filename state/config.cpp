/*
 * Each engine holds one GameSetup, which the free functions reach through the extension lookup, so
 * setting and reading share the same state.
 */
#include "state/config.h"

#include <iostream>

#include "platform/extensions.h"

namespace plk {

void GameSetup::set(GameConfig config) {
    config_ = std::move(config);
    // Reads the member because the parameter has just been moved from.
    const std::vector<std::string> refused = ids_.configure(config_.service_ids);
    if (refused.empty()) return;
    std::cerr << "plinkora: ignoring game-service identifiers for";
    for (const auto& n : refused) std::cerr << " \"" << n << '"';
    std::cerr << " (no such entry, or an empty value)\n";
}

void setGameConfig(Engine& engine, GameConfig config) { extension<GameSetup>(engine).set(std::move(config)); }

// The reference is into the stored configuration, so a later setGameConfig() changes what it
// shows.
const GameConfig& gameConfig(Engine& engine) { return extension<GameSetup>(engine).config(); }

const ServiceIds& serviceIds(Engine& engine) { return extension<GameSetup>(engine).ids(); }

}  // namespace plk
