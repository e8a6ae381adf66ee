/*
 * Renders single lines of text into white textures, caches them by text, pixel size and weight,
 * and measures text with the same fonts. Measurer and cache share one size rounding and one font
 * set, which opens a font from its file on first use and holds it until the set is destroyed. The
 * caller runs endFrame() once a frame, so that textures long out of use can be dropped.
 */
#include "platform/desktop/sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#ifndef PLK_FONT_PATH
// The build may define either path itself; these defaults apply only where it does not.
#define PLK_FONT_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef PLK_FONT_BOLD_PATH
#define PLK_FONT_BOLD_PATH "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif

namespace plk {

FontSet::FontSet(std::string regularPath, std::string boldPath) {
    paths_[0] = regularPath.empty() ? PLK_FONT_PATH : std::move(regularPath);
    paths_[1] = boldPath.empty() ? PLK_FONT_BOLD_PATH : std::move(boldPath);
    ttfReady_ = TTF_Init() == 0;  // counted: every set pairs it with one TTF_Quit
    if (!ttfReady_) std::fprintf(stderr, "plinkora: text is unavailable (%s).\n", TTF_GetError());
}

// Fonts must be closed before TTF_Quit shuts the library down.
FontSet::~FontSet() {
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

// Fractions share a font this way: 19.6 and 20.4 both become 20, while 0 becomes 1.
int FontSet::pixelSize(float sizePx) {
    if (!std::isfinite(sizePx)) return 1;
    return std::clamp(static_cast<int>(std::lround(sizePx)), 1, 512);
}

TTF_Font* FontSet::font(int sizePx, bool bold) {
    if (!ttfReady_) return nullptr;
    sizePx = std::clamp(sizePx, 1, 512);
    auto key = std::make_pair(sizePx, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(paths_[bold].c_str(), sizePx);
    if (!f && !reported_[bold]) {
        reported_[bold] = true;
        std::fprintf(stderr, "plinkora: cannot open the font %s (%s); its text is left out.\n",
                     paths_[bold].c_str(), TTF_GetError());
    }
    // A failed open is stored as null, so that size and weight is not tried again.
    fonts_[key] = f;
    return f;
}

float TtfTextMeasurer::width(std::string_view utf8, float sizePx, bool bold) const {
    TTF_Font* f = fonts_->font(FontSet::pixelSize(sizePx), bold);
    if (!f || utf8.empty()) return 0.0f;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, &h) != 0) return 0.0f;
    return static_cast<float>(w);
}

float TtfTextMeasurer::lineHeight(float sizePx) const {
    TTF_Font* f = fonts_->font(FontSet::pixelSize(sizePx), false);
    // The fallback keeps lines apart when no font opened: 10 px gives 12.
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : sizePx * 1.2f;
}

TextCache::~TextCache() {
    for (auto& [k, e] : entries_)
        if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
}

const TextTexture& TextCache::get(const std::string& text, float sizePx, bool bold) {
    static const TextTexture kNone;
    int px = FontSet::pixelSize(sizePx);
    // The rounded size is the key, so nearly equal sizes share one texture.
    auto key = std::make_tuple(text, px, bold);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        Entry e;
        TTF_Font* f = text.empty() ? nullptr : fonts_->font(px, bold);
        if (f) {
            // White, so that colour and alpha modulation give any colour.
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
            if (s) {
                e.tex.texture = SDL_CreateTextureFromSurface(renderer_, s);
                e.tex.width = s->w;
                e.tex.height = s->h;
                SDL_FreeSurface(s);
                if (e.tex.texture) SDL_SetTextureBlendMode(e.tex.texture, SDL_BLENDMODE_BLEND);
                ++renders_;
            }
        }
        // Failures are stored as well, which spares a new attempt on every draw.
        it = entries_.emplace(std::move(key), e).first;
    }
    it->second.lastUsed = frame_;
    // Without a texture the caller gets the shared empty one, with zero width and height.
    return it->second.tex.texture ? it->second.tex : kNone;
}

void TextCache::endFrame() {
    ++frame_;
    // A changing score makes a new text every frame; keep what is on screen.
    constexpr size_t kKeep = 512;
    constexpr std::uint64_t kIdleFrames = 120;
    if (entries_.size() <= kKeep) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Last drawn in frame 10, a text is dropped at 131, provided the cache is over its limit
        // then.
        if (frame_ - it->second.lastUsed > kIdleFrames) {
            if (it->second.tex.texture) SDL_DestroyTexture(it->second.tex.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace plk
