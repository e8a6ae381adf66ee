#pragma once
// A player without a mouse: steers the drawn cursor with direction keys to the
// gems of the longest chain, holds the press key across them, and plays on until
// the next stage's message shows. The keys are whatever `hold` presses: the
// keyboard's, or a game controller's buttons.
#include <cmath>
#include <functional>
#include <vector>

#include "app/chain_finder.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/physics2d.h"
#include "state/global_objects.h"

namespace plk::test {

struct KeyedPlayer {
    Engine& engine;
    Main& main;
    GlobalObjects& globals;
    std::function<void(int)> frames;         // runs frames as the window's loop does
    std::function<void(Key, bool)> hold;     // Left, Right, Up, Down, Press
    int chains = 0;

    Vec2 pointer() { return engine.input().pointerPosition(); }
    Vec2 screenOf(const Gem& g) { return Vec2(engine.mainCamera()->worldToScreenPoint(g.gameObject().position())); }

    bool steerTo(const std::function<Vec2()>& to, float near = 6.0f, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            const Vec2 d = to() - pointer();
            const bool there = std::abs(d.x) <= near && std::abs(d.y) <= near;
            hold(Key::Right, !there && d.x > near);
            hold(Key::Left, !there && d.x < -near);
            hold(Key::Up, !there && d.y > near);
            hold(Key::Down, !there && d.y < -near);
            if (there) return true;
            frames(1);
        }
        return false;
    }

    // Plays until `stage`'s message shows, at most `rounds` chains or waits.
    bool playUntilMessageOf(int stage, int rounds = 200) {
        auto settled = [](Gem* g) {
            auto* body = g->gameObject().getComponent<RigidBody2D>();
            return !g->disappear && g->has_hit_ground && (!body || glm::length(body->velocity()) < 0.3f);
        };
        for (int round = 0; round < rounds; ++round) {
            if (globals.messagebox_active && globals.current_stage == stage) return true;
            std::vector<Gem*> gems;
            for (auto& ref : main.live_gems)
                if (Gem* g = ref.get(); g && settled(g)) gems.push_back(g);
            if (gems.empty()) {
                frames(10);
                continue;
            }
            std::vector<ChainCandidate> pile;
            for (Gem* g : gems) pile.push_back({g->color, g->gameObject().position(), g->select_sound_allowed});
            // Held by reference: a gem of the chain may go while the cursor steers to another.
            std::vector<Ref<Gem>> held(gems.begin(), gems.end());
            bool pressed = false;
            for (std::size_t i : longestChain(pile)) {
                const Ref<Gem>& target = held[i];
                if (!target) break;
                if (!steerTo([&] { return target ? screenOf(*target) : pointer(); })) break;
                if (!pressed) {
                    hold(Key::Press, true);
                    pressed = true;
                }
                frames(3);  // the swipe test runs on physics steps
            }
            hold(Key::Press, false);
            frames(3);
            ++chains;
        }
        return globals.messagebox_active && globals.current_stage == stage;
    }
};

// Stage 1 after its welcome message and that message's OK, as the window's control does.
inline void startStageOne(Main& main, GlobalObjects& globals, const std::function<void(int)>& frames) {
    globals.current_stage = 1;
    main.NewGame(false, true, false);
    frames(1);
    globals.messagebox_active = false;
    globals.pause = false;
    main.NewGame(false, false, false);
    frames(1);
}

}  // namespace plk::test
