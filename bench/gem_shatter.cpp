// The worst frame of a chain as a player makes it: the game's own field of 60 gems
// settled and in play (unpaused, every gem casting the pointer ray every physics
// step), 30 gems of the densest cut swiped by the pointer and released; the
// game's release scores them, its removal shatters them 0.1 s apart, and every
// frame from the press to the last piece gone is drawn. The figure is the worst
// of those frames, engine and drawing on one core, drawn as the window's software
// renderer draws (only what changed, straight into its pixels); drawn through
// the drawing library alone (an accelerated renderer's path) and offscreen whole
// in the same frames, in turns, and printed beside it. At 540 x 960 and at 3840 x 2160. Each round is a new field; the
// figure is the median of the rounds' worst frames, their spread beside it.
//
//   bench_gem_shatter [rounds]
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
using bench::FrameCost;
using bench::kFrameMs;
using bench::median;

struct Round {
    std::size_t chain = 0;
    std::size_t mostPieces = 0, frames = 0;
    double quietMs = 0.0;
    FrameCost worstWindow, worstLibrary, worstOffscreen;
};

Round playRound(int w, int h) {
    ChainPlay play(w, h);
    Round r;
    for (int f = 0; f < 30; ++f) play.frame();
    std::vector<double> quiet;
    for (const FrameCost& c : play.costs) quiet.push_back(c.window());
    r.quietMs = median(quiet);
    play.costs.clear();
    r.chain = play.swipeAndRelease(play.chainPath());
    play.playOut();
    r.frames = play.costs.size();
    for (const FrameCost& c : play.costs) {
        if (c.window() > r.worstWindow.window()) r.worstWindow = c;
        if (c.offscreen() > r.worstOffscreen.offscreen()) r.worstOffscreen = c;
        if (c.library() > r.worstLibrary.library()) r.worstLibrary = c;
        r.mostPieces = std::max(r.mostPieces, c.pieces);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string colour = bench::densestColour();
    std::printf("Gem shatter: a %s chain of the densest cut (%d triangles a gem) swiped and released on an unpaused, "
                "settled pile of 60; one core; %d rounds\n",
                colour.c_str(), buildGemMesh(colour).triangleCount(), rounds);
    struct Size { int w, h; double aim; int figure; };
    std::vector<Size> sizes = {Size{540, 960, 0.12, 2}, Size{3840, 2160, 0.5, 7}};
    // PLK_BENCH_SIZE=small or large runs one size alone (profiles).
    if (const char* only = std::getenv("PLK_BENCH_SIZE")) sizes.erase(sizes.begin() + (std::string(only) == "small"));
    for (const Size s : sizes) {
        std::vector<double> worst, worstOff, worstLib;
        std::size_t chain = 99, pieces = 0;
        for (int k = 0; k < rounds; ++k) {
            const Round r = playRound(s.w, s.h);
            chain = std::min(chain, r.chain);
            pieces = std::max(pieces, r.mostPieces);
            worst.push_back(r.worstWindow.window());
            worstOff.push_back(r.worstOffscreen.offscreen());
            worstLib.push_back(r.worstLibrary.library());
            std::printf("  %4d x %-4d round %d: chain of %zu, %zu pieces alive at most; quiet frame %.2f ms; worst "
                        "frame as the window %.2f ms (engine %.2f, drawing %.2f, %zu pieces); through the library "
                        "alone %.2f ms (drawing %.2f); offscreen whole %.2f ms (drawing %.2f); the window's worst is "
                        "frame %d of %zu, %llu strings rendered, %zu triangles\n",
                        s.w, s.h, k + 1, r.chain, r.mostPieces, r.quietMs, r.worstWindow.window(),
                        r.worstWindow.engineMs, r.worstWindow.windowMs, r.worstWindow.pieces, r.worstLibrary.library(),
                        r.worstLibrary.libraryMs, r.worstOffscreen.offscreen(), r.worstOffscreen.offscreenMs,
                        r.worstWindow.index, r.frames, (unsigned long long)r.worstWindow.texts, r.worstWindow.triangles);
        }
        const double m = median(worst), mo = median(worstOff), ml = median(worstLib);
        std::printf("  %4d x %-4d worst frame: %.2f ms = %.3f of 16.7 ms (rounds %.3f to %.3f); through the library "
                    "alone %.3f; offscreen whole %.3f\n",
                    s.w, s.h, m, m / kFrameMs, *std::min_element(worst.begin(), worst.end()) / kFrameMs,
                    *std::max_element(worst.begin(), worst.end()) / kFrameMs, ml / kFrameMs, mo / kFrameMs);
        const std::string name = "worst frame of a 30-gem chain, drawn as a window, " + std::to_string(s.w) + " x " +
                                 std::to_string(s.h);
        if (chain < 30) std::printf("  (the swipe took only %zu gems)\n", chain);
        bench::printAtMost(s.figure, name.c_str(), m / kFrameMs, " of 16.7 ms", s.aim);
    }
    return 0;
}
