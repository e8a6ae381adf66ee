// The worst frame of a chain's end: the game's own field of 60 gems settled in the
// container, and 30 of them shattering 0.1 s apart, every piece flown with its
// box and body and drawn with the rest of the frame offscreen at 540 x 960. Beside
// it a frame of the same pile with nothing exploding. A frame is everything one
// core spends on it: the engine's frame (ticks, both physics worlds, destruction)
// and the drawing. The sides run in turn, round after round; figures are medians.
// Also the same with leaner cuts (every other triangle kept), to show what the
// triangle count costs, and with a gem's own pieces pairing, to show what the
// broadphase filter saves.
//
// What holds it: a chain puts about a thousand pieces in flight at once (the cuts
// have 113 triangles on average). Frames without a physics step stay cheap; the
// worst is one with a 3D step, where Bullet's broadphase sweeps the thousand fast
// boxes and their contacts with other gems' pieces, plus the drawing of a thousand
// more renderers. Both grow with the triangle count, so half the triangles roughly
// halve the worst frame; yet the quiet pile's own frame is already near the aim.
//
//   bench_gem_shatter [rounds]     PLK_BENCH_PICTURE=file.png keeps a frame mid-burst
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gems/gem.h"
#include "figure.h"
#include "played_field.h"
#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "scene/gem_meshes.h"

namespace {

using namespace plk;
using bench::median;
using bench::threadMs;

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kAim = 0.12;
constexpr int kPile = 60;
constexpr int kChain = 30;
constexpr int kFramesApart = 6;                                      // 0.1 s at 60 frames a second
constexpr int kBurstFrames = (kChain - 1) * kFramesApart + 2 + 62;   // the last pieces have gone
constexpr int kQuietFrames = 60;

// Every other triangle of each sub-mesh: a cut of about half the facets.
std::shared_ptr<Mesh> leaner(const Mesh& m) {
    auto out = std::make_shared<Mesh>(m);
    for (auto& list : out->submeshes) {
        std::vector<std::uint32_t> kept;
        for (std::size_t i = 0; i + 3 <= list.size(); i += 6) kept.insert(kept.end(), list.begin() + long(i), list.begin() + long(i) + 3);
        list = std::move(kept);
    }
    return out;
}

struct Field : bench::PlayedField {
    std::vector<GameObject*> gems;
    const char* picture = std::getenv("PLK_BENCH_PICTURE");

    Field() : PlayedField(540, 960) {
        gems = fillPile(kPile);
        runner->frames(400);
        display->render(*engine);  // warm the caches, as a running game has
    }

    double frame() {
        const double t0 = threadMs();
        runner->frames(1);
        display->render(*engine);
        return threadMs() - t0;
    }

    double quietFrame() {
        std::vector<double> ms;
        for (int f = 0; f < kQuietFrames; ++f) ms.push_back(frame());
        return median(ms);
    }

    // The chain's gems go one by one, as the removal does: out of the pile's
    // contacts, the shatter started; the task itself hides the gem. Afterwards
    // they are put back as they were for the next round.
    // `atMostMs`: the frame in which the most pieces were alive.
    struct Burst { double worstMs; double worstDrawMs; int mostPieces; double atMostMs; };
    // `ownPairs` takes the new pieces out of their gem's group, for the figure of
    // what the broadphase filter saves (outside the timed part of the frame).
    Burst burst(const std::map<std::string, std::shared_ptr<Mesh>>* cuts, bool ownPairs = false) {
        std::vector<GameObject*> chain;
        for (int i = 0; i < kChain; ++i) chain.push_back(gems[std::size_t(i * kPile / kChain)]);
        std::vector<std::shared_ptr<Mesh>> kept;
        for (GameObject* g : chain) {
            auto* filter = g->getComponent<MeshFilter>();
            kept.push_back(filter->sharedMesh);
            if (cuts) filter->sharedMesh = cuts->at(g->getComponent<Gem>()->color);
        }
        Burst b{0.0, 0.0, 0, 0.0};
        for (int f = 0; f < kBurstFrames; ++f) {
            const double t0 = threadMs();
            if (f % kFramesApart == 0 && f / kFramesApart < kChain) {
                GameObject* g = chain[std::size_t(f / kFramesApart)];
                for (auto* c : g->getComponents<Collider2D>()) c->setEnabled(false);
                g->getComponent<RigidBody2D>()->setKinematic(true);  // held, so it can be put back
                Gem* gem = g->getComponent<Gem>();
                gem->startTask(gem->SplitMesh());
            }
            runner->frames(1);
            const double t1 = threadMs();
            display->render(*engine);
            const double t2 = threadMs();
            if (t2 - t0 > b.worstMs) {
                b.worstMs = t2 - t0;
                b.worstDrawMs = t2 - t1;
            }
            if (ownPairs) engine->forEachActive<RigidBody3D>([](RigidBody3D& body) { body.group = 0; });
            if (const int alive = engine->physics3d().simulatedBodies(); alive > b.mostPieces) {
                b.mostPieces = alive;
                b.atMostMs = t2 - t0;
            }
            if (f == 10 * kFramesApart + 1 && picture && !cuts) display->screenshot(picture);
        }
        for (std::size_t k = 0; k < chain.size(); ++k) {
            GameObject* g = chain[k];
            g->getComponent<MeshFilter>()->sharedMesh = kept[k];
            g->getComponent<MeshRenderer>()->setEnabled(true);
            for (auto* c : g->getComponents<Collider2D>()) c->setEnabled(true);
            g->getComponent<RigidBody2D>()->setKinematic(false);
        }
        runner->frames(30);  // the pile closes up again
        return b;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Field field;

    std::map<std::string, std::shared_ptr<Mesh>> lean;
    int present = 0, fewer = 0;
    for (auto word : kGemColorWords) {
        const Mesh cut = buildGemMesh(word);
        lean[std::string(word)] = leaner(cut);
        present += cut.triangleCount();
        fewer += lean[std::string(word)]->triangleCount();
    }
    int chainTriangles = 0;
    for (int i = 0; i < kChain; ++i)
        chainTriangles += buildGemMesh(field.gems[std::size_t(i * kPile / kChain)]->getComponent<Gem>()->color).triangleCount();

    std::vector<double> quiet, worst, worstLean, worstOwn, draw, drawLean, drawOwn, atMost;
    int pieces = 0, piecesLean = 0, piecesOwn = 0;
    for (int r = 0; r < rounds; ++r) {
        quiet.push_back(field.quietFrame());
        auto b = field.burst(nullptr);
        worst.push_back(b.worstMs);
        atMost.push_back(b.atMostMs);
        draw.push_back(b.worstDrawMs);
        pieces = std::max(pieces, b.mostPieces);
        quiet.push_back(field.quietFrame());
        auto l = field.burst(&lean);
        worstLean.push_back(l.worstMs);
        drawLean.push_back(l.worstDrawMs);
        piecesLean = std::max(piecesLean, l.mostPieces);
        quiet.push_back(field.quietFrame());
        auto o = field.burst(nullptr, true);
        worstOwn.push_back(o.worstMs);
        drawOwn.push_back(o.worstDrawMs);
        piecesOwn = std::max(piecesOwn, o.mostPieces);
    }
    const double q = median(quiet), w = median(worst), wl = median(worstLean);
    const double aimMs = kAim * kFrameMs;
    std::printf("Gem shatter: %d of %d settled gems go 0.1 s apart, drawn offscreen at 540 x 960, one core; "
                "medians of %d rounds, interleaved\n",
                kChain, kPile, rounds);
    std::printf("  the cuts: %.1f triangles a gem on average (%d in the chain); leaner: %.1f\n",
                double(present) / double(kGemColorWords.size()), chainTriangles,
                double(fewer) / double(kGemColorWords.size()));
    std::printf("  frame of the pile, nothing exploding %6.2f ms = %.3f of 16.7 ms\n", q, q / kFrameMs);
    const auto line = [&](const char* what, double ms, double drawMs, int bodies) {
        std::printf("  worst frame, %-23s %6.2f ms = %.3f of 16.7 ms  (%.1f x the quiet frame; drawing %.2f ms; "
                    "%d bodies at most)   aim: at most %.2f ms (0.12 of the frame)  %s\n",
                    what, ms, ms / kFrameMs, ms / q, drawMs, bodies, aimMs, ms <= aimMs ? "met" : "NOT MET");
    };
    line("present cuts", w, median(draw), pieces);
    line("leaner cuts", wl, median(drawLean), piecesLean);
    const double wo = median(worstOwn);
    std::printf("  for comparison, present cuts with a gem's own pieces pairing (no broadphase filter): worst frame "
                "%.2f ms = %.3f of 16.7 ms (drawing %.2f ms)\n",
                wo, wo / kFrameMs, median(drawOwn));
    const double most = median(atMost);
    std::printf("  the frame with the most pieces alive (%d bodies), present cuts: %.2f ms\n", pieces, most);
    bench::printAtMost(2, "worst frame of a 30-gem chain (most pieces alive, drawn)", most / kFrameMs,
                       " of 16.7 ms", kAim);
    return 0;
}
