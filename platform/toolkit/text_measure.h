#pragma once
// Text measurement and line layout. The toolkit wraps and fits label text with
// the installed measurer; the desktop backend installs one backed by its font,
// headless runs keep the approximate default so layouts stay repeatable.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plk::ui {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Advance width in pixels of a UTF-8 string (no line breaks) at `sizePx`.
    virtual float width(std::string_view utf8, float sizePx, bool bold) const = 0;
    // Distance between the tops of two lines at `sizePx`.
    virtual float lineHeight(float sizePx) const = 0;
};

// A font-less estimate from the character classes (narrow, wide, capitals).
class ApproximateTextMeasurer : public TextMeasurer {
public:
    float width(std::string_view utf8, float sizePx, bool bold) const override;
    float lineHeight(float sizePx) const override { return sizePx * 1.2f; }
};

// Installs `m` for every label (null: back to the approximate default).
void setTextMeasurer(std::shared_ptr<const TextMeasurer> m);
const TextMeasurer& textMeasurer();
// Grows whenever the measurer changes, so cached layouts know to redo themselves.
unsigned textMeasurerGeneration();

// Splits at "\n", then wraps each paragraph at spaces to `wrapWidth` pixels
// (0: no wrapping). A word wider than the width is broken between characters.
std::vector<std::string> wrapText(std::string_view utf8, float sizePx, bool bold, float wrapWidth,
                                  const TextMeasurer& m);

// Number of code points; invalid bytes count one each.
size_t utf8Length(std::string_view s);

}  // namespace plk::ui
