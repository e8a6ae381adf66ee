// What the game costs in a window under Xvfb: the share of one core the idle main
// menu and a paused game take, and the frame rate while gems pour into a late
// stage's field, at 540x960 and 1080x1920. The game's scene runs here in a real
// SDL window on an X server of its own, with its OpenAL sound on OpenAL Soft's
// null driver, its frames paced at even steps of 1/60 s as the game's loop paces
// them; the CPU time is this process's (every thread), the X server's beside it.
//
//   bench_idle_cost [--frames N] [--renderer NAME] [--pictures DIR]
//
// --renderer names one of SDL's renderers (software, opengl, opengles2) to
// compare with the one the window picks; --pictures writes each screen as it
// was measured. Skips, with a message, when no X server can be started.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/main.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/openal_audio.h"
#include "platform/desktop/window_display.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/toolkit/tweens.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "state/global_objects.h"

namespace {

constexpr double kIdleAim = 15.0;  // percent of one core, at 540x960
constexpr double kFpsAim = 60.0;   // while anything moves
constexpr double kStep = 1.0 / 60.0;

// Seconds of CPU a process has used (all its threads), from /proc.
double cpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto close = all.rfind(')');  // the name may hold spaces
    if (close == std::string::npos) return -1.0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double ownCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// An X server of its own, on the first free display (Xvfb picks it).
class Xvfb {
public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            dup2(null, STDOUT_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1200x2100x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) return close(fds[0]), false;
        // It writes its display number once it takes connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return stop(), false;
        display_ = ":" + number;
        return true;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    ~Xvfb() { stop(); }
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Share {
    double cpuPercent = -1.0;  // of one core, this process
    double serverPercent = -1.0;
    double fps = 0.0;
    double slowestMs = 0.0;  // the longest step from one frame to the next
};

// The game's scene in a window, its frames paced as the game's loop paces them.
class WindowedGame {
public:
    WindowedGame(int w, int h, pid_t server) : server_(server) {
        plk::DisplayConfig dc;
        dc.width = w;
        dc.height = h;
        dc.assetsDir = PLK_TEST_ASSETS_DIR;
        std::string error;
        display_ = plk::WindowDisplay::open(dc, &error);
        if (!display_) {
            std::fprintf(stderr, "bench_idle_cost: %s\n", error.c_str());
            return;
        }
        plk::EngineConfig c;
        c.assetsDir = PLK_TEST_ASSETS_DIR;
        c.prefs = plk::Preferences::inMemory();
        c.audio = plk::OpenALAudioDevice::open();
        c.seed = 3;
        c.screenWidth = display_->width();
        c.screenHeight = display_->height();
        c.systemLanguage = "en";
        engine_ = std::make_unique<plk::Engine>(std::move(c));
        plk::GameConfig game;
        game.seed = 3;
        game.language = "en";
        plk::setGameConfig(*engine_, game);
        display_->attach(*engine_);
        main_ = plk::buildGameScene(*engine_, {}).main;
    }
    ~WindowedGame() {
        engine_.reset();
        display_.reset();
    }
    bool ok() const { return display_ && main_; }
    int width() const { return display_->width(); }
    int height() const { return display_->height(); }
    plk::Engine& engine() { return *engine_; }
    plk::Main& main() { return *main_; }
    void picture(const std::string& path) {
        if (!path.empty()) display_->screenshot(path);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    Share measure(int n) {
        using Clock = std::chrono::steady_clock;
        const double cpu0 = ownCpuSeconds(), server0 = cpuSecondsOf(server_);
        const auto t0 = Clock::now();
        auto last = t0;
        double slowest = 0.0;
        for (int i = 0; i < n; ++i) {
            frame();
            const auto now = Clock::now();
            slowest = std::max(slowest, std::chrono::duration<double>(now - last).count());
            last = now;
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        Share s;
        s.cpuPercent = 100.0 * (ownCpuSeconds() - cpu0) / wall;
        s.serverPercent = 100.0 * (cpuSecondsOf(server_) - server0) / wall;
        s.fps = double(n) / wall;
        s.slowestMs = 1000.0 * slowest;
        return s;
    }

private:
    // As the window's loop: events, the frame, then a sleep to the next step.
    void frame() {
        display_->pumpEvents(*engine_);
        engine_->frame(kStep);
        pacer_.wait(kStep);
    }

    pid_t server_;
    std::unique_ptr<plk::WindowDisplay> display_;
    std::unique_ptr<plk::Engine> engine_;
    plk::Main* main_ = nullptr;
    plk::FramePacer pacer_;
};

struct Figures {
    Share menu, falling, paused;
};

// `pictures`: where to write what each screen looked like as it was measured (none: "").
Figures measureAt(int w, int h, int frames, pid_t server, const std::string& pictures, bool& ok) {
    Figures f;
    WindowedGame g(w, h, server);
    ok = g.ok() && g.width() == w && g.height() == h;
    if (!ok) {
        std::fprintf(stderr, "bench_idle_cost: no %dx%d window\n", w, h);
        return f;
    }
    // The menu slides in and settles; then only its five gems turn.
    g.frames(150);
    f.menu = g.measure(frames);
    const std::string name = pictures.empty() ? "" : pictures + "/" + std::to_string(w) + "x" + std::to_string(h);
    g.picture(name.empty() ? "" : name + "_menu.png");
    // A game at a late stage, the fullest field: its message puts the colours in
    // play, its OK (the message slides away, the stage starts) lets the gems pour in.
    auto* globals = plk::findOrCreateGlobalObjects(g.engine());
    globals->current_stage = 20;
    g.main().NewGame(false, true, false);
    g.frames(30);
    globals->messagebox_active = false;
    if (auto* box = g.main().messagebox_window.get())
        if (auto* slide = box->getComponent<plk::ui::TweenPosition>()) slide->playReverse();
    g.main().NewGame(false, false, false);
    g.frames(30);
    f.falling = g.measure(frames);
    g.picture(name.empty() ? "" : name + "_falling.png");
    // Paused: the pile stands still under the pause window.
    globals->pause = true;
    if (auto* window = g.engine().find("Pause Window"))
        if (auto* slide = window->getComponent<plk::ui::TweenPosition>()) slide->playForward();
    g.frames(90);
    f.paused = g.measure(frames);
    g.picture(name.empty() ? "" : name + "_paused.png");
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    std::string pictures;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::max(60, std::atoi(argv[++i]));
        } else if (a == "--pictures" && i + 1 < argc) {
            pictures = argv[++i];
        } else if (a == "--renderer" && i + 1 < argc) {
            setenv("SDL_RENDER_DRIVER", argv[++i], 1);
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--renderer software|opengl|opengles2] [--pictures DIR]\n", argv[0]);
            return 2;
        }
    }
    Xvfb x;
    if (!x.start()) {
        std::printf("bench_idle_cost: skipped: no X server could be started (is Xvfb installed?)\n");
        return 0;
    }
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const char* renderer = std::getenv("SDL_RENDER_DRIVER");

    struct Size { int w, h; };
    const Size sizes[] = {{540, 960}, {1080, 1920}};
    std::printf("the game in a window under Xvfb, %d frames each, renderer: %s\n", frames,
                renderer ? renderer : "the window's choice");
    std::printf("  %-9s  %-14s  %8s  %10s  %6s  %8s\n", "size", "screen", "CPU", "X server", "fps", "slowest");
    bool holds = true, ran = true;
    for (const Size& s : sizes) {
        bool ok = false;
        const Figures f = measureAt(s.w, s.h, frames, x.pid(), pictures, ok);
        if (!ok) {
            ran = false;
            continue;
        }
        const bool aimed = s.w == 540;
        auto row = [&](const char* what, const Share& sh, bool idle, bool moving) {
            std::printf("  %4dx%-4d  %-14s  %6.1f %%  %8.1f %%  %6.1f  %5.1f ms", s.w, s.h, what, sh.cpuPercent,
                        sh.serverPercent, sh.fps, sh.slowestMs);
            std::string verdict;
            if (idle && aimed) {
                const bool under = sh.cpuPercent < kIdleAim;
                holds = holds && under;
                verdict += std::string("   aim: under ") + std::to_string(int(kIdleAim)) + " % of a core: " +
                           (under ? "holds" : "DOES NOT HOLD");
            }
            if (moving) {
                // Paced at 60 Hz, a frame late now and then is made up by the next.
                const bool fast = sh.fps >= kFpsAim - 0.5;
                holds = holds && fast;
                verdict += std::string("   aim: ") + std::to_string(int(kFpsAim)) + " fps: " +
                           (fast ? "holds" : "DOES NOT HOLD");
            }
            std::printf("%s\n", verdict.c_str());
        };
        // The menu's gems turn all the while: it is idle and moving at once.
        row("idle menu", f.menu, true, true);
        row("gems falling", f.falling, false, true);
        row("paused game", f.paused, true, false);
    }
    if (!ran) return 1;
    std::printf("%s\n", holds ? "every aim holds" : "an aim does not hold");
    return 0;
}
