/*
 * Turns the desktop game's command line into one LaunchOptions, or into an exit code when the
 * program should stop at once. Each option is bound to a field or a local string, and its
 * validator runs while the parser reads the arguments, so a bad value ends the run before a window
 * or store is touched. Seed, size and platform stay text during the parse and are converted
 * afterwards, when their checks have already passed. The function that finds the default data
 * folder stands apart and reads only the environment.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

#ifndef PLK_VERSION
#define PLK_VERSION "0.0.0"
#endif

namespace plk {
namespace {

// "540x960": both sides whole pixels from 64 to 8192.
bool parseSize(const std::string& s, int& w, int& h) {
    // Splits at the first x: "540x960" gives "540" and "960". "x960" and "540x" fail here for want
    // of a side, and "1x2x3" fails below because "2x3" is not all digits.
    auto x = s.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
    auto number = [](const std::string& t, int& out) {
        // Five digits at most keep std::stoi from throwing: 99999 fits an int, and the range check
        // then refuses it.
        if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::stoi(t);
        return out >= 64 && out <= 8192;
    };
    // On failure w may already be written and h left untouched, so callers may use them only after
    // true.
    return number(s.substr(0, x), w) && number(s.substr(x + 1), h);
}

// A seed is unsigned: digits only, no sign, at most 2^64 - 1. Parsed by hand, as
// "-5" would otherwise wrap round to a huge seed without a word.
bool parseSeed(const std::string& s, std::uint64_t& out) {
    // 2^64 - 1 has 20 digits, so a longer text is refused outright, even one padded with zeros.
    if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull sets errno on overflow but never clears it; a stale ERANGE would refuse a good
    // seed.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    // Twenty digits can still overflow: 18446744073709551616 is one too many and gives ERANGE.
    if (errno == ERANGE || *end) return false;
    out = v;
    return true;
}

// A file or folder named on the command line: an empty name would quietly mean
// another place (the player's own store for --data-dir), so it is refused.
CLI::Validator nonEmpty() {
    // CLI11 takes an empty result as accepted and any other text as the error message.
    return CLI::Validator([](std::string& s) { return s.empty() ? std::string("an empty name is not a place") : std::string(); },
                          "PATH");
}

}  // namespace

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute path counts; with XDG_DATA_HOME set to "data", the search goes on to HOME.
    if (xdg && *xdg == '/') return std::string(xdg) + "/plinkora";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/plinkora";
    return {};
}

// The parser holds references to o and the local strings, so these must outlive app.parse, and
// fields whose option is absent keep the defaults from LaunchOptions.
std::optional<LaunchOptions> parseCommandLine(int argc, char** argv, int& exitCode) {
    LaunchOptions o;
    CLI::App app{"Plinkora: gems fall, pile up, and shatter in chains of one colour.", "plinkora"};
    app.set_version_flag("--version", std::string("plinkora ") + PLK_VERSION);
    app.footer(
        "Keys: F11 or Alt+Enter switches fullscreen; F12 writes a picture of the screen to the pictures\n"
        "folder (XDG_PICTURES_DIR, else ~/Pictures); in play the arrow keys move the drawn cursor and\n"
        "Space held presses it (a swipe); S shakes the container; Escape goes back.\n"
        "Game controller: the left stick or the d-pad moves the cursor in play and the focus in menus,\n"
        "A presses (held, a swipe), B goes back, Start pauses, Y shakes.\n"
        "The window opens as it was left (size, place, fullscreen). Texts are German when the first\n"
        "of the desktop's languages the game has (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG) is German.");

    std::string seed;
    auto* seedOpt = app.add_option("--seed", seed, "Seed of every random draw (a whole number, 0 or more), for a repeatable game")
        ->check(CLI::Validator(
            [](std::string& s) {
                std::uint64_t v;
                return parseSeed(s, v) ? std::string() : "expected a whole number from 0 to 18446744073709551615";
            },
            ""))
        ->type_name("UINT");
    app.add_option("--lang", o.language, "Language of the texts (default: the system's)")
        ->check(CLI::IsMember({"en", "de"}));
    std::string platform = "android";
    app.add_option("--platform", platform, "The platform the game believes it runs on")
        ->check(CLI::IsMember({"android", "iphone", "desktop"}))
        ->capture_default_str();
    app.add_flag("--tablet", o.tablet, "Use the tablet layout");
    app.add_flag("--demo", o.demo, "Demonstration mode");
    app.add_flag("--fullscreen", o.fullscreen,
                 "Start in fullscreen (F11 or Alt+Enter toggles; by default the window opens as it was left)");
    // excludes looks the other option up by name, so --fullscreen has to be registered before this
    // line. Giving both is a parse error.
    app.add_flag("--window", o.windowed, "Start in a window, whatever was left last time")->excludes("--fullscreen");
    std::string size;
    app.add_option("--size", size,
                   "Window size in pixels, WxH, at least 320x480 (default: as the window was left, else nine "
                   "tenths of the desktop's height at 9:16)")
        ->check(CLI::Validator(
            [](std::string& s) {
                int w, h;
                return parseSize(s, w, h) ? std::string() : "expected WxH with sides from 64 to 8192, e.g. 540x960";
            },
            "WxH"));
    app.add_option("--data-dir", o.dataDir, "Folder of the player's saved data (default: $XDG_DATA_HOME/plinkora)")
        ->check(nonEmpty());
    app.add_flag("--headless", o.headless,
                 "No window: run at a fixed 1/60 s per frame, drawing offscreen only for a picture");
    app.add_flag("--no-draw", o.noDraw, "Run the window without drawing its frames (to measure the rest)");
    app.add_option("--assets", o.assetsDir,
                   "Folder of the generated sounds (default: ../share/plinkora beside the program, else its assets)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--frames", o.frames, "Stop after this many frames (0: run until the game quits)")
        ->check(CLI::Range(0, 100000000));
    app.add_option("--screenshot", o.screenshot, "Write a PNG picture of the last frame here at exit")
        ->check(nonEmpty());
    app.add_flag("--records", o.records, "Print the saved records (valid, refused or missing) and change nothing");
    app.add_flag("--signed-out", o.signedOut, "The game service's sign-in fails, as when the player is offline");
    app.add_flag("--verbose", o.verbose,
                 "Say which renderer draws and why, and write the game service's debug log to stderr");
    app.add_option("--renderer", o.renderer,
                   "How the window draws: gpu (SDL's accelerated renderer, with vsync), software, or auto "
                   "(the GPU unless the only GL there is runs on the CPU)")
        ->check(CLI::IsMember({"auto", "gpu", "software"}))
        ->capture_default_str();
    app.add_flag("--automation", o.automation, "Drive the game with JSON requests on stdin (see docs/automation.md)");
    auto* autoplay = app.add_flag("--autoplay", o.autoplay, "The game plays itself, as a player would, through the pointer");
    // Without --autoplay on the same command line, this option is a parse error rather than
    // silently ignored.
    app.add_option("--stages", o.stages, "With --autoplay: quit after this many stage ends (0: play on)")
        ->check(CLI::Range(0, 1000000))
        ->needs(autoplay);
    app.add_flag("--quick", o.quick, "With --autoplay: play quick games instead of the stages")->needs(autoplay);
    app.add_option("--report", o.report, "With --autoplay: write a JSON summary of the run here at exit")
        ->check(nonEmpty())
        ->needs(autoplay);
    autoplay->excludes("--automation");
    app.add_option("--attract-after", o.attractAfter,
                   "Seconds of quiet in the main menu before the game plays a demonstration (0: never; "
                   "default 30 in a window, off for --automation and --autoplay)")
        ->check(CLI::Validator(
            [](std::string& s) {
                // Range alone lets "nan" through: no comparison with it fails.
                char* end = nullptr;
                const float v = std::strtof(s.c_str(), &end);
                // Stated as what must hold, so NaN fails it. "30s" stops at the s and "inf" is
                // above 86400. A negative value is refused too, which keeps the field's -1 meaning
                // "not given".
                return !s.empty() && *end == 0 && v >= 0.0f && v <= 86400.0f
                           ? std::string()
                           : "expected seconds from 0 to 86400";
            },
            "SECONDS"));

    try {
        // Help and version also arrive as a ParseError, so the handler below serves them as well
        // as real mistakes.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the text and returns 0 for help and version; CLI11's various error codes are
        // all folded into 2.
        int code = app.exit(e);
        exitCode = code == 0 ? 0 : 2;
        return std::nullopt;
    }
    // Asks whether the option was given, not what it holds: --seed 0 sets a seed of 0, while no
    // --seed leaves it empty.
    if (*seedOpt) {
        std::uint64_t v = 0;
        parseSeed(seed, v);
        o.seed = v;
    }
    static const std::map<std::string, PlatformKind> kinds = {
        {"android", PlatformKind::Android}, {"iphone", PlatformKind::IPhone}, {"desktop", PlatformKind::Desktop}};
    // at throws on an unknown key, so a name added to the --platform list needs an entry in this
    // map too.
    o.platform = kinds.at(platform);
    // The check refuses an empty size, so empty here means the option was absent and 540x960
    // stays.
    if (!size.empty()) {
        parseSize(size, o.width, o.height);
        // Tells a requested 540x960 from the same numbers as defaults.
        o.sizeGiven = true;
        // Smaller than every screen is laid out for: the stage could not be played.
        if (o.width < kMinWidth || o.height < kMinHeight) {
            // Each side is raised on its own: 200x960 becomes 320x960, so the proportions can
            // change.
            const int w = std::max(o.width, kMinWidth), h = std::max(o.height, kMinHeight);
            std::fprintf(stderr, "plinkora: the game needs at least %dx%d; --size %dx%d opens at %dx%d.\n", kMinWidth,
                         kMinHeight, o.width, o.height, w, h);
            // Stored only after the message, which still quotes the size asked for.
            o.width = w;
            o.height = h;
        }
    }
    exitCode = 0;
    return o;
}

}  // namespace plk
