// Objects by the hundred in the game's own scene: cloning a gem template into the
// field and destroying the clones again, with the heap blocks each clone takes.
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "scene/game_scene.h"

#include "allocation_count.h"

namespace {

using namespace plk;

// Sorts its own copy, so the caller's samples keep their order. The list must not be empty; an
// even count gives the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    Engine engine;
    HeadlessRunner run(engine);
    buildGameScene(engine, SceneConfig{});
    run.frames(2);
    GameObject* gem = engine.find("gem pool") ? engine.find("gem pool")->findChild("gem red") : nullptr;
    GameObject* live = engine.find("live gems");
    if (!gem || !live) {
        std::fprintf(stderr, "bench_objects: the scene has no \"gem red\" template or \"live gems\"\n");
        return 1;
    }

    constexpr int kCount = 480;
    std::vector<double> makeUs, destroyUs;
    std::vector<double> blocksPerClone;
    // An odd number of repetitions makes the median a real sample, the eighth smallest of 15.
    for (int rep = 0; rep < 15; ++rep) {
        std::vector<GameObject*> made;
        // Reserved before the count and the clock start, so the list's growth is charged to
        // neither.
        made.reserve(kCount);
        const std::uint64_t before = bench::allocations();
        auto t0 = std::chrono::steady_clock::now();
        // Rows of eight, 0.9 apart: clone 479 lands at x = 3.5, y = 59 * 0.9 = 53.1.
        for (int i = 0; i < kCount; ++i)
            made.push_back(engine.clone(*gem, Vec3(float(i % 8) - 3.5f, float(i / 8) * 0.9f, 0.0f), identityRotation(), live));
        auto t1 = std::chrono::steady_clock::now();
        // An average over the batch: 48 blocks beyond the clones' own would add 0.1. The counter
        // is read before push_back can allocate.
        blocksPerClone.push_back(double(bench::allocations() - before) / kCount);
        for (GameObject* o : made) engine.destroy(o);
        auto t2 = std::chrono::steady_clock::now();
        run.frames(1);  // the destruction point
        auto t3 = std::chrono::steady_clock::now();
        makeUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // Destroy calls plus the whole frame after them, so the scene's ordinary frame work is in
        // the per-gem figure too.
        destroyUs.push_back(std::chrono::duration<double, std::micro>((t3 - t2) + (t2 - t1)).count());
    }
    std::printf("objects: %d gem clones into the field of the game's scene, median of 15\n", kCount);
    std::printf("  clone    %8.0f us  (%.2f us a gem)\n", median(makeUs), median(makeUs) / kCount);
    std::printf("  destroy  %8.0f us  (%.2f us a gem, one frame included)\n", median(destroyUs),
                median(destroyUs) / kCount);
    std::printf("  heap blocks a clone   %.1f  (aim: a small fixed number; the same for every clone)\n",
                median(blocksPerClone));
    return 0;
}
