#pragma once
// DejaVu Sans through SDL2_ttf: fonts by pixel size, a text measurer for the
// toolkit, and text textures cached per distinct text, size and weight. Plain text
// is white (the colour is applied when drawing, so one texture serves every
// colour); outlined and shadowed text is composed once into one texture.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/toolkit/text_measure.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace plk {

class FontSet {
public:
    // Font files; empty paths take DejaVu Sans wherever the machine's font folders
    // have it (bold falls back to regular). A font that is missing or does not open
    // is reported once and its text is left out.
    FontSet(std::string regularPath = {}, std::string boldPath = {});
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Sizes are whole pixels from 1 to 512. Null when the font file is unusable.
    // The pointer serves until the next call: at most kMaxOpen sizes stay open,
    // the least recently used closed first, and all of them are read from the
    // font's bytes in memory, so no size holds a file open.
    TTF_Font* font(int sizePx, bool bold);
    static int pixelSize(float sizePx);
    static constexpr std::size_t kMaxOpen = 24;
    std::size_t openFonts() const { return fonts_.size(); }

private:
    struct Open {
        TTF_Font* font = nullptr;
        std::uint64_t lastUsed = 0;
    };
    std::string paths_[2];
    std::string bytes_[2];  // the files' contents, read once
    bool read_[2] = {false, false};
    bool reported_[2] = {false, false};
    std::map<std::pair<int, bool>, Open> fonts_;
    std::uint64_t uses_ = 0;
    bool ttfReady_ = false;
};

// Measures with the very font the text is drawn with.
class TtfTextMeasurer : public ui::TextMeasurer {
public:
    explicit TtfTextMeasurer(std::shared_ptr<FontSet> fonts) : fonts_(std::move(fonts)) {}
    float width(std::string_view utf8, float sizePx, bool bold) const override;
    float lineHeight(float sizePx) const override;

private:
    std::shared_ptr<FontSet> fonts_;
};

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int padLeft = 0;  // pixels of outline or shadow left of and above the text itself
    int padTop = 0;
    int textHeight = 0;  // the text's own line, without its outline or shadow
};

// The outline or shadow composed into a text texture, with both colours baked in
// (straight RGB; the alpha comes from drawing). None: a plain white texture.
struct TextLook {
    int effect = 0;      // 0 none, 1 outline, 2 shadow
    int size = 0;        // whole pixels
    std::uint32_t fill = 0;    // 0xRRGGBB
    std::uint32_t effectRgba = 0;
    auto operator<=>(const TextLook&) const = default;
};

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, std::shared_ptr<FontSet> fonts) : renderer_(renderer), fonts_(std::move(fonts)) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The texture of one line; empty text or no font gives no texture.
    const TextTexture& get(std::string_view text, float sizePx, bool bold, const TextLook& look = {});
    // Called once a frame: texts unused for a while are let go once the cache is large.
    void endFrame();
    size_t size() const { return entries_.size(); }
    // How many textures were rendered since the start (tests check the caching).
    std::uint64_t renderCount() const { return renders_; }

private:
    struct Entry { TextTexture tex; std::uint64_t lastUsed = 0; };
    using Key = std::tuple<std::string, int, bool, TextLook>;
    SDL_Renderer* renderer_;
    std::shared_ptr<FontSet> fonts_;
    std::map<Key, Entry, std::less<>> entries_;
    std::uint64_t frame_ = 0;
    std::uint64_t renders_ = 0;
};

}  // namespace plk
