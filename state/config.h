#pragma once
// What the command line decides for the game's shared state. The app fills one
// GameConfig and hands it over with setGameConfig() before it builds the scene.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace plk {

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

// Stores the configuration, applies the identifier values and sets up the
// desktop's game-services client with it. Unknown identifier names are reported
// once on stderr and ignored.
void setGameConfig(GameConfig config);
// Sets up the defaults once when nobody has called setGameConfig (tests, tools),
// so the game service always knows the game's entries.
void ensureGameConfig();
const GameConfig& gameConfig();

}  // namespace plk
