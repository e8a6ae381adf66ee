#pragma once
// A chain as a player makes it, on the game's own scene: a pile of 60 gems settled
// in the container with the game unpaused (every gem casts the pointer ray every
// physics step), 30 of them of the densest cut lying together. The pointer goes
// down on one of them, swipes over the others one by one and goes up; the game's
// own release scores the chain and its removal shatters the gems 0.1 s apart.
// Every frame is drawn three ways, in turns: as the window draws it with the
// software renderer (only what changed, written straight into the pixels it
// keeps), as a window draws through the drawing library alone (only what
// changed, the path of an accelerated renderer), and as an offscreen picture is
// drawn (whole). A frame's time is one core's time for the engine's frame and
// one drawing; the window's showing of the pixels is not in it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/main.h"
#include "gems/gem.h"
#include "played_field.h"
#include "platform/camera.h"
#include "platform/draw/renderer.h"
#include "platform/mesh.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "platform/pieces.h"
#include "scene/gem_meshes.h"
#include "state/global_objects.h"
#include "timing.h"

namespace bench {

using namespace plk;

inline constexpr double kFrameMs = 1000.0 / 60.0;

// The colour whose cut has the most triangles.
inline std::string densestColour() {
    std::string best;
    int most = -1;
    for (auto word : kGemColorWords)
        if (const int n = buildGemMesh(word).triangleCount(); n > most) most = n, best = std::string(word);
    return best;
}

inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t k = std::min(v.size() - 1, std::size_t(std::ceil(p * double(v.size()))) - (p > 0.0 ? 1 : 0));
    return v[k];
}

// What one played frame cost: the engine's frame, and each of the two drawings.
struct FrameCost {
    double engineMs = 0.0, windowMs = 0.0, libraryMs = 0.0, offscreenMs = 0.0;
    std::size_t pieces = 0;
    std::uint64_t texts = 0;     // strings the window's drawing rendered anew
    std::size_t triangles = 0;   // mesh triangles it drew
    int index = 0;               // the frame's place in `costs`
    double window() const { return engineMs + windowMs; }
    double library() const { return engineMs + libraryMs; }
    double offscreen() const { return engineMs + offscreenMs; }
};

struct ChainPlay : PlayedField {
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;
    std::string colour = densestColour();
    std::vector<Gem*> gems;
    std::unique_ptr<Renderer> window;   // drawn as the window's software renderer draws
    std::unique_ptr<Renderer> library;  // drawn as a window through the drawing library alone
    std::vector<FrameCost> costs;
    bool drawing = true;
    // PLK_BENCH_WINDOW_ONLY=1 draws only as the window does (for a profile of it).
    bool windowOnly = std::getenv("PLK_BENCH_WINDOW_ONLY") != nullptr;
    std::uint64_t frameNo = 0;

    // `chainGems` of the densest cut at the bottom of the pile, `pile` gems in all.
    ChainPlay(int width, int height, int pile = 60, int chainGems = 30) : PlayedField(width, height) {
        globals = findOrCreateGlobalObjects(*engine);
        main = globals->main.get();
        std::string error;
        window = Renderer::offscreen(width, height, PLK_TEST_ASSETS_DIR, &error);
        if (window) library = Renderer::offscreenLikeWindow(width, height, PLK_TEST_ASSETS_DIR, &error);
        if (!window || !library) {
            std::fprintf(stderr, "no renderer: %s\n", error.c_str());
            std::exit(1);
        }
        Engine& e = *engine;
        for (const char* name : {"main menu window", "tindle logo", "button facebook", "button twitter"})
            if (GameObject* o = e.find(name)) o->setActive(false);
        for (GameObject* hud : e.findAll("ingame gui panel")) hud->setActive(true);
        GameObject* pool = e.find("gem pool");
        GameObject* live = e.find("live gems");
        std::vector<GameObject*> dense, others;
        for (GameObject* c : pool->children())
            if (Gem* g = c->getComponent<Gem>()) (g->color == colour ? dense : others).push_back(c);
        // Rows of six, a little apart, so each gem lies within reach of its neighbours.
        const float spacing = spacingFor(*dense.front());
        // The container is fitted to the screen: the pile starts just above its floor.
        const GameObject* floor = e.find("gem container bottom");
        const float bottom = floor ? floor->position().y + 1.2f : -4.0f;
        for (int i = 0; i < pile; ++i) {
            const int row = i / 6, col = i % 6;
            Vec3 at(-2.5f * spacing + float(col) * spacing + float(row % 2) * 0.3f * spacing, bottom + float(row) * spacing, 0.0f);
            GameObject* t = i < chainGems ? dense.front() : others[std::size_t(i * 5 + row) % others.size()];
            GameObject* g = e.clone(*t, at, rotationZ(float(i * 37 % 360)), live);
            g->setActive(true);
            g->getComponent<RigidBody2D>()->setKinematic(false);
            gems.push_back(g->getComponent<Gem>());
            main->live_gems.emplace_back(gems.back());
        }
        globals->pause = false;  // in play: gems take the pointer, the pile moves
        globals->main_menu = false;
        runner->frames(400);     // settled
        // Warm the caches as a running game has them.
        window->renderChanges(e);
        library->renderChanges(e);
        display->render(e);
    }

    // Gems side by side in rows, a little apart and within the join reach of
    // each other, whatever size the gems have in the world.
    static float spacingFor(const GameObject& gem) {
        const auto* filter = gem.getComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh) return 0.92f;
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Vec3& p : filter->sharedMesh->positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
        const Vec3 scale = gem.lossyScale();
        const float span = std::max((hi.x - lo.x) * scale.x, (hi.y - lo.y) * scale.y);
        return std::isfinite(span) ? std::clamp(span * 1.03f, 0.4f, 0.98f) : 0.92f;
    }

    Vec2 screenOf(const Gem* g) const {
        return Vec2(engine->mainCamera()->worldToScreenPoint(g->gameObject().position()));
    }

    // The gems of the densest cut that the join rule links, from the lowest one,
    // each next to one met before: the order a swipe takes them in.
    std::vector<Gem*> chainPath() const {
        const float reach = 1.0f;
        std::vector<Gem*> mine;
        for (Gem* g : gems)
            if (g && g->color == colour && !g->disappear) mine.push_back(g);
        if (mine.empty()) return {};
        std::sort(mine.begin(), mine.end(),
                  [](Gem* a, Gem* b) { return a->gameObject().position().y < b->gameObject().position().y; });
        std::vector<Gem*> path = {mine.front()};
        std::vector<bool> in(mine.size(), false);
        in[0] = true;
        for (std::size_t k = 0; k < path.size(); ++k)
            for (std::size_t j = 0; j < mine.size(); ++j)
                if (!in[j] && glm::distance(mine[j]->gameObject().position(), path[k]->gameObject().position()) < reach) {
                    in[j] = true;
                    path.push_back(mine[j]);
                }
        return path;
    }

    // One frame of play, timed: the engine's frame, then both drawings in turns.
    FrameCost frame() {
        FrameCost c;
        const double t0 = threadMs();
        runner->frames(1);
        c.engineMs = threadMs() - t0;
        c.pieces = engine->physics3d().pieces().size();
        if (drawing) {
            const std::uint64_t first = frameNo++ % 3;
            const std::uint64_t textsBefore = window->stats().textRenders;
            for (std::uint64_t k = 0; k < 3; ++k) {
                const double d0 = threadMs();
                if (windowOnly && (first + k) % 3 != 0) continue;
                switch ((first + k) % 3) {
                    case 0: window->renderChanges(*engine), c.windowMs = threadMs() - d0; break;
                    case 1:
                        if (library) library->renderChanges(*engine), c.libraryMs = threadMs() - d0;
                        break;
                    default: display->render(*engine), c.offscreenMs = threadMs() - d0; break;
                }
            }
            c.texts = window->stats().textRenders - textsBefore;
            c.triangles = window->stats().triangles;
        }
        c.index = int(costs.size());
        costs.push_back(c);
        return c;
    }

    // The swipe: down on the path's first gem, over each next one long enough for
    // a physics step to see it, then up. Returns how many gems the chain took.
    std::size_t swipeAndRelease(const std::vector<Gem*>& path, int holdFrames = 2) {
        if (path.empty()) return 0;
        runner->press(screenOf(path.front()));
        frame();
        for (std::size_t k = 1; k < path.size(); ++k) {
            runner->pointer(screenOf(path[k]));
            for (int f = 0; f < holdFrames; ++f) frame();
        }
        const std::size_t taken = main->current_chain.size();
        runner->release();
        frame();
        return taken;
    }

    // Frames until the chain is gone and its last pieces with it.
    void playOut(int maxFrames = 600) {
        for (int f = 0; f < maxFrames; ++f) {
            frame();
            if (!main->chain_in_progress && engine->physics3d().pieces().empty()) break;
        }
        for (int f = 0; f < 3; ++f) frame();
    }
};

}  // namespace bench
