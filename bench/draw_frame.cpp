// The drawn frame of the real game: the main menu and a full playing field (60
// gems settled in the container, the HUD and a floating score), both built by the
// game's own scene code and drawn offscreen on one core, at 540 x 960 and
// 1080 x 1920. The sides are interleaved frame by frame; figures are medians.
// Also: how fast a headless menu run goes against real time.
//
//   bench_draw_frame [rounds]     PLK_BENCH_PICTURE=prefix keeps prefix_<case>.png
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "figure.h"
#include "played_field.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/camera.h"
#include "platform/headless/offscreen_display.h"
#include "platform/headless/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/widgets.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "ui/floating_messages.h"

namespace {

using namespace plk;
using Clock = std::chrono::steady_clock;
using bench::median;
using bench::threadMs;

constexpr double kFrameMs = 1000.0 / 60.0;

struct Game : bench::PlayedField {
    using PlayedField::PlayedField;

    // The field in play: the menu away, the HUD up, every gem template cloned
    // a few times into the container and left to settle, a score floating.
    void playField() {
        Engine& e = *engine;
        fillPile(60);
        runner->frames(400);
        for (GameObject* base : e.findAll("bonus message base")) {
            GameObject* score = e.clone(*base, Vec3(40.0f, 60.0f, 0.0f), identityRotation(), e.find("UI Root"));
            if (auto* m = score->getComponent<ScoreMessage>()) m->setEnabled(false);
            score->setActive(true);
            score->getComponent<ui::Label>()->text = "+1,250";
        }
        runner->frames(2);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    // One size at a time, the menu and the field side by side.
    struct Case {
        const char* name;
        int w, h;
        double ms = 0.0;
        double cpuMs = 0.0;
    };
    Case cases[] = {{"menu 540x960", 540, 960}, {"field 540x960", 540, 960},
                    {"menu 1080x1920", 1080, 1920}, {"field 1080x1920", 1080, 1920}};
    const char* picture = std::getenv("PLK_BENCH_PICTURE");
    for (int size = 0; size < 2; ++size) {
        Case* pair = &cases[2 * size];
        Game menu(pair[0].w, pair[0].h);
        Game field(pair[1].w, pair[1].h);
        field.playField();
        Game* games[2] = {&menu, &field};
        for (Game* g : games) g->display->render(*g->engine);  // warm the caches, as a running game has
        std::vector<double> ms[2], cpu[2];
        for (int r = 0; r < rounds; ++r)
            for (int k = 0; k < 2; ++k) {
                auto t0 = Clock::now();
                double c0 = threadMs();
                games[k]->display->render(*games[k]->engine);
                cpu[k].push_back(threadMs() - c0);
                ms[k].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
        for (int k = 0; k < 2; ++k) {
            pair[k].ms = median(ms[k]);
            pair[k].cpuMs = median(cpu[k]);
            if (picture)
                games[k]->display->screenshot(std::string(picture) + "_" + (k ? "field" : "menu") + "_" +
                                              std::to_string(pair[k].w) + ".png");
        }
    }
    std::printf("Drawn frame, offscreen, one core; median of %d, interleaved:\n", rounds);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        const double aim = (i < 2 ? 0.12 : 4.0 * 0.12) * kFrameMs;
        std::printf("  %-16s %6.2f ms = %.3f of 16.7 ms   aim: under %.2f ms (%s)  %s", c.name, c.ms, c.ms / kFrameMs, aim,
                    i < 2 ? "0.12 of the frame" : "4 x 0.12 of the frame", c.ms < aim ? "met" : "NOT MET");
        std::printf("   [one core's time %.2f ms]", c.cpuMs);
        if (i >= 2) std::printf("   (%.1f x the 540 x 960 frame)", c.ms / cases[i - 2].ms);
        std::printf("\n");
    }

    // A headless menu run: the game's frames with drawing left to when a picture is asked.
    std::vector<double> speed;
    for (int r = 0; r < 5; ++r) {
        Game g(540, 960);
        const int n = 1200;
        auto t0 = Clock::now();
        g.runner->frames(n);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        speed.push_back(n / 60.0 / s);
    }
    double x = median(speed);
    std::printf("  headless menu run  %6.0f x real time (for comparison; the game's own figure is bench_autoplay's)\n", x);
    bench::printAtMost(3, "drawing the full field at 540 x 960", cases[1].ms / kFrameMs, " of 16.7 ms", 0.12);
    return 0;
}
