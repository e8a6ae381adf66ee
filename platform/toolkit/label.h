#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/fresh.h"
#include "platform/toolkit/widget.h"

namespace plk::ui {

// Horizontal alignment, vertical alignment and effects are those of the draw list.
enum class Overflow {
    Wrap,          // wrapped to the width (when `wrap`), may run past the height
    ResizeHeight,  // wrapped to the width, the height grows or shrinks to the text
    Shrink,        // the font shrinks until the text fits the box
};

// Text. UTF-8 with "\n" line breaks; lines wrap at spaces inside the width.
class Label : public Widget {
    PLK_COMPONENT(Label)
public:
    WidgetKind kind() const override { return WidgetKind::Label; }
    std::string text;
    float fontSize = 32.0f;  // UI units
    HAlign align = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = true;
    bool bold = false;
    Overflow overflow = Overflow::Wrap;
    TextEffect effect = TextEffect::None;
    Color effectColor{0.0f, 0.0f, 0.0f, 1.0f};
    float effectDistance = 2.0f;  // UI units

    // The text laid out in local UI units (lines top to bottom), at the font
    // size actually used (smaller than fontSize when shrunk).
    struct Layout {
        std::vector<std::string> lines;
        std::vector<float> widths;
        float fontSize = 0.0f;
        float lineHeight = 0.0f;
        float height() const { return lineHeight * static_cast<float>(lines.size()); }
    };
    const Layout& layout() const;
    // For ResizeHeight: sets the height to the text's now.
    void fitHeight();

private:
    struct Cache {
        std::string text;
        float fontSize = -1.0f, width = -1.0f, height = -1.0f;
        bool wrap = false, bold = false;
        Overflow overflow = Overflow::Wrap;
        unsigned generation = 0;
        Layout layout;
    };
    mutable Fresh<std::shared_ptr<Cache>> cache_;
};

}  // namespace plk::ui
