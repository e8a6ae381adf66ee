// The toolkit's share of a frame: its dispatch (anchors, pointer), its tween
// phase and building the draw list, for the game's real main menu and for a
// screen of 300 widgets. Prints medians in microseconds and the heap
// allocations each part makes per frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/panel.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"
#include "scene/game_scene.h"

#include "allocation_count.h"

namespace {

using namespace plk;
using Clock = std::chrono::steady_clock;

// Splits the toolkit's systems out of the frame: timers are added around them in
// each phase, before anything else can add its own systems.
struct Probe {
    Clock::time_point t0;
    double dispatchUs = 0.0, tweensUs = 0.0;
    std::uint64_t a0 = 0, dispatchAllocs = 0, tweensAllocs = 0;

    void install(Engine& e) {
        e.addSystem(FramePhase::Dispatch, [this] { begin(); });
        e.addSystem(FramePhase::Tweens, [this] { begin(); });
        ui::installToolkit(e);
        e.addSystem(FramePhase::Dispatch, [this] { end(dispatchUs, dispatchAllocs); });
        e.addSystem(FramePhase::Tweens, [this] { end(tweensUs, tweensAllocs); });
    }
    void begin() {
        a0 = bench::allocations();
        t0 = Clock::now();
    }
    void end(double& us, std::uint64_t& allocs) {
        us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        allocs = bench::allocations() - a0;
    }
};

EngineConfig config() {
    EngineConfig c;
    c.assetsDir = PLK_TEST_ASSETS_DIR;
    c.systemLanguage = "en";
    return c;
}

// 300 widgets in the shapes a game screen has: buttons with a fill and a
// caption, score labels, a clipping panel of rows, anchored corners and fading tweens.
void build300(Engine& e) {
    GameObject* root = e.createObject("UI Root");
    root->addComponent<ui::UIRoot>();
    GameObject* panel = e.createObject("Panel", root);
    auto* p = panel->addComponent<ui::Panel>();
    p->setDimensions(500.0f, 600.0f);
    p->depth = 5;
    int made = 1;
    for (int i = 0; made < 300; ++i) {
        GameObject* parent = i % 3 == 0 ? panel : root;
        GameObject* o = e.createObject("Row " + std::to_string(i), parent);
        o->setLocalPosition(Vec3(float(i % 5) * 90.0f - 180.0f, 400.0f - float(i / 5) * 40.0f, 0.0f));
        auto* t = o->addComponent<ui::Texture>();
        t->setDimensions(80.0f, 34.0f);
        t->cornerRadius = 8.0f;
        t->depth = i % 4;
        ++made;
        if (i % 2 == 0 && made < 300) {
            o->addComponent<ui::Button>();
            ++made;
        }
        if (made < 300) {
            GameObject* c = e.createObject("Caption", o);
            auto* l = c->addComponent<ui::Label>();
            l->text = i % 3 ? "Play " + std::to_string(i) : "12,345";
            l->fontSize = 20.0f;
            l->setDimensions(80.0f, 30.0f);
            l->depth = 5;
            ++made;
            if (i % 10 == 0) {
                l->anchorUpdate = ui::AnchorUpdate::OnUpdate;
                l->setAnchorTarget(o);
            }
        }
        if (i % 8 == 0) {
            auto* tw = o->addComponent<ui::TweenAlpha>();
            tw->from = 1.0f;
            tw->to = 0.5f;
            tw->duration = 1e6f;  // runs for the whole bench
            tw->playForward();
        }
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Figures {
    std::vector<double> dispatch, tweens, drawList, total;
    std::vector<double> dispatchAllocs, tweensAllocs, drawAllocs;
};

void frameOnce(Engine& e, HeadlessRunner& run, Probe& probe, Figures& f) {
    run.frames(1);
    const std::uint64_t a = bench::allocations();
    const auto t = Clock::now();
    const ui::DrawList& list = ui::buildDrawList(e);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t).count();
    const std::uint64_t allocs = bench::allocations() - a;
    if (list.items.empty()) std::fprintf(stderr, "empty draw list\n");
    f.dispatch.push_back(probe.dispatchUs);
    f.tweens.push_back(probe.tweensUs);
    f.drawList.push_back(us);
    f.total.push_back(probe.dispatchUs + probe.tweensUs + us);
    f.dispatchAllocs.push_back(double(probe.dispatchAllocs));
    f.tweensAllocs.push_back(double(probe.tweensAllocs));
    f.drawAllocs.push_back(double(allocs));
}

void report(const char* name, const Figures& f, size_t items) {
    std::printf("%-12s dispatch %7.1f us  tweens %7.1f us  draw list %7.1f us  toolkit total %7.1f us"
                "  (%.1f%% of a 16.7 ms frame)\n",
                name, median(f.dispatch), median(f.tweens), median(f.drawList), median(f.total),
                median(f.total) / 166.67);
    std::printf("%-12s allocations per frame: dispatch %.0f  tweens %.0f  draw list %.0f  (aim 0); %zu draw items\n",
                name, median(f.dispatchAllocs), median(f.tweensAllocs), median(f.drawAllocs), items);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    Engine menu(config());
    HeadlessRunner menuRun(menu);
    Probe menuProbe;
    menuProbe.install(menu);
    buildGameScene(menu, SceneConfig{});
    Engine many(config());
    HeadlessRunner manyRun(many);
    Probe manyProbe;
    manyProbe.install(many);
    build300(many);
    // Past the start-up's slides and first layouts.
    menuRun.frames(120);
    manyRun.frames(120);
    Figures fm, f3;
    for (int i = 0; i < frames; ++i) {  // interleaved, so both see the same machine
        frameOnce(menu, menuRun, menuProbe, fm);
        frameOnce(many, manyRun, manyProbe, f3);
    }
    report("main menu", fm, ui::buildDrawList(menu).items.size());
    report("300 widgets", f3, ui::buildDrawList(many).items.size());
}
