/*
 * Lays out a label's text with a measurer and keeps the result until one of its inputs changes.
 * layout() wraps, measures and, for Shrink, retries at smaller sizes; fitHeight() writes the
 * laid-out height back into the widget.
 */
#include "platform/toolkit/label.h"

#include <algorithm>

#include "platform/toolkit/text_measure.h"

namespace plk::ui {

const Label::Layout& Label::layout() const {
    auto& c = cache_.value;
    if (!c) c = std::make_shared<Cache>();
    // A label measures with its own engine's measurer; one outside any scene, with the estimate.
    const Engine* e = owner() ? &engine() : nullptr;
    const unsigned gen = e ? textMeasurerGeneration(*e) : 0;
    // The height counts only for Shrink, so fitHeight() changing it does not discard the layout it
    // was taken from.
    if (c->generation == gen && c->text == text && c->fontSize == fontSize && c->width == width &&
        c->wrap == wrap && c->bold == bold && c->overflow == overflow &&
        (overflow != Overflow::Shrink || c->height == height))
        return c->layout;
    const TextMeasurer& m = e ? textMeasurer(*e) : approximateTextMeasurer();
    Layout out;
    float fs = std::max(0.0f, fontSize);
    for (int tries = 0; tries < 40; ++tries) {
        out.lines = wrapText(text, fs, bold, wrap ? width : 0.0f, m);
        out.widths.clear();
        float widest = 0.0f;
        for (auto& l : out.lines) {
            out.widths.push_back(m.width(l, fs, bold));
            widest = std::max(widest, out.widths.back());
        }
        out.fontSize = fs;
        out.lineHeight = m.lineHeight(fs);
        if (overflow != Overflow::Shrink) break;
        const bool fits = out.height() <= height + 0.01f && widest <= width + 0.01f;
        // Each retry wraps again at 92% of the size, 32 to 29.44 to about 27.08; a size under 4 is
        // kept even if the text still does not fit.
        if (fits || fs < 4.0f) break;
        fs *= 0.92f;
    }
    *c = Cache{text, fontSize, width, height, wrap, bold, overflow, gen, std::move(out)};
    return c->layout;
}

void Label::fitHeight() { height = layout().height(); }

}  // namespace plk::ui
