// Text drawn at many sizes over a long run keeps a bounded number of fonts open
// and no file handle per size, and every size still measures as it did.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "platform/desktop/sdl_text.h"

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

}  // namespace
