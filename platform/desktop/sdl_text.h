#pragma once
// DejaVu Sans through SDL2_ttf: fonts by pixel size, a text measurer for the
// toolkit, and white text textures cached per distinct text, size and weight (the
// colour is applied when drawing, so one texture serves every colour).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/toolkit/text_measure.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace plk {

class FontSet {
public:
    // Font files; empty paths take the build's DejaVu Sans. A font that does not
    // open is reported once and its text is left out.
    FontSet(std::string regularPath = {}, std::string boldPath = {});
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Sizes are whole pixels from 1 to 512. Null when the font file is unusable.
    TTF_Font* font(int sizePx, bool bold);
    static int pixelSize(float sizePx);

private:
    std::string paths_[2];
    bool reported_[2] = {false, false};
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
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
};

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, std::shared_ptr<FontSet> fonts) : renderer_(renderer), fonts_(std::move(fonts)) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The white texture of one line; empty text or no font gives no texture.
    const TextTexture& get(const std::string& text, float sizePx, bool bold);
    // Called once a frame: texts unused for a while are let go once the cache is large.
    void endFrame();
    size_t size() const { return entries_.size(); }
    // How many textures were rendered since the start (tests check the caching).
    std::uint64_t renderCount() const { return renders_; }

private:
    struct Entry { TextTexture tex; std::uint64_t lastUsed = 0; };
    SDL_Renderer* renderer_;
    std::shared_ptr<FontSet> fonts_;
    std::map<std::tuple<std::string, int, bool>, Entry, std::less<>> entries_;
    std::uint64_t frame_ = 0;
    std::uint64_t renders_ = 0;
};

}  // namespace plk
