// How the worst frame grows with the pieces alive: K gems of the densest cut
// removed in the same frame through the gems' own removal (each brightens, then
// explodes and shatters), in the game's unpaused field of 60, every frame drawn
// as the window's software renderer draws it. For each K the worst frame from
// the removal to the last piece gone, engine and drawing on one core, and the
// engine's part alone; the figure is the exponent of the worst frame against
// the pieces alive, fitted over the table (log against log). Each K is a new
// field, the Ks in turns, round after round; the table holds medians.
//
//   bench_shatter [rounds]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "chain_play.h"
#include "figure.h"

namespace {

using namespace plk;
using bench::ChainPlay;
using bench::kFrameMs;
using bench::median;

struct Burst {
    std::size_t pieces = 0;
    double worstMs = 0.0, worstEngineMs = 0.0, quietMs = 0.0;
};

Burst removeAtOnce(int k) {
    ChainPlay play(540, 960, 60, 40);
    play.library.reset();  // the window's own path only
    Burst b;
    for (int f = 0; f < 20; ++f) play.frame();
    std::vector<double> quiet;
    for (const auto& c : play.costs) quiet.push_back(c.window());
    b.quietMs = median(quiet);
    play.costs.clear();
    int marked = 0;
    for (Gem* g : play.gems)
        if (g->color == play.colour && marked < k) {
            g->disappear = true;
            g->disappear_timer = g->gameTime() + 0.25f;
            ++marked;
        }
    for (int f = 0; f < 120; ++f) {
        const auto c = play.frame();
        b.pieces = std::max(b.pieces, c.pieces);
        b.worstMs = std::max(b.worstMs, c.window());
        b.worstEngineMs = std::max(b.worstEngineMs, c.engineMs);
    }
    return b;
}

// The slope of log(y) against log(x), least squares.
double exponent(const std::vector<double>& x, const std::vector<double>& y) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = double(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double lx = std::log(x[i]), ly = std::log(y[i]);
        sx += lx, sy += ly, sxx += lx * lx, sxy += lx * ly;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::vector<int> ks = {2, 4, 9, 18, 36};
    std::vector<std::vector<Burst>> runs(ks.size());
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < ks.size(); ++i) {
            const std::size_t at = r % 2 ? ks.size() - 1 - i : i;  // the order turns each round
            runs[at].push_back(removeAtOnce(ks[at]));
        }
    std::printf("Shatter scaling: K gems of the densest cut removed in one frame in the unpaused field of 60, drawn as "
                "the window draws, 540 x 960, one core; medians of %d rounds\n",
                rounds);
    std::printf("  %4s %8s %14s %12s %14s %12s\n", "K", "pieces", "worst frame", "of 16.7 ms", "engine alone",
                "quiet frame");
    std::vector<double> pieces, worst, engineWorst;
    for (std::size_t i = 0; i < ks.size(); ++i) {
        std::vector<double> w, e, q;
        std::size_t p = 0;
        for (const Burst& b : runs[i]) w.push_back(b.worstMs), e.push_back(b.worstEngineMs), q.push_back(b.quietMs),
            p = std::max(p, b.pieces);
        pieces.push_back(double(p));
        worst.push_back(median(w));
        engineWorst.push_back(median(e));
        std::printf("  %4d %8zu %11.2f ms %12.3f %11.2f ms %9.2f ms\n", ks[i], p, worst.back(), worst.back() / kFrameMs,
                    engineWorst.back(), median(q));
    }
    const double ex = exponent(pieces, worst), exEngine = exponent(pieces, engineWorst);
    std::printf("  growth with the pieces alive, %0.f to %0.f: worst frame ^%.2f, the engine's part alone ^%.2f\n",
                pieces.front(), pieces.back(), ex, exEngine);
    bench::printAtMost(8, "growth of the worst frame with the pieces alive (exponent)", ex, "", 1.1);
    return 0;
}
