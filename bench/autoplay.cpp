// The game playing itself headless, as the soak runs do: the real program with
// `--autoplay --no-draw`, one run of 20 stage ends and one of 200 with the same
// seed (2), so the long run's first 20 stages are the short run exactly. Its
// figures: the peak resident memory of the long run and what it grew by after
// stage 20 (a leak of pieces, clones, clips or texts shows here); and, from
// three runs of 40 stage ends with seed 1, the game seconds played per wall
// second (the median run).
//
//   bench_autoplay [--stages N] [--game PATH]    (N: the long run, default 200, or
//   PLK_BENCH_STAGES from the environment, so `PLK_BENCH_STAGES=40 make bench` is a
//   quicker look; the game: beside this program)
//
// The 200 stages can take hours: the refill grows faster with every stage, and past
// about stage 120 it can outpace the autoplayer for hours of game time.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "figure.h"
#include "process.h"

namespace {

constexpr int kEarly = 20;
constexpr double kPeakAimMb = 80.0;
// What the resident memory at two stage ends may differ by without a leak: the allocator's and the
// libraries' own rounding. More than this after stage 20 is growth.
constexpr double kNoiseMb = 2.0;
constexpr double kSpeedAim = 300.0;
constexpr int kSpeedStages = 40;
constexpr int kSpeedRuns = 3;
// The memory at the end of a run: the most of the samples of its last half second
// (every 10 ms), which hold the last stage's end; the very last ones may fall
// into the exit, which gives memory back.
constexpr std::size_t kEndSamples = 50;

struct Report {
    double stages = 0, frames = 0, wall = 0, peakKb = 0;
    double endKb = 0;  // resident memory about the last stage's end (see kEndSamples)
};

// The resident memory of a running process, 0 once it is gone.
double residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
    return 0.0;
}

double field(const std::string& json, const char* key) {
    const std::string k = std::string("\"") + key + "\":";
    const auto at = json.find(k);
    return at == std::string::npos ? -1.0 : std::strtod(json.c_str() + at + k.size(), nullptr);
}

bool run(const std::string& game, const std::string& dir, int stages, Report& out, const char* seed = "2") {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const std::string report = dir + "/report.json";
    const std::vector<std::string> args = {game,       "--headless", "--no-draw", "--autoplay", "--stages",
                                     std::to_string(stages),   "--seed",    seed,         "--data-dir",
                                     dir,        "--report",   report};
    const pid_t pid = bench::startQuiet(args, false);
    int status = 0;
    std::deque<double> lastKb;
    pid_t done = 0;
    while (pid >= 0 && (done = waitpid(pid, &status, WNOHANG)) == 0) {
        if (const double kb = residentKb(pid); kb > 0.0) lastKb.push_back(kb);
        if (lastKb.size() > kEndSamples) lastKb.pop_front();
        usleep(10000);
    }
    const double endKb = lastKb.empty() ? 0.0 : *std::max_element(lastKb.begin(), lastKb.end());
    if (pid < 0 || done != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_autoplay: %s did not play %d stages to a clean exit\n", game.c_str(), stages);
        return false;
    }
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    out = {field(json, "stages_cleared"), field(json, "frames"), field(json, "wall_seconds"),
           field(json, "peak_memory_kb"), endKb};
    if (out.frames <= 0 || out.wall <= 0 || out.peakKb <= 0) {
        std::fprintf(stderr, "bench_autoplay: the report %s lacks frames, wall time or memory\n", report.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    int stages = 200;
    if (const char* env = std::getenv("PLK_BENCH_STAGES"); env && std::atoi(env) > 0)
        stages = std::max(kEarly + 1, std::atoi(env));
    std::string game = (fs::read_symlink("/proc/self/exe").parent_path() / "plinkora").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--stages" && i + 1 < argc) stages = std::max(kEarly + 1, std::atoi(argv[++i]));
        else if (a == "--game" && i + 1 < argc) game = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--stages N] [--game PATH]\n", argv[0]);
            return 2;
        }
    }
    char tmpl[] = "/tmp/plk-autoplay-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    Report early, late;
    std::vector<Report> quick(kSpeedRuns);
    bool ok = true;
    for (int i = 0; ok && i < kSpeedRuns; ++i) ok = run(game, dir + "/speed" + std::to_string(i), kSpeedStages, quick[std::size_t(i)], "1");
    ok = ok && run(game, dir + "/early", kEarly, early) && run(game, dir + "/late", stages, late);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!ok) return 1;

    const double gameSeconds = late.frames / 60.0;
    std::printf("headless autoplay, --no-draw, seed 2: %d stage ends (%.0f stages cleared) in %.1f s of wall time (%.0f frames,"
                " %.0f s of game), %d stage ends in %.1f s\n",
                stages, late.stages, late.wall, late.frames, gameSeconds, kEarly, early.wall);
    const double peakMb = late.peakKb / 1024.0, earlyMb = early.peakKb / 1024.0;
    // Both at a stage's end, the field cleared: what stayed behind after 180 more stages.
    const double growth = (late.endKb - early.endKb) / 1024.0;
    std::printf("  peak resident memory: %.1f MB after %d stages, %.1f MB after %d; at the last stage's end %.1f MB and"
                " %.1f MB\n",
                earlyMb, kEarly, peakMb, stages, early.endKb / 1024.0, late.endKb / 1024.0);
    bench::printVerdict(5, "memory",
                        bench::format("peak %.1f MB, grew %.2f MB", peakMb, growth) + " from stage 20 to " +
                            std::to_string(stages),
                        bench::format("<= %g MB peak, growth <= %g MB of noise", kPeakAimMb, kNoiseMb),
                        peakMb <= kPeakAimMb && growth <= kNoiseMb);
    std::vector<double> speeds;
    for (const Report& r : quick) speeds.push_back(r.frames / 60.0 / r.wall);
    std::sort(speeds.begin(), speeds.end());
    const double speed = speeds[speeds.size() / 2];
    std::printf("  %d stage ends with seed 1, %d runs: %.1f, %.1f and %.1f x real time (%.0f frames each); the long run "
                "above %.1f x\n",
                kSpeedStages, kSpeedRuns, speeds[0], speeds[1], speeds[2], quick[0].frames, gameSeconds / late.wall);
    bench::printVerdict(6, "speed of 40 stages, seed 1", bench::format("%.1f x real time", speed),
                        bench::format(">= %g x", kSpeedAim), speed >= kSpeedAim);
    return 0;
}
