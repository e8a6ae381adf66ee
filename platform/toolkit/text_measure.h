#pragma once
// Text measurement and line layout. The toolkit wraps and fits a label's text
// with the measurer installed in the label's engine; the desktop backend installs
// one backed by its font, headless runs keep the approximate default so layouts
// stay repeatable.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plk {
class Engine;
}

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

// Installs `m` for every label of the engine (null: back to the approximate default).
void setTextMeasurer(Engine& engine, std::shared_ptr<const TextMeasurer> m);
const TextMeasurer& textMeasurer(const Engine& engine);
// Grows whenever the engine's measurer changes, so cached layouts know to redo themselves.
unsigned textMeasurerGeneration(const Engine& engine);
// The estimate, for text that belongs to no engine.
const TextMeasurer& approximateTextMeasurer();

// Splits at "\n", then wraps each paragraph at spaces to `wrapWidth` pixels
// (0: no wrapping). A word wider than the width is broken between characters.
std::vector<std::string> wrapText(std::string_view utf8, float sizePx, bool bold, float wrapWidth,
                                  const TextMeasurer& m);

// Number of code points; invalid bytes count one each.
size_t utf8Length(std::string_view s);

}  // namespace plk::ui
