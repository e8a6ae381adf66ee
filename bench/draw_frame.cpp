// One drawn frame of a full field: 60 gems in a pile, the container and a HUD on
// top, drawn offscreen by SDL's software renderer at 540 x 960.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "platform/desktop/display.h"
#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/camera.h"
#include "platform/toolkit/toolkit.h"
#include "scene/gem_meshes.h"

namespace {

using namespace plk;

void buildField(Engine& e) {
    GameObject* cam = e.createObject("Main Camera");
    cam->setPosition(Vec3(0.0f, 0.0f, -10.0f));
    cam->addComponent<Camera>();
    // Ten rows of six, staggered like a settled pile, each gem turned its own way.
    for (int i = 0; i < 60; ++i) {
        int row = i / 6, col = i % 6;
        auto color = kGemColorWords[(i * 5 + row) % kGemColorWords.size()];
        GameObject* g = e.createObject("gem");
        g->setPosition(Vec3(-2.5f + col * 0.95f + (row % 2) * 0.45f, -4.2f + row * 0.85f, 0.0f));
        g->setRotation(rotationZ(float(i * 37 % 360)));
        g->addComponent<MeshFilter>()->sharedMesh = sharedGemMesh(color);
        auto* r = g->addComponent<MeshRenderer>();
        r->setMaterials(gemMaterials(color));
        if (i % 9 == 0) r->material().setFloat("_GlowStrength", 0.15f);
    }
    // A HUD: a bar with a few labels and two buttons.
    GameObject* root = e.createObject("UI Root");
    root->addComponent<ui::UIRoot>();
    GameObject* bar = e.createObject("hud", root);
    bar->setLocalPosition(Vec3(0.0f, 425.0f, 0.0f));
    auto* back = bar->addComponent<ui::Texture>();
    back->width = 510.0f;
    back->height = 90.0f;
    back->cornerRadius = 26.0f;
    back->gradient = true;
    const char* texts[] = {"Score 12,450", "Stage 21", "0:42", "Pause", "Shake"};
    for (int i = 0; i < 5; ++i) {
        GameObject* o = e.createObject(texts[i], bar);
        o->setLocalPosition(Vec3(-200.0f + i * 100.0f, 0.0f, 0.0f));
        if (i >= 3) {
            auto* t = o->addComponent<ui::Texture>();
            t->width = 90.0f;
            t->height = 60.0f;
            t->cornerRadius = 30.0f;
            t->color = Color(1.0f, 0.6f, 0.3f, 1.0f);
            o->addComponent<ui::Button>();
        }
        auto* l = o->addComponent<ui::Label>();
        l->text = texts[i];
        l->fontSize = 24.0f;
        l->color = i >= 3 ? Color(1.0f) : Color(0.35f, 0.25f, 0.6f, 1.0f);
        l->width = 100.0f;
        l->height = 40.0f;
    }
}

void BM_DrawFullField(benchmark::State& state) {
    Engine engine;
    DisplayConfig c;
    c.headless = true;
    auto display = Display::create(c);
    if (!display) {
        state.SkipWithError("no offscreen display");
        return;
    }
    buildField(engine);
    engine.frame(1.0 / 60.0);
    display->draw(engine);  // warm the text cache, as a running game has
    for (auto _ : state) display->draw(engine);
    // PLK_BENCH_PICTURE=file.png keeps a picture of the field, to look at.
    if (const char* path = std::getenv("PLK_BENCH_PICTURE")) display->screenshot(path);
    state.counters["triangles"] = double(display->stats().triangles);
    state.counters["ui_items"] = double(display->stats().overlayItems);
}
BENCHMARK(BM_DrawFullField)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Share : benchmark::ConsoleReporter {
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const auto& r : runs) {
                double ms = r.GetAdjustedRealTime();  // in the run's unit, milliseconds
                std::printf("%s: %.2f ms per frame, %.0f%% of a 60 Hz frame (16.7 ms)\n", r.benchmark_name().c_str(),
                            ms, 100.0 * ms / (1000.0 / 60.0));
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
