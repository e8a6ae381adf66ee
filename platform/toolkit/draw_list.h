#pragma once
// What the interface toolkit asks a backend to draw in one frame: a flat list
// of items, back to front (draw in list order, later items on top).
//
// Coordinates are screen pixels from the BOTTOM-left corner, like pointer input
// and camera screen points everywhere else in the game. A rect's (x, y) is its
// bottom-left corner. Colours are straight (not premultiplied) RGBA 0..1, with
// the widget's inherited alpha already multiplied into `color.a`.
//
// Text is laid out by the toolkit: each run carries its lines already wrapped
// and aligned (measured with the engine's TextMeasurer, see text_measure.h),
// so a backend only rasterises each line at its place. Build the list with
// ui::buildDrawList(Engine&) from toolkit.h.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"

namespace plk::ui {

struct Rect {
    float x = 0.0f;  // left
    float y = 0.0f;  // bottom
    float w = 0.0f;
    float h = 0.0f;

    float left() const { return x; }
    float right() const { return x + w; }
    float bottom() const { return y; }
    float top() const { return y + h; }
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool empty() const { return w <= 0.0f || h <= 0.0f; }
    // The overlap of two rects; empty (w or h 0) when they do not meet.
    Rect intersect(const Rect& o) const {
        float l = x > o.x ? x : o.x, b = y > o.y ? y : o.y;
        float r = right() < o.right() ? right() : o.right();
        float t = top() < o.top() ? top() : o.top();
        return Rect{l, b, r > l ? r - l : 0.0f, t > b ? t - b : 0.0f};
    }
    bool operator==(const Rect&) const = default;
};

enum class DrawKind : std::uint8_t { Quad, Text, Triangles };

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

// Legibility effect behind text over the playing field.
enum class TextEffect : std::uint8_t { None, Outline, Shadow };

// A filled or textured rectangle.
struct QuadItem {
    Rect rect;
    Color color{1.0f};          // the top colour when `gradient` is set
    bool gradient = false;      // vertical gradient from `color` (top) to `color2` (bottom)
    Color color2{1.0f};
    float cornerRadius = 0.0f;  // pixels; 0 is square corners
    // Image name; empty: a plain fill. A backend looks the name up first among
    // the images made in code (images.h), then as a PNG under the assets folder
    // ("UI/cursor" -> <assets>/UI/cursor.png). The image is tinted by the
    // colour(s) and stretched over the rect.
    std::string image;
    Vec2 uvMin{0.0f, 0.0f};     // image region, (0,0) bottom-left .. (1,1) top-right
    Vec2 uvMax{1.0f, 1.0f};
    float rotation = 0.0f;      // degrees counter-clockwise about the rect's centre
};

// One line of a text run, already placed.
struct TextLine {
    std::string text;  // UTF-8, no line breaks
    float x = 0.0f;    // left edge of the line's ink box, pixels
    float y = 0.0f;    // bottom of the line box (line height tall), pixels
    float width = 0.0f;
};

struct TextItem {
    std::string text;        // the label's whole UTF-8 text as set, "\n" included
    float fontSize = 0.0f;   // pixels (already scaled to the screen)
    float lineHeight = 0.0f; // pixels between line tops
    Color color{1.0f};
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    float wrapWidth = 0.0f;  // pixels; 0: no wrapping
    bool bold = false;
    TextEffect effect = TextEffect::None;
    Color effectColor{0.0f, 0.0f, 0.0f, 1.0f};  // as set on the label: a backend multiplies its alpha by color.a
    float effectSize = 1.0f; // outline thickness or shadow offset, pixels (shadow goes right and down)
    Rect box;                // the label's rect
    std::vector<TextLine> lines;
};

// Coloured, optionally textured triangles (swipe trails, custom shapes).
struct Vertex {
    Vec2 position{0.0f};  // pixels, bottom-left origin
    Color color{1.0f};
    Vec2 uv{0.0f};
};
struct TrianglesItem {
    std::vector<Vertex> vertices;  // three per triangle
    std::string image;             // empty: untextured
};

struct DrawItem {
    DrawKind kind = DrawKind::Quad;
    // Clip: when set, nothing outside `clip` is drawn (panels clip their children).
    bool clipped = false;
    Rect clip;
    int depth = 0;                  // the widget's depth, already sorted by; informative
    const void* source = nullptr;   // the widget that made the item (tests and picking)
    QuadItem quad;                  // kind == Quad
    TextItem text;                  // kind == Text
    TrianglesItem triangles;        // kind == Triangles
};

// Widgets at or below this depth (outside any panel) are the backdrop: a backend
// draws their items behind the 3D field, everything else over it.
inline constexpr int kBackdropDepth = -900;

struct DrawList {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<DrawItem> items;
};

}  // namespace plk::ui
