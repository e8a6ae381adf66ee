// The same frames of one game drawn through SDL's accelerated renderer and
// through the software one, in two real windows on an X server, come out alike.
// It needs an X server with OpenGL (Xvfb and Mesa will do): tests/e2e/renderers.sh
// runs it with PLK_X_TESTS set; without that it is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/autoplayer.h"
#include "game/main.h"
#include "platform/draw/picture.h"
#include "platform/desktop/window_display.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"

namespace plk {
namespace {

struct Difference {
    double shareOff = 0.0;  // pixels off by more than a step in any channel
    double mean = 0.0;      // mean difference per channel
    double worstBlock = 0.0;  // the largest difference of a 16x16 block's mean colour
};

// Triangle edges and glyphs may fall a pixel apart between two rasterisers; over
// a block of 16x16 that averages out, while a gem, a text or a colour amiss does not.
double worstBlock(const Picture& a, const Picture& b) {
    double worst = 0.0;
    for (int by = 0; by + 16 <= a.height; by += 16)
        for (int bx = 0; bx + 16 <= a.width; bx += 16)
            for (int c = 0; c < 3; ++c) {
                int sa = 0, sb = 0;
                for (int y = by; y < by + 16; ++y)
                    for (int x = bx; x < bx + 16; ++x) {
                        const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 4 + size_t(c);
                        sa += a.rgba[i];
                        sb += b.rgba[i];
                    }
                worst = std::max(worst, std::abs(sa - sb) / 256.0);
            }
    return worst;
}

Difference compare(const Picture& a, const Picture& b, int step) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.rgba.empty()) return {1.0, 255.0};
    std::uint64_t off = 0, total = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int diff = std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
            total += std::uint64_t(diff);
            worst = std::max(worst, diff);
        }
        off += worst > step;
    }
    const double pixels = double(a.rgba.size() / 4);
    d.shareOff = double(off) / pixels;
    d.mean = double(total) / (pixels * 3.0);
    d.worstBlock = worstBlock(a, b);
    return d;
}

// The tolerance: at most 5% of the pixels (edges) off by more than 48 in a
// channel, a mean difference of at most 4 of 255, and no 16x16 block whose mean
// colour is off by 40 or more.
constexpr double kMostPixelsOff = 0.05, kMostMean = 4.0, kMostBlock = 40.0;

TEST(GpuAndSoftware, DrawTheSameFramesOfAGameAlike) {
    if (!std::getenv("PLK_X_TESTS") || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (PLK_X_TESTS)";
    DisplayConfig dc;
    dc.width = 540;
    dc.height = 960;
    dc.vsync = false;
    dc.fitToDesktop = false;
    dc.assetsDir = PLK_TEST_ASSETS_DIR;
    // A capture draws the whole frame afresh: the frames between are not drawn.
    dc.draw = false;
    WindowOptions gpuAsked, softwareAsked;
    gpuAsked.renderer = RendererChoice::Gpu;
    softwareAsked.renderer = RendererChoice::Software;
    auto gpu = WindowDisplay::open(dc, gpuAsked);
    auto software = WindowDisplay::open(dc, softwareAsked);
    ASSERT_TRUE(gpu && software);
    ASSERT_EQ(software->rendererName(), "software");
    if (gpu->rendererName() == "software") GTEST_SKIP() << "no accelerated renderer: " << gpu->rendererReason();
    std::printf("accelerated: %s (%s)\n", gpu->rendererName().c_str(), gpu->rendererReason().c_str());

    EngineConfig c = test::withGameAssets();
    c.audio = std::make_unique<RecordingAudioDevice>();
    c.seed = 11;
    Engine engine(std::move(c));
    HeadlessRunner run(engine);
    gpu->attach(engine);
    software->attach(engine);
    buildGameScene(engine, {});
    Autoplayer player(engine, AutoplayOptions{0, true});
    // The menu, a full pile, and chains shattering: the same frame, both ways.
    // Edges of triangles and text may fall a pixel apart; the picture must not.
    int checked = 0;
    for (int frame = 1; frame <= 900; ++frame) {
        player.beforeFrame();
        run.frames(1);
        if (frame != 30 && frame % 150 != 0) continue;
        const Picture a = gpu->capture(), b = software->capture();
        const Difference d = compare(a, b, 48);
        std::printf("frame %d: %.3f%% of pixels off by more than 48, mean difference %.3f, worst 16x16 block %.1f\n",
                    frame, 100.0 * d.shareOff, d.mean, d.worstBlock);
        EXPECT_LT(d.shareOff, kMostPixelsOff) << "frame " << frame;
        EXPECT_LT(d.mean, kMostMean) << "frame " << frame;
        EXPECT_LT(d.worstBlock, kMostBlock) << "frame " << frame;
        ++checked;
        if (::testing::Test::HasFailure()) {
            savePng(a, "/tmp/plinkora-gpu-frame.png");
            savePng(b, "/tmp/plinkora-software-frame.png");
            break;
        }
    }
    EXPECT_EQ(checked, 7);
    EXPECT_GT(findGlobalObjects(engine)->current_score, 0) << "chains were played and shattered";
}

}  // namespace
}  // namespace plk
