// Text drawn at many sizes over a long run keeps a bounded number of fonts open
// and no file handle per size, and every size still measures as it did.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "platform/desktop/render/sdl_text.h"
#include "platform/draw/renderer.h"
#include "platform/engine.h"

using namespace plk;

namespace {

std::size_t openFiles() {
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

TEST(FontHandles, EverySizeAndWeightOfALongRunStaysWithinTheBoundAndHoldsNoFileOpen) {
    auto fonts = std::make_shared<FontSet>();
    TtfTextMeasurer measure(fonts);
    const float first = measure.width("Score: 12,345", 28.0f, true);
    if (first == 0.0f) GTEST_SKIP() << "DejaVu Sans is not installed";
    const std::size_t filesBefore = openFiles();
    std::map<std::pair<int, bool>, float> widths;
    // Shrunk labels and tweens go through every size, both weights, again and again.
    for (int round = 0; round < 3; ++round)
        for (int px = 1; px <= 512; px += 3)
            for (bool bold : {false, true}) {
                const float w = measure.width("Grüße, Stage 20", float(px), bold);
                EXPECT_LE(fonts->openFonts(), FontSet::kMaxOpen);
                auto [it, fresh] = widths.emplace(std::make_pair(px, bold), w);
                if (!fresh) {
                    EXPECT_EQ(it->second, w) << px << (bold ? " bold" : "") << ": reopened alike";
                }
            }
    EXPECT_EQ(openFiles(), filesBefore) << "no file handle per size";
    EXPECT_EQ(measure.width("Score: 12,345", 28.0f, true), first);
    EXPECT_GT(widths[std::make_pair(301, true)], widths[std::make_pair(100, true)]);
}

// A font set to a new size, as the oldest open one is once sizes keep coming,
// draws to the pixel as a font opened at that size does: a floating score that
// grows frame by frame through many sizes of both weights, outlined, beside a
// renderer new at every frame.
TEST(FontHandles, AFontSetToANewSizeDrawsAsAFontOpenedAtIt) {
    if (TtfTextMeasurer(std::make_shared<FontSet>()).width("+1", 20.0f, false) == 0.0f)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    Engine engine;
    ui::DrawList list;
    auto overlay = [&](Engine&) { return list; };
    auto grown = Renderer::offscreen(360, 160, "");
    ASSERT_TRUE(grown);
    grown->setOverlay(overlay);
    for (int px = 8; px < 8 + 3 * int(FontSet::kMaxOpen); ++px) {
        list.items.clear();
        ui::DrawItem back;
        back.quad.rect = {0, 0, 360, 160};
        back.quad.color = Color(0.2f, 0.1f, 0.4f, 1.0f);
        back.depth = ui::kBackdropDepth - 1;
        list.items.push_back(back);
        ui::DrawItem score;
        score.kind = ui::DrawKind::Text;
        ui::TextItem& t = score.text;
        t.text = "+" + std::to_string(px * 1500) + " Wg";
        t.fontSize = float(px);
        t.lineHeight = float(px) * 1.2f;
        t.bold = px % 5 < 3;  // a pattern the bound of open fonts does not divide
        t.color = Color(1.0f, 0.85f, 0.2f, 1.0f);
        t.effect = ui::TextEffect::Outline;
        t.effectSize = 2.0f;
        t.box = {10, 10, 340, 140};
        t.lines.push_back({t.text, 10.0f, 20.0f, 340.0f});
        list.items.push_back(score);
        grown->render(engine);
        auto fresh = Renderer::offscreen(360, 160, "");
        ASSERT_TRUE(fresh);
        fresh->setOverlay(overlay);
        fresh->render(engine);
        ASSERT_TRUE(grown->readPixels().rgba == fresh->readPixels().rgba) << px << " px" << (t.bold ? " bold" : "");
    }
    EXPECT_GT(grown->stats().textRenders, 2 * FontSet::kMaxOpen) << "every size drawn anew";
}

}  // namespace
