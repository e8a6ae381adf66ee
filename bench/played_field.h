#pragma once
// The game as the drawing benchmarks run it: its own engine, scene and offscreen
// display, with the menu slid in; and the field in play, the menu away, the HUD
// up and every gem template cloned into the container a few times over.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "timing.h"
#include "gems/gem.h"
#include "platform/engine.h"
#include "platform/headless/offscreen_display.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "scene/game_scene.h"
#include "state/config.h"

namespace bench {

using namespace plk;

// CPU time of this thread: what one core spent, whatever else the machine runs.
inline double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct PlayedField {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessRunner> runner;
    std::unique_ptr<OffscreenDisplay> display;

    PlayedField(int width, int height) {
        EngineConfig c;
        c.assetsDir = PLK_TEST_ASSETS_DIR;
        c.prefs = Preferences::inMemory();
        c.audio = std::make_unique<RecordingAudioDevice>();
        c.seed = 7;
        c.screenWidth = width;
        c.screenHeight = height;
        engine = std::make_unique<Engine>(std::move(c));
        runner = std::make_unique<HeadlessRunner>(*engine);
        OffscreenDisplay::Config dc;
        dc.width = width;
        dc.height = height;
        dc.assetsDir = PLK_TEST_ASSETS_DIR;
        std::string error;
        display = OffscreenDisplay::create(dc, &error);
        if (!display) {
            std::fprintf(stderr, "no offscreen display: %s\n", error.c_str());
            std::exit(1);
        }
        display->attach(*engine);
        GameConfig gc;
        gc.seed = 7;
        gc.language = "en";
        setGameConfig(*engine, gc);
        buildGameScene(*engine, SceneConfig{});
        runner->frames(180);  // the menu has slid in
    }

    // The menu away, the HUD up, `count` gems cloned from the gem pool into the
    // live gems, rows of six, free to fall; they settle in the frames that follow.
    // With `band`, that many gems in a row share a colour (a chain to swipe).
    std::vector<GameObject*> fillPile(int count, int band = 0) {
        Engine& e = *engine;
        for (const char* name : {"main menu window", "tindle logo", "button facebook", "button twitter"})
            if (GameObject* o = e.find(name)) o->setActive(false);
        for (GameObject* hud : e.findAll("ingame gui panel")) hud->setActive(true);
        GameObject* pool = e.find("gem pool");
        GameObject* live = e.find("live gems");
        std::vector<GameObject*> templates;
        for (GameObject* c : pool->children())
            if (c->getComponent<Gem>()) templates.push_back(c);
        std::vector<GameObject*> gems;
        for (int i = 0; i < count; ++i) {
            const int row = i / 6, col = i % 6;
            Vec3 at(-2.3f + float(col) * 0.92f + float(row % 2) * 0.3f, -4.0f + float(row) * 0.95f, 0.0f);
            const std::size_t pick = band > 0 ? std::size_t(i / band) : std::size_t(i * 5 + row);
            GameObject* g = e.clone(*templates[pick % templates.size()], at,
                                    rotationZ(float(i * 37 % 360)), live);
            g->setActive(true);
            g->getComponent<RigidBody2D>()->setKinematic(false);
            gems.push_back(g);
        }
        return gems;
    }
};

}  // namespace bench
