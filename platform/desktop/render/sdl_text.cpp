/*
 * Turns strings into textures for an SDL renderer and measures them with the same fonts. The
 * measurer and the cache round sizes through one function and take fonts from a FontSet, so a
 * measured width fits the size that is drawn. On a cache miss the text is rendered in white,
 * composed with its outline or shadow if the look asks for one, uploaded and stored. Closing each
 * frame with endFrame() advances the counter by which idle textures are found. A missing font
 * shows up as zero widths and empty textures.
 */
#include "platform/desktop/render/sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/desktop/render/font_files.h"

namespace plk {

// Settles both paths; the font bytes are read later, by font(). Folders are searched only for a
// path left empty, so a given path is taken as it stands and a bad one comes to light in font().
FontSet::FontSet(std::string regularPath, std::string boldPath) {
    if (regularPath.empty() || boldPath.empty()) {
        const auto folders = fontFolders();
        if (regularPath.empty()) regularPath = findFontFile("DejaVuSans.ttf", folders);
        if (boldPath.empty()) boldPath = findFontFile("DejaVuSans-Bold.ttf", folders);
        if (regularPath.empty()) {
            std::string where;
            for (const auto& f : folders) where += (where.empty() ? "" : ", ") + f;
            std::fprintf(stderr,
                         "plinkora: the font DejaVu Sans (DejaVuSans.ttf) is not in any font folder (%s); "
                         "text is left out. Install it (Debian: fonts-dejavu-core).\n",
                         where.c_str());
            // The message above covers both weights, so font() does not report them again.
            reported_[0] = reported_[1] = true;
        }
        if (boldPath.empty()) boldPath = regularPath;  // bold text in the regular weight
    }
    paths_[0] = std::move(regularPath);
    paths_[1] = std::move(boldPath);
    ttfReady_ = TTF_Init() == 0;  // counted: every set pairs it with one TTF_Quit
    if (!ttfReady_) std::fprintf(stderr, "plinkora: text is unavailable (%s).\n", TTF_GetError());
}

// Fonts are closed while SDL_ttf is still running and while bytes_, which they read from, still
// exists.
FontSet::~FontSet() {
    for (auto& [k, f] : fonts_)
        if (f.font) TTF_CloseFont(f.font);
    if (ttfReady_) TTF_Quit();
}

// Rounds to the nearest whole pixel within 1 to 512: 12.5 gives 13, 0.3 gives 1, 900 gives 512.
// NaN and infinity are caught first, as lround has no defined result for them.
int FontSet::pixelSize(float sizePx) {
    if (!std::isfinite(sizePx)) return 1;
    return std::clamp(static_cast<int>(std::lround(sizePx)), 1, 512);
}

TTF_Font* FontSet::font(int sizePx, bool bold) {
    if (!ttfReady_) return nullptr;
    sizePx = std::clamp(sizePx, 1, 512);
    auto key = std::make_pair(sizePx, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastUsed = ++uses_;
        return it->second.font;
    }
    // The flag is set before the attempt, so an unreadable file is tried once and its bytes stay
    // empty. Open fonts point into these bytes, which therefore must not change afterwards.
    if (!read_[bold] && !paths_[bold].empty()) {
        read_[bold] = true;
        std::ifstream in(paths_[bold], std::ios::binary);
        bytes_[bold].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    TTF_Font* f = nullptr;
    // Shrunk labels ask for many sizes over a long run: the oldest one goes, and a
    // font of the same weight is set to the new size rather than opened again (a
    // floating score that grows asks for a new size every frame).
    if (fonts_.size() >= kMaxOpen) {
        // Room is made before the insert below, so the map never exceeds kMaxOpen entries; null
        // ones count too.
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
#if SDL_TTF_VERSION_ATLEAST(2, 0, 18)
        // A successful resize takes the font out and leaves null, so the close below skips it.
        // With the other weight, or if resizing fails, the old font is closed and a new one opened
        // from memory.
        if (oldest->second.font && oldest->first.second == bold && TTF_SetFontSize(oldest->second.font, sizePx) == 0)
            f = std::exchange(oldest->second.font, nullptr);
#endif
        if (oldest->second.font) TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    if (!f && !bytes_[bold].empty()) {
        // The stream reads bytes_ in place, without a copy, and freesrc makes SDL_ttf close it,
        // even when opening fails.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes_[bold].data(), static_cast<int>(bytes_[bold].size()));
        f = rw ? TTF_OpenFontRW(rw, /*freesrc=*/1, sizePx) : nullptr;
    }
    if (!f && !reported_[bold]) {
        reported_[bold] = true;
        std::fprintf(stderr, "plinkora: cannot open the font %s (%s); its text is left out.\n",
                     paths_[bold].c_str(), bytes_[bold].empty() ? "it cannot be read" : TTF_GetError());
    }
    // Null is stored as well, so a failed size is not tried again while its entry lasts.
    fonts_[key] = Open{f, ++uses_};
    return f;
}

float TtfTextMeasurer::width(std::string_view utf8, float sizePx, bool bold) const {
    TTF_Font* f = fonts_->font(FontSet::pixelSize(sizePx), bold);
    if (!f || utf8.empty()) return 0.0f;
    int w = 0, h = 0;
    // SDL_ttf needs a terminating zero, which a view does not promise, hence the copy.
    if (TTF_SizeUTF8(f, std::string(utf8).c_str(), &w, &h) != 0) return 0.0f;
    return static_cast<float>(w);
}

float TtfTextMeasurer::lineHeight(float sizePx) const {
    TTF_Font* f = fonts_->font(FontSet::pixelSize(sizePx), false);
    // Without a font, layout still gets a usable line: 20 px gives 24.
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : sizePx * 1.2f;
}

TextCache::~TextCache() {
    // The textures belong to renderer_, which the cache does not own, so the cache must go before
    // the renderer does.
    for (auto& [k, e] : entries_)
        if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
}

namespace {

// Maps each channel to 0..1: 0xFF8000 gives 1, about 0.502 and 0.
void unpackRgb(std::uint32_t rgb, float a, float out[4]) {
    out[0] = float((rgb >> 16) & 255) / 255.0f;
    out[1] = float((rgb >> 8) & 255) / 255.0f;
    out[2] = float(rgb & 255) / 255.0f;
    out[3] = a;
}

// Straight-alpha "over" of one colour through a coverage mask, at an offset, onto
// RGBA floats. The colour channels go side by side in one register where the
// machine has them, each the very same sums and quotient as one at a time; full
// cover leaves the colour itself, exactly what the sums give.
void composeLayer(std::vector<float>& dst, int dw, int dh, const std::vector<float>& cov, int w, int h, int ox,
                  int oy, const float rgba[4]) {
#ifdef __SSE2__
    const __m128 src = _mm_loadu_ps(rgba);
#endif
    // Clips the mask to the part that lands inside dst.
    const int x0 = std::max(0, -ox), x1 = std::min(w, dw - ox);
    for (int y = std::max(0, -oy); y < std::min(h, dh - oy); ++y) {
        const float* c = &cov[size_t(y) * size_t(w)];
        float* row = &dst[size_t(y + oy) * size_t(dw) * 4 + size_t(ox) * 4];
        for (int x = x0; x < x1; ++x) {
            const float sa = c[x] * rgba[3];
            if (sa <= 0.0f) continue;
            float* d = row + size_t(x) * 4;
            if (sa == 1.0f) {
                std::copy(rgba, rgba + 4, d);
                continue;
            }
            // Existing colour counts only as far as the new layer lets it through. With d[3] and
            // sa both 0.5, da is 0.25 and oa 0.75, so the result is two thirds new colour and one
            // third old. The skip of zero sa above keeps oa from being zero.
            const float da = d[3] * (1.0f - sa), oa = sa + da;
#ifdef __SSE2__
            _mm_storeu_ps(d, _mm_div_ps(_mm_add_ps(_mm_mul_ps(src, _mm_set1_ps(sa)), _mm_mul_ps(_mm_loadu_ps(d), _mm_set1_ps(da))),
                                        _mm_set1_ps(oa)));
#else
            for (int k = 0; k < 3; ++k) d[k] = (rgba[k] * sa + d[k] * da) / oa;
#endif
            // Comes last because the four-lane store above also writes the alpha slot, with a
            // value that is not the alpha.
            d[3] = oa;
        }
    }
}

// The text with its outline (eight offset copies around it) or shadow (one copy
// right and down) under it, as one straight-alpha ARGB surface.
SDL_Surface* composeEffect(SDL_Surface* white, const TextLook& look, int& padLeft, int& padTop) {
    // The conversion puts alpha in the top byte of each pixel. The caller keeps ownership of white
    // and receives a new surface, or null on failure.
    SDL_Surface* src = SDL_ConvertSurfaceFormat(white, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!src) return nullptr;
    const int w = src->w, h = src->h, s = look.size;
    std::vector<float> cov(size_t(w) * size_t(h));
    SDL_LockSurface(src);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
        for (int x = 0; x < w; ++x) cov[size_t(y) * size_t(w) + size_t(x)] = float(row[x] >> 24) / 255.0f;
    }
    SDL_UnlockSurface(src);
    SDL_FreeSurface(src);
    const bool outline = look.effect == 1;
    // For size 2 and a 10x5 text, an outline gives a 14x9 surface with the text at (2,2); a shadow
    // gives 12x7 with the text at (0,0), since it only grows right and down.
    padLeft = padTop = outline ? s : 0;
    const int dw = w + (outline ? 2 * s : s), dh = h + (outline ? 2 * s : s);
    std::vector<float> px(size_t(dw) * size_t(dh) * 4, 0.0f);
    float effect[4], fill[4];
    // The low byte is the effect's alpha and the upper three its RGB; the fill is always opaque
    // here.
    unpackRgb(look.effectRgba >> 8, float(look.effectRgba & 255) / 255.0f, effect);
    unpackRgb(look.fill, 1.0f, fill);
    if (outline) {
        // Offsets run over 0, s and 2s, so none is negative. The centre is skipped because the
        // fill goes there.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx || dy) composeLayer(px, dw, dh, cov, w, h, s + dx * s, s + dy * s, effect);
    } else {
        composeLayer(px, dw, dh, cov, w, h, s, s, effect);
    }
    // The fill goes last, so it covers the effect beneath the glyphs.
    composeLayer(px, dw, dh, cov, w, h, padLeft, padTop, fill);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_LockSurface(out);
    auto ch = [](float v) { return Uint32(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < dh; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        const float* p = &px[size_t(y) * size_t(dw) * 4];
        for (int x = 0; x < dw; ++x, p += 4)
            row[x] = p[3] == 0.0f ? 0u : (ch(p[3]) << 24) | (ch(p[0]) << 16) | (ch(p[1]) << 8) | ch(p[2]);
    }
    SDL_UnlockSurface(out);
    return out;
}

}  // namespace

const TextTexture& TextCache::get(std::string_view text, float sizePx, bool bold, const TextLook& look) {
    static const TextTexture kNone;
    int px = FontSet::pixelSize(sizePx);
    // Looked up by view: a text drawn again costs no copy.
    auto it = entries_.find(std::tuple<std::string_view, int, bool, const TextLook&>(text, px, bold, look));
    if (it == entries_.end()) {
        Entry e;
        // The font is used up before the next font() call, which may close or resize it.
        TTF_Font* f = text.empty() ? nullptr : fonts_->font(px, bold);
        std::string owned(text);
        if (f) {
            // White, so that colour and alpha modulation give any colour.
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, owned.c_str(), SDL_Color{255, 255, 255, 255});
            // Taken before composing, while the surface is still the bare line.
            if (s) e.tex.textHeight = s->h;
            if (s && look.effect != 0 && look.size > 0) {
                SDL_Surface* composed = composeEffect(s, look, e.tex.padLeft, e.tex.padTop);
                SDL_FreeSurface(s);
                s = composed;
            }
            if (s) {
                e.tex.texture = SDL_CreateTextureFromSurface(renderer_, s);
                e.tex.width = s->w;
                e.tex.height = s->h;
                SDL_FreeSurface(s);
                if (e.tex.texture) SDL_SetTextureBlendMode(e.tex.texture, SDL_BLENDMODE_BLEND);
                ++renders_;
            }
        }
        // An entry without a texture is stored too, so empty or failed text is not rendered again
        // on each call.
        it = entries_.emplace(Key(std::move(owned), px, bold, look), e).first;
    }
    it->second.lastUsed = frame_;
    // The reference stays good while other texts are added, as map nodes do not move, but
    // endFrame() may erase its entry.
    return it->second.tex.texture ? it->second.tex : kNone;
}

void TextCache::endFrame() {
    ++frame_;
    // A changing score makes a new text every frame: the cache is bounded, and
    // keeps what is on screen.
    constexpr size_t kKeep = 256;
    constexpr std::uint64_t kIdleFrames = 120;
    if (entries_.size() <= kKeep) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A text last drawn in frame 100 goes when the counter reaches 221. Texts in recent use
        // stay, even if that leaves more than kKeep.
        if (frame_ - it->second.lastUsed > kIdleFrames) {
            if (it->second.tex.texture) SDL_DestroyTexture(it->second.tex.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace plk
