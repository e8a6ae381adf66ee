#pragma once
// The command line of the desktop game.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/app.h"

namespace plk {

// The smallest screen every stage and window is laid out for.
constexpr int kMinWidth = 320, kMinHeight = 480;

struct LaunchOptions {
    std::optional<std::uint64_t> seed;  // none: from the clock
    std::string language;               // "en" or "de"; empty: the system's
    PlatformKind platform = PlatformKind::Android;
    bool tablet = false;
    bool demo = false;
    bool fullscreen = false;
    bool windowed = false;   // a window even if the last run ended in fullscreen
    bool headless = false;
    bool noDraw = false;     // a window runs without drawing, for measurement
    int width = 540;
    int height = 960;
    bool sizeGiven = false;
    std::string dataDir;     // empty: $XDG_DATA_HOME/plinkora
    std::string assetsDir;   // empty: "assets" beside the program
    int frames = 0;          // stop after this many frames; 0: run until the game quits
    std::string screenshot;  // picture of the last frame, written at exit
    bool records = false;    // print the saved records and change nothing
    bool signedOut = false;  // the local game service's sign-in fails
    bool verbose = false;    // the renderer chosen and the game service's debug log on stderr
    std::string renderer = "auto";  // "auto", "gpu" or "software"
    bool automation = false; // JSON requests on stdin, responses on stdout
    bool autoplay = false;   // the game plays itself through the pointer
    int stages = 0;          // with autoplay: quit after this many stage ends; 0 plays on
    bool quick = false;      // with autoplay: quick games instead of the stages
    std::string report;      // with autoplay: a JSON summary written here at exit
    float attractAfter = -1.0f;  // seconds in the menu before the attract run; 0: never; <0: the default
};

// Parses the command line. When the program should end at once (help, version,
// a wrong value) returns nothing and sets exitCode: 0 after help or version, 2
// after a wrong value, whose message went to stderr.
std::optional<LaunchOptions> parseCommandLine(int argc, char** argv, int& exitCode);

// $XDG_DATA_HOME/plinkora, else ~/.local/share/plinkora; "" when neither is known.
std::string defaultDataDir();

}  // namespace plk
