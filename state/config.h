#pragma once
// What the command line decides for the game's shared state. The app fills one
// GameConfig and hands it to its engine with setGameConfig() before it builds the
// scene; an engine that was handed none has the defaults.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "state/gpgs_ids.h"

namespace plk {

class Engine;

struct GameConfig {
    // --seed: the shared generator's seed; none seeds it from the clock.
    std::optional<std::uint64_t> seed;
    // --lang: a language code ("de", "en", ...) used instead of the system language.
    std::string language;
    // --signed-out: the desktop's game-services sign-in fails.
    bool signed_out = false;
    // --verbose: the game-services client's debug log goes to stderr.
    bool verbose = false;
    // Identifier values of the game-services entries by constant name
    // ("achievement_gem_boss" -> "CgkI..."); unnamed entries keep their defaults.
    std::map<std::string, std::string> service_ids;
};

// One engine's configuration and the identifier values it gives (an engine extension).
class GameSetup {
public:
    explicit GameSetup(Engine&) {}
    const GameConfig& config() const { return config_; }
    const ServiceIds& ids() const { return ids_; }
    // Stores the configuration and applies its identifier values. Unknown
    // identifier names are reported once on stderr and ignored.
    void set(GameConfig config);

private:
    GameConfig config_;
    ServiceIds ids_;
};

void setGameConfig(Engine& engine, GameConfig config);
const GameConfig& gameConfig(Engine& engine);
const ServiceIds& serviceIds(Engine& engine);

}  // namespace plk
