// The desktop game: the command line, the window (or an offscreen surface), sound,
// the player's saved data, the scene and the frame loop.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "app/icon.h"
#include "app/automation.h"
#include "app/attract_mode.h"
#include "app/audio_config.h"
#include "app/autoplayer.h"
#include "app/game_services_backend.h"
#include "app/keyboard_cursor.h"
#include "app/options.h"
#include "app/signals.h"
#include "app/window_placement.h"
#include "platform/audio.h"
#include "platform/draw/display.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/window_display.h"
#include "platform/desktop/openal_audio.h"
#include "platform/engine.h"
#include "platform/headless/offscreen_display.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/output_file.h"
#include "platform/prefs.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "state/records.h"
#include "ui/store_notice.h"

namespace {

std::string programDir(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0, ec);
    return exe.parent_path().string();
}

const char* kStoreFile = "player.sqlite";

// The generated sounds and music: the folder given with --assets, else the one
// installed beside the program (bin/../share/plinkora, or games/../share/games/plinkora
// as Debian keeps games), else the build tree's.
// When none is there the game runs silent and names the folders it looked for.
std::string findAssets(const std::string& programDir, const std::string& given) {
    if (!given.empty()) return given;
    const std::filesystem::path dir(programDir);
    const std::filesystem::path share = dir / ".." / "share";
    const std::string installed =
        (dir.filename() == "games" ? share / "games" / "plinkora" : share / "plinkora").lexically_normal().string();
    const std::string built = (dir / "assets").string();
    std::error_code ec;
    for (const std::string& d : {installed, built})
        if (std::filesystem::is_directory(d, ec)) return d;
    std::fprintf(stderr,
                 "plinkora: the assets folder %s is missing, and so is %s; the game runs without sound "
                 "(give the folder with --assets).\n",
                 installed.c_str(), built.c_str());
    return installed;
}

std::unique_ptr<plk::Preferences> openPrefs(const std::string& dir) {
    if (dir.empty()) {
        std::fprintf(stderr, "plinkora: no folder for saved data (HOME is not set); nothing will be kept.\n");
        return plk::Preferences::inMemory();
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "plinkora: cannot make the data folder %s (%s); nothing will be kept.\n", dir.c_str(),
                     ec.message().c_str());
        return plk::Preferences::inMemory();
    }
    return plk::Preferences::openFile(dir + "/" + kStoreFile);
}

// The backend: a window, or offscreen drawing for a headless run. The window
// opens as the last run left it (`kept`), unless the command line says otherwise.
std::unique_ptr<plk::Display> openDisplay(const plk::LaunchOptions& opt, const std::string& assets,
                                          const std::optional<plk::WindowPlacement>& kept, std::string& error) {
    plk::DisplayConfig dc;
    dc.width = opt.width;
    dc.height = opt.height;
    dc.fullscreen = opt.fullscreen;
    // A size asked for that does not fit is shrunk as the default one is, with a word.
    dc.fitToDesktop = true;
    dc.sayWhenFitted = opt.sizeGiven;
    dc.draw = !opt.noDraw;
    dc.assetsDir = assets;
    if (opt.headless) return plk::OffscreenDisplay::create(dc, &error);
    plk::WindowOptions wo;
    wo.sizeAsked = opt.sizeGiven || kept;
    if (!opt.sizeGiven && kept) {
        dc.width = kept->width;
        dc.height = kept->height;
    }
    wo.remembered = kept;
    if (!opt.fullscreen && !opt.windowed && kept) dc.fullscreen = kept->fullscreen;
    wo.renderer = opt.renderer == "gpu"        ? plk::RendererChoice::Gpu
                  : opt.renderer == "software" ? plk::RendererChoice::Software
                                               : plk::RendererChoice::Auto;
    wo.verbose = opt.verbose;
    return plk::WindowDisplay::open(dc, wo, &error);
}

// How the window was left last time, read without changing the store.
std::optional<plk::WindowPlacement> keptPlacement(const plk::LaunchOptions& opt, const std::string& dataDir) {
    if (opt.headless || dataDir.empty()) return std::nullopt;
    auto kept = plk::Preferences::openReadOnly(dataDir + "/" + kStoreFile);
    return kept ? plk::loadWindowPlacement(*kept) : std::nullopt;
}

// What the player fed since the last look, told apart from what the game feeds
// itself: whatever the game feeds is skipped right after it.
struct PlayerInput {
    std::uint64_t presses = 0, moves = 0;
    void skip(const plk::Input& in) { presses = in.pressesFed(), moves = in.movesFed(); }
    // Moved, pressed: since the last skip.
    std::pair<bool, bool> since(const plk::Input& in) const {
        return {in.movesFed() != moves, in.pressesFed() != presses};
    }
};

// One frame in a window: its events, the frame, then the wait for the next step,
// which makes up for vsync the driver does not honour. The attract run, when
// there is one, looks at what the player fed since `player` was last skipped
// (the window's events, and a driver's requests) before the frame; the keyboard
// cursor, when there is one, turns the keys held into the pointer.
void windowFrame(plk::Display& display, plk::Engine& engine, double dt, plk::FramePacer& pacer,
                 plk::AttractMode* attract, PlayerInput& player, plk::KeyboardCursor* cursor = nullptr) {
    display.pumpEvents(engine);
    if (engine.app().quitRequested()) return;
    if (attract) {
        auto [moved, pressed] = player.since(engine.input());
        attract->beforeFrame(moved, pressed);
    }
    if (cursor) cursor->beforeFrame();
    player.skip(engine.input());
    engine.frame(dt);
    pacer.wait(display.minFrameSeconds());
}

// The engine's parts as the command line and the display choose them.
plk::EngineConfig engineConfig(const plk::LaunchOptions& opt, const std::string& assets, const std::string& dataDir,
                               const plk::Display& display) {
    plk::EngineConfig cfg;
    cfg.assetsDir = assets;
    cfg.prefs = openPrefs(dataDir);
    // Headless runs are repeatable and quiet; a window gets real sound.
    if (opt.headless) {
        cfg.audio = std::make_unique<plk::RecordingAudioDevice>(/*keepEveryPlay=*/false);
    } else {
        plk::dropUnreadableAudioConfig();
        cfg.audio = plk::OpenALAudioDevice::open();
    }
    cfg.seed = opt.seed ? *opt.seed : plk::Random::clockSeed();
    cfg.screenWidth = display.width();
    cfg.screenHeight = display.height();
    cfg.platform = opt.platform;
    cfg.systemLanguage = opt.language.empty() ? plk::Application::detectSystemLanguage() : opt.language;
    return cfg;
}

plk::GameConfig gameConfig(const plk::LaunchOptions& opt) {
    plk::GameConfig game;
    game.seed = opt.seed;
    game.language = opt.language;
    game.signed_out = opt.signedOut;
    game.verbose = opt.verbose;
    return game;
}

// The demonstration waits in a window's menu by default; elsewhere only when asked for.
float attractDelay(const plk::LaunchOptions& opt) {
    if (opt.attractAfter >= 0.0f) return opt.attractAfter;
    return opt.headless || opt.automation || opt.autoplay ? 0.0f : plk::AttractMode::kIdleSeconds;
}

// What one run drives: the engine and how its frames come.
struct Session {
    const plk::LaunchOptions& opt;
    plk::Display& display;
    plk::Engine& engine;
    std::optional<plk::HeadlessRunner> runner;  // headless: fixed frames
    plk::FramePacer pacer;
    std::optional<plk::AttractMode> attract;
};

// The game's scene, with the store's notice over it.
void buildScene(plk::Engine& engine, const plk::SceneConfig& scene) {
    plk::buildGameScene(engine, scene);
    plk::StoreNotice::addTo(engine);
}

// The driver's requests on stdin; its input stands for the player's, and in a
// window the keys steer the cursor as in any run.
int runAutomation(Session& s, const plk::SceneConfig& scene) {
    PlayerInput fed;
    std::optional<plk::KeyboardCursor> keys;
    if (!s.opt.headless) keys.emplace(s.engine);
    plk::AutomationHost host{s.engine,
                             [&] {
                                 if (s.runner) {
                                     if (s.attract) {
                                         auto [moved, pressed] = fed.since(s.engine.input());
                                         s.attract->beforeFrame(moved, pressed);
                                         fed.skip(s.engine.input());
                                     }
                                     return s.runner->frames(1);
                                 }
                                 // In a window a request's frame is a fixed 1/60 s, paced by the display.
                                 windowFrame(s.display, s.engine, 1.0 / 60.0, s.pacer, s.attract ? &*s.attract : nullptr,
                                             fed, keys ? &*keys : nullptr);
                             },
                             [&](const std::string& path) { return s.display.screenshot(path); }, s.opt.headless};
    // Before the scene, so the start-up's sign-ins and saves are seen.
    plk::AutomationDriver driver(host);
    buildScene(s.engine, scene);
    return driver.run(std::cin, std::cout);
}

// Frames until the game quits, a signal stops it, --frames are run or the
// autoplayer is done: fixed steps headless, the clock's in a window.
void runFrames(Session& s, plk::Autoplayer* autoplayer) {
    auto done = [&](int frames) {
        return plk::stopRequested() || s.engine.app().quitRequested() || (s.opt.frames > 0 && frames >= s.opt.frames) ||
               (autoplayer && autoplayer->finished());
    };
    int frames = 0;
    if (s.runner) {
        while (!done(frames)) {
            if (autoplayer) autoplayer->beforeFrame();
            if (s.attract) s.attract->beforeFrame(false, false);
            s.runner->frames(1);
            ++frames;
        }
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double dt = 1.0 / 60.0;
    PlayerInput player;
    plk::KeyboardCursor cursor(s.engine);
    while (!done(frames)) {
        if (autoplayer) autoplayer->beforeFrame();
        windowFrame(s.display, s.engine, dt, s.pacer, s.attract ? &*s.attract : nullptr, player, &cursor);
        if (s.engine.app().quitRequested()) break;
        ++frames;
        auto now = Clock::now();
        dt = std::min(0.1, std::chrono::duration<double>(now - last).count());  // a stall never jumps ahead
        last = now;
    }
}

// What a run leaves: the window's placement, the picture and the report asked
// for. Any of them that cannot be written makes the exit code 1.
int finish(Session& s, const plk::Autoplayer* autoplayer) {
    int code = 0;
    // The next run opens the window where this one leaves it.
    if (auto* window = dynamic_cast<plk::WindowDisplay*>(&s.display)) {
        plk::saveWindowPlacement(s.engine.prefs(), window->placement());
        s.engine.prefs().commit();
    }
    if (!s.opt.screenshot.empty() && !s.display.screenshot(s.opt.screenshot)) code = 1;
    if (autoplayer && !s.opt.report.empty()) {
        std::string why;
        if (!plk::writeWholeFile(s.opt.report, autoplayer->report().json() + "\n", why)) {
            std::fprintf(stderr, "plinkora: cannot write the report %s (%s).\n", s.opt.report.c_str(), why.c_str());
            code = 1;
        }
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // First, so a start that hangs (a library reading a pipe) still ends on a signal.
    plk::installStopSignals();
    int exitCode = 0;
    auto opt = plk::parseCommandLine(argc, argv, exitCode);
    if (!opt) return exitCode;
    const std::string dataDir = opt->dataDir.empty() ? plk::defaultDataDir() : opt->dataDir;

    // The report reads the store as it is: no display, no engine, no folder made.
    if (opt->records) {
        if (dataDir.empty()) {
            std::fprintf(stderr, "plinkora: no data folder is known (HOME is not set); use --data-dir.\n");
            return 2;
        }
        return plk::records::printRecordsReport(dataDir + "/" + kStoreFile, std::cout);
    }

    const std::string assets = findAssets(programDir(argv[0]), opt->assetsDir);
    std::string error;
    auto display = openDisplay(*opt, assets, keptPlacement(*opt, dataDir), error);
    if (!display) {
        std::fprintf(stderr, "plinkora: %s. Use --headless to run without a display.\n", error.c_str());
        return 1;
    }
    if (!display->headless()) display->setIcon(plk::renderGemIcon());

    plk::Engine engine(engineConfig(*opt, assets, dataDir, *display));
    plk::setGameConfig(engine, gameConfig(*opt));
    plk::makeGameServices(engine);

    Session s{*opt, *display, engine, {}, {}, {}};
    // Headless, real time follows the frames from the start, so a run repeats exactly.
    if (opt->headless) s.runner.emplace(engine);
    display->attach(engine);

    plk::SceneConfig scene;
    scene.is_ipad = opt->tablet;
    scene.demonstration_mode = opt->demo;
    if (const float after = attractDelay(*opt); after > 0.0f) s.attract.emplace(engine, after);

    if (opt->automation) return runAutomation(s, scene);
    buildScene(engine, scene);
    std::optional<plk::Autoplayer> autoplayer;
    if (opt->autoplay) autoplayer.emplace(engine, plk::AutoplayOptions{opt->stages, opt->quick});
    runFrames(s, autoplayer ? &*autoplayer : nullptr);
    return finish(s, autoplayer ? &*autoplayer : nullptr);
}
