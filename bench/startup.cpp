// Cold start of the headless game (`plinkora --headless --frames 1`, a new process
// each time) beside the smallest SDL program that does what the game's offscreen
// display rests on: SDL video on the offscreen driver, a software renderer on a
// 540x960 surface, and quit. That program is this one, run with --minimal-sdl, so
// both sides pay for starting a process and loading their libraries.
//
//   bench_startup [--runs N] [--game PATH]    (the game: beside this program)
//
// The two are run in turns, after one unmeasured run of each (which also makes the
// player's store, as every later start finds it). Medians of wall time to exit.
#include <SDL2/SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "figure.h"
#include "process.h"

namespace {

constexpr double kAim = 3.0;
constexpr double kAimMs = 300.0;

int minimalSdl() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    const bool ok = renderer != nullptr;
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    SDL_Quit();
    return ok ? 0 : 1;
}

// Milliseconds from the start of the process to its exit; negative when it failed.
double timeRun(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = bench::startQuiet(args, true);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1.0;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    int runs = 21;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    std::string game = (self.parent_path() / "plinkora").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--minimal-sdl") return minimalSdl();
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--game" && i + 1 < argc) game = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--game PATH] | --minimal-sdl\n", argv[0]);
            return 2;
        }
    }
    char tmpl[] = "/tmp/plk-startup-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string dataDir = tmpl;
    const std::vector<std::string> gameArgs = {game, "--headless", "--frames", "1", "--seed", "1", "--data-dir", dataDir};
    const std::vector<std::string> sdlArgs = {self.string(), "--minimal-sdl"};

    int status = 0;
    if (timeRun(gameArgs) < 0 || timeRun(sdlArgs) < 0) {
        std::fprintf(stderr, "bench_startup: %s or the minimal SDL program did not run to a clean exit\n",
                     game.c_str());
        status = 1;
    }
    std::vector<double> gameMs, sdlMs;
    for (int i = 0; i < runs && status == 0; ++i) {
        gameMs.push_back(timeRun(gameArgs));
        sdlMs.push_back(timeRun(sdlArgs));
        if (gameMs.back() < 0 || sdlMs.back() < 0) status = 1;
    }
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    if (status != 0) return status;

    const double g = median(gameMs), s = median(sdlMs);
    std::printf("cold start, medians of %d interleaved runs each\n", runs);
    std::printf("  plinkora --headless --frames 1   %8.1f ms\n", g);
    std::printf("  minimal SDL offscreen program    %8.1f ms\n", s);
    std::printf("  ratio                            %8.2f x\n", g / s);
    bench::printVerdict(4, "cold start to the first main-menu frame",
                        bench::format("%.2f x the minimal SDL program, %.0f ms", g / s, g),
                        bench::format("<= %g x and < %g ms", kAim, kAimMs), g / s <= kAim && g < kAimMs);
    return 0;
}
