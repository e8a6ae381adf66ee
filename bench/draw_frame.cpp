// The drawn frame of the field while play goes on: the game's own field of 60
// gems, unpaused, and chain after chain of ten swiped, released and shattered
// (gems glowing, the floating score and the HUD's score changing, pieces
// flying), every frame drawn as the window's software renderer draws it (only
// what changed, straight into its pixels), through the drawing library alone
// (an accelerated renderer's path) and offscreen whole, in turns. The figures
// are the median and the 95th percentile of the drawing's time per frame, one
// core, at 540 x 960 and 1080 x 1920.
//
//   bench_draw_frame [chains]     PLK_BENCH_PICTURE=prefix keeps prefix_<size>.png mid-play
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chain_play.h"
#include "figure.h"

namespace {

using namespace plk;
using bench::ChainPlay;
using bench::kFrameMs;
using bench::median;
using bench::percentile;

struct Figures {
    double window50, window95, library50, library95, offscreen50, offscreen95;
    std::size_t frames;
};

Figures play(int w, int h, int chains, const char* picture) {
    ChainPlay p(w, h, 60, 30);
    p.costs.clear();
    for (int c = 0; c < chains; ++c) {
        std::vector<Gem*> path = p.chainPath();
        if (path.size() > 10) path.resize(10);
        p.swipeAndRelease(path);
        for (int f = 0; f < 30; ++f) p.frame();  // on while it shatters
        if (c == 0 && picture) p.display->screenshot(std::string(picture) + "_" + std::to_string(w) + ".png");
        for (int f = 0; f < 40; ++f) p.frame();
    }
    std::vector<double> win, lib, off;
    for (const auto& c : p.costs) win.push_back(c.windowMs), lib.push_back(c.libraryMs), off.push_back(c.offscreenMs);
    return {median(win), percentile(win, 0.95), median(lib), percentile(lib, 0.95), median(off), percentile(off, 0.95),
            p.costs.size()};
}

}  // namespace

int main(int argc, char** argv) {
    const int chains = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const char* picture = std::getenv("PLK_BENCH_PICTURE");
    std::printf("Drawn field frame while play goes on: %d chains of ten swiped, released and shattered on the unpaused "
                "field of 60, one core; drawing's time per frame\n",
                chains);
    Figures small{};
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        const Figures f = play(w, h, chains, picture);
        if (w == 540) small = f;
        std::printf("  %4d x %-4d %zu frames: as the window %.2f ms median, %.2f ms 95th percentile (%.3f, %.3f of "
                    "16.7 ms); through the library alone %.2f, %.2f ms; offscreen whole %.2f, %.2f ms\n",
                    w, h, f.frames, f.window50, f.window95, f.window50 / kFrameMs, f.window95 / kFrameMs, f.library50,
                    f.library95, f.offscreen50, f.offscreen95);
    }
    bench::printVerdict(
        3, "drawing the field in play at 540 x 960, as the window",
        bench::format("median %.3f, 95th percentile %.3f of 16.7 ms", small.window50 / kFrameMs, small.window95 / kFrameMs),
        "95th percentile <= 0.12", small.window95 / kFrameMs <= 0.12);
    std::printf("  offscreen whole at 540 x 960: median %.3f, 95th percentile %.3f of 16.7 ms\n",
                small.offscreen50 / kFrameMs, small.offscreen95 / kFrameMs);
    return 0;
}
