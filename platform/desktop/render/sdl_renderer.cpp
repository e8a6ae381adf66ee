#include "platform/draw/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/draw/mesh_projection.h"
#include "platform/desktop/render/sdl_renderer.h"
#include "platform/desktop/render/sdl_text.h"
#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/toolkit/images.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/text_measure.h"
#include "platform/toolkit/widget.h"

namespace plk {
namespace {

SDL_Color toSdl(const Color& c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return SDL_Color{ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

std::uint32_t rgbOf(const Color& c) {
    SDL_Color s = toSdl(c);
    return (std::uint32_t(s.r) << 16) | (std::uint32_t(s.g) << 8) | s.b;
}

// int(std::ceil(f)), in a few instructions less than the library's ceil (the
// rows of a fill spend most of their time there). Out of range or not a number it
// is INT_MIN, as the processor's own conversion has it.
inline int ceilToInt(float f) {
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return std::numeric_limits<int>::min();
    const int t = static_cast<int>(f);
    return t + (float(t) < f ? 1 : 0);
}

// Fills an opaque triangle of one colour straight into 32-bit pixels: the pixels
// whose centres lie inside, left and top edges in, right and bottom edges out, so
// triangles that share an edge neither overlap nor leave a gap. `p` is in
// picture pixels, y down; nothing outside `clip` is touched.
void fillFlatTriangle(Uint32* pixels, int pitch, const SDL_Rect& clip, const SDL_FPoint in[3], const Uint32 colour) {
    // Corners on whole pixels, as the renderer's own triangles have them.
    SDL_FPoint p[3];
    for (int i = 0; i < 3; ++i) p[i] = SDL_FPoint{std::trunc(in[i].x), std::trunc(in[i].y)};
    const SDL_FPoint* v[3] = {&p[0], &p[1], &p[2]};
    if (v[1]->y < v[0]->y) std::swap(v[0], v[1]);
    if (v[2]->y < v[1]->y) std::swap(v[1], v[2]);
    if (v[1]->y < v[0]->y) std::swap(v[0], v[1]);
    const float y0 = v[0]->y, y1 = v[1]->y, y2 = v[2]->y;
    if (!(y2 > y0) || !std::isfinite(y0) || !std::isfinite(y2)) return;
    const float longSlope = (v[2]->x - v[0]->x) / (y2 - y0);
    // Each half: rows from `from` to `to`, the short edge starting at (sx, sy).
    auto half = [&](float from, float to, float sx, float sy, float slope) {
        const int top = std::max(clip.y, ceilToInt(from - 0.5f));
        const int bottom = std::min(clip.y + clip.h, ceilToInt(to - 0.5f));
        const int left = clip.x, right = clip.x + clip.w;
        const Uint32 c = colour;
        if (bottom <= top) return;
        auto* row = reinterpret_cast<Uint8*>(pixels) + size_t(top) * size_t(pitch);
        for (int y = top; y < bottom; ++y, row += pitch) {
            // Each row's edges from the corners, not stepped from the row above: a
            // part of the picture drawn again is the very same as drawn whole.
            const float yc = float(y) + 0.5f;
            const float xa = v[0]->x + (yc - y0) * longSlope, xb = sx + (yc - sy) * slope;
            float l = std::min(xa, xb), r = std::max(xa, xb);
            const int x0 = std::max(left, ceilToInt(l - 0.5f));
            const int x1 = std::min(right, ceilToInt(r - 0.5f));
            auto* px = reinterpret_cast<Uint32*>(row);
            for (int x = x0; x < x1; ++x) px[x] = c;
        }
    };
    if (y1 > y0) half(y0, y1, v[0]->x, y0, (v[1]->x - v[0]->x) / (y1 - y0));
    if (y2 > y1) half(y1, y2, v[1]->x, y1, (v[2]->x - v[1]->x) / (y2 - y1));
}

// The friendly sky of the game: a soft blue at the top fading into a warm lilac.
const Color kSkyTop{0.55f, 0.80f, 0.97f, 1.0f};
const Color kSkyBottom{0.93f, 0.82f, 0.95f, 1.0f};

}  // namespace

struct Renderer::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // the offscreen target, when this renderer owns it
    // A window's software renderer draws into the window's own pixels: those are
    // written straight as well. Looked up every frame, as a resize makes them anew.
    SDL_Window* softwareWindow = nullptr;
    SDL_Surface* pixels = nullptr;  // what direct writes go into this frame, if anything
    bool ownsRenderer = false;
    int width = 0, height = 0;
    std::string assetsDir;

    std::shared_ptr<FontSet> fonts;
    std::unique_ptr<TextCache> text;
    struct ImageTex { SDL_Texture* tex = nullptr; std::uint64_t version = 0; };
    std::map<std::string, ImageTex, std::less<>> images;
    std::set<std::string, std::less<>> missingImages;

    Engine* drawing = nullptr;  // the engine whose frame is being drawn: its images
    // A list of its own instead of the toolkit's (tests); empty: the toolkit's,
    // read where the toolkit keeps it, never copied.
    std::function<ui::DrawList(Engine&)> overlay;
    Color skyTop = kSkyTop, skyBottom = kSkyBottom;
    SDL_Texture* sky = nullptr;  // the gradient, drawn once and stretched
    Color skyTopBuilt{-1.0f}, skyBottomBuilt{-1.0f};

    // Kept from frame to frame, so a frame draws without allocating.
    MeshProjector projector;
    bool projectedNow = false, projectedBefore = false;  // by the projector, this frame and the last
    std::vector<ScreenTriangle> tris;
    std::vector<SDL_Vertex> verts;
    std::vector<SDL_Vertex> cornerOpaque;  // the opaque spans of smoothed corners
    std::vector<ui::TextLine> fallbackLines;
    ui::DrawList own;                   // what `overlay` gave this frame
    const ui::DrawList* current = &own;  // this frame's list
    ui::Rect view;  // what can be seen of the current item: the screen within its clip
    // The same, whatever part of the picture is drawn: slanted edges are cut to
    // this, so they cover the very same pixels drawn whole or in parts.
    ui::Rect itemView;
    DrawStats stats;

    // Opaque rows are copied from a one-pixel-wide strip of their colours, which
    // the software renderer stretches many times faster than it fills triangles.
    SDL_Texture* strip = nullptr;
    std::vector<Uint32> stripRows;
    // The backdrop (the sky card and what lies on it) is drawn once into a picture
    // of its own, and copied while it stays as it was.
    SDL_Texture* backdrop = nullptr;
    std::vector<ui::DrawItem> backdropDrawn;
    bool backdropValid = false;
    bool backdropUnsupported = false;
    std::vector<Uint8> backdropPixels;  // offscreen, the kept backdrop is a copy of the picture

    // What the last frame drew, to tell what the next one changes.
    struct Drawn {
        bool valid = false;
        int width = 0, height = 0;
        Color skyTop{0.0f}, skyBottom{0.0f};
        std::vector<ui::DrawItem> items;
        std::vector<ScreenTriangle> tris;
    } last;
    // Drawing only the part of the picture that changed: nothing outside
    // `damage` (picture pixels, y down) is touched; `damageView` is the same in
    // game pixels.
    bool partial = false;
    SDL_Rect damage{};
    ui::Rect damageView;
    // The separate parts drawn again this frame (SDL rows), each drawn as `damage` in turn.
    std::vector<SDL_Rect> parts;
    std::vector<ui::Rect> areas;  // what changed, piece by piece (game pixels)
    std::vector<PixelRect> shown;  // the parts the last renderChanges drew
    std::pair<int, int> overRows{0, 0};  // rowsDrawnOver of this frame's kept backdrop
    bool overRowsKnown = false;
    std::vector<SDL_Vertex> meshVerts;  // this frame's mesh triangles, drawn in every part
    bool likeWindow = false;  // offscreen, but drawn only through the renderer, as a window is

    ~Impl() {
        for (auto& [k, v] : images)
            if (v.tex) SDL_DestroyTexture(v.tex);
        if (sky) SDL_DestroyTexture(sky);
        if (strip) SDL_DestroyTexture(strip);
        if (backdrop) SDL_DestroyTexture(backdrop);
        text.reset();
        fonts.reset();
        if (ownsRenderer && renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }

    void start() {
        fonts = std::make_shared<FontSet>();
        text = std::make_unique<TextCache>(renderer, fonts);
    }

    float sdlY(float y) const { return float(height) - y; }

    SDL_Texture* imageTexture(const std::string& name) {
        const ui::Image* img = drawing ? ui::findImage(*drawing, name) : nullptr;
        auto found = images.find(name);
        if (found == images.end()) found = images.emplace(name, ImageTex{}).first;
        auto& slot = found->second;
        if (img) {
            if (slot.tex && slot.version == img->version) return slot.tex;
            if (slot.tex) SDL_DestroyTexture(slot.tex);
            slot.tex = nullptr;
            if (img->width > 0 && img->height > 0 &&
                img->rgba.size() == size_t(img->width) * size_t(img->height) * 4) {
                slot.tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             img->width, img->height);
                if (slot.tex) {
                    SDL_UpdateTexture(slot.tex, nullptr, img->rgba.data(), img->width * 4);
                    SDL_SetTextureBlendMode(slot.tex, SDL_BLENDMODE_BLEND);
                }
            }
            slot.version = img->version;
            return slot.tex;
        }
        if (slot.tex) return slot.tex;
        if (missingImages.count(name)) return nullptr;
        // Not made in code: a PNG under the assets folder, if the build wrote one.
        std::string path = assetsDir + "/" + name + ".png";
        if (SDL_Surface* s = assetsDir.empty() ? nullptr : IMG_Load(path.c_str())) {
            slot.tex = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
            if (slot.tex) SDL_SetTextureBlendMode(slot.tex, SDL_BLENDMODE_BLEND);
        }
        if (!slot.tex) {
            missingImages.insert(name);
            std::fprintf(stderr, "plinkora: no image \"%s\"; drawing a plain fill instead.\n", name.c_str());
        }
        return slot.tex;
    }

    void drawSky() {
        if (!sky || skyTopBuilt != skyTop || skyBottomBuilt != skyBottom) {
            // A tall, one-pixel-wide strip, stretched: cheap even for the software renderer.
            if (sky) SDL_DestroyTexture(sky);
            const int n = 256;
            std::vector<Uint32> px(n);
            for (int i = 0; i < n; ++i) {
                SDL_Color c = toSdl(glm::mix(skyTop, skyBottom, float(i) / float(n - 1)));
                px[i] = (Uint32(c.a) << 24) | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | c.b;
            }
            sky = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, n);
            if (sky) {
                SDL_UpdateTexture(sky, nullptr, px.data(), 4);
                SDL_SetTextureBlendMode(sky, SDL_BLENDMODE_NONE);
                SDL_SetTextureScaleMode(sky, SDL_ScaleModeLinear);
            }
            skyTopBuilt = skyTop;
            skyBottomBuilt = skyBottom;
        }
        if (sky) {
            SDL_RenderCopy(renderer, sky, nullptr, nullptr);
        } else {
            SDL_Color c = toSdl(skyTop);
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
            SDL_RenderClear(renderer);
        }
    }

    // Geometry whose every vertex is opaque and that has no image is written
    // without blending, which the software renderer does at a fraction of the cost.
    void drawGeometry(SDL_Texture* tex, const SDL_Vertex* v, size_t n) {
        if (n < 3) return;
        bool opaque = !tex;
        for (size_t i = 0; opaque && i < n; ++i) opaque = v[i].color.a == 255;
        SDL_SetRenderDrawBlendMode(renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, tex, v, int(n), nullptr, 0);
    }

    // Offscreen, drawing into the picture itself (not into a kept one): pixels can
    // be written straight, once what is queued has gone down.
    bool directPixels() const {
        return pixels && !likeWindow && !SDL_GetRenderTarget(renderer) && !SDL_MUSTLOCK(pixels) &&
               pixels->w == width && pixels->h == height &&
               (pixels->format->format == SDL_PIXELFORMAT_ARGB8888 || pixels->format->format == SDL_PIXELFORMAT_RGB888);
    }
    // The whole picture, or the part being drawn again (SDL rows, y down).
    SDL_Rect drawnPart() const { return partial ? damage : SDL_Rect{0, 0, width, height}; }
    void findPixels() {
        pixels = surface;
        if (!pixels && softwareWindow) pixels = SDL_GetWindowSurface(softwareWindow);
    }

    // Offscreen: fills the band between y0 and y1 (game pixels, y up) whose left
    // edge runs from l0 to l1 and right edge from r0 to r1, straight into the
    // picture: the pixels whose centres lie inside, each row in colour(y) at its
    // centre, blended over what is there unless opaque.
    template <class ColourAt>
    void fillBand(float l0, float l1, float r0, float r1, float y0, float y1, ColourAt colour) {
        if (!(y1 > y0)) return;
        // The item's clip is `view` (whole pixels); the surface's own clip is only
        // brought up to date when the renderer next draws.
        SDL_RenderFlush(renderer);
        const int b0 = std::max(int(std::ceil(y0 - 0.5f)), std::max(0, int(view.y)));  // rows from the bottom
        const int b1 = std::min(int(std::ceil(y1 - 0.5f)), std::min(height, int(view.top())));
        const int vx0 = std::max(0, int(view.x)), vx1 = std::min(width, int(view.right()));
        for (int b = b0; b < b1; ++b) {
            const float yc = float(b) + 0.5f, t = (yc - y0) / (y1 - y0);
            const int c0 = std::max(vx0, int(std::ceil(l0 + (l1 - l0) * t - 0.5f)));
            const int c1 = std::min(vx1, int(std::ceil(r0 + (r1 - r0) * t - 0.5f)));
            if (c1 <= c0) continue;
            const SDL_Color c = toSdl(colour(yc));
            if (c.a == 0) continue;
            auto* px = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) +
                                                 size_t(height - 1 - b) * size_t(pixels->pitch));
            blendSpan(px, c0, c1, c);
        }
    }

    // Fills the pixels whose centres lie in [x0, x1) x [y0, y1) (game pixels, y up),
    // opaque, each row in colour(y) at its centre. False when it cannot.
    template <class ColourAt>
    bool fillRows(float x0, float x1, float y0, float y1, ColourAt colour) {
        int c0 = int(std::ceil(x0 - 0.5f)), c1 = int(std::ceil(x1 - 0.5f));
        int b0 = int(std::ceil(y0 - 0.5f)), b1 = int(std::ceil(y1 - 0.5f));  // rows from the bottom
        // Cut to what can be seen here and now, not left to the renderer's clip, so
        // a part of the picture drawn again is the very same as drawn whole.
        c0 = std::max(c0, std::max(0, int(view.x))), c1 = std::min(c1, std::min(width, int(view.right())));
        b0 = std::max(b0, std::max(0, int(view.y))), b1 = std::min(b1, std::min(height, int(view.top())));
        if (c1 <= c0 || b1 <= b0) return true;
        if (directPixels()) return fillBand(x0, x1, x0, x1, y0, y1, colour), true;
        if (!strip) {
            strip = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 1, height);
            if (!strip) return false;
            SDL_SetTextureBlendMode(strip, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(strip, SDL_ScaleModeNearest);
        }
        int texH = 0;
        SDL_QueryTexture(strip, nullptr, nullptr, nullptr, &texH);
        const int rows = b1 - b0;
        if (rows > texH) return false;
        stripRows.resize(size_t(rows));
        for (int i = 0; i < rows; ++i) {  // top row first
            SDL_Color c = toSdl(colour(float(b1 - 1 - i) + 0.5f));
            stripRows[size_t(i)] = (Uint32(c.a) << 24) | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | c.b;
        }
        SDL_Rect src{0, 0, 1, rows};
        if (SDL_UpdateTexture(strip, &src, stripRows.data(), 4) != 0) return false;
        SDL_Rect dst{c0, height - b1, c1 - c0, rows};
        return SDL_RenderCopy(renderer, strip, &src, &dst) == 0;
    }

    // The mesh triangles as the drawing library takes them, once a frame.
    void meshVertices() {
        meshVerts.clear();
        for (auto& t : tris) {
            SDL_Color c = toSdl(t.color);
            for (Vec2 p : t.p) meshVerts.push_back(SDL_Vertex{SDL_FPoint{p.x, sdlY(p.y)}, c, SDL_FPoint{0, 0}});
        }
    }

    // A triangle that cannot touch the part being drawn (with a pixel to spare).
    static bool outside(const SDL_Vertex* v, const SDL_Rect& part) {
        const float l = std::min({v[0].position.x, v[1].position.x, v[2].position.x});
        const float r = std::max({v[0].position.x, v[1].position.x, v[2].position.x});
        const float t = std::min({v[0].position.y, v[1].position.y, v[2].position.y});
        const float b = std::max({v[0].position.y, v[1].position.y, v[2].position.y});
        return r < float(part.x) - 1.0f || l > float(part.x + part.w) + 1.0f || b < float(part.y) - 1.0f ||
               t > float(part.y + part.h) + 1.0f;
    }

    void drawMeshes() {
        const std::vector<SDL_Vertex>& all = meshVerts;
        // Opaque and see-through runs each in one call; the far-to-near order stays as it is.
        // Offscreen, opaque facets are written straight into the picture: most of
        // a gem is small flat triangles, which cost the renderer far more each.
        const bool direct = directPixels();
        const SDL_Rect clip = drawnPart();
        size_t start = 0;
        while (start < all.size()) {
            bool opaque = all[start].color.a == 255;
            size_t end = start;
            while (end < all.size() && (all[end].color.a == 255) == opaque) end += 3;
            if (opaque && direct) {
                SDL_RenderFlush(renderer);  // what was queued goes down first
                auto* px = static_cast<Uint32*>(pixels->pixels);
                for (size_t i = start; i < end; i += 3) {
                    if (partial && outside(&all[i], clip)) continue;
                    const SDL_Color c = all[i].color;
                    const SDL_FPoint p[3] = {all[i].position, all[i + 1].position, all[i + 2].position};
                    fillFlatTriangle(px, pixels->pitch, clip, p, SDL_MapRGBA(pixels->format, c.r, c.g, c.b, c.a));
                }
            } else if (!partial) {
                drawGeometry(nullptr, all.data() + start, end - start);
            } else {
                // In a part, only what reaches it goes to the drawing library.
                verts.clear();
                for (size_t i = start; i < end; i += 3)
                    if (!outside(&all[i], clip)) verts.insert(verts.end(), all.begin() + std::ptrdiff_t(i), all.begin() + std::ptrdiff_t(i + 3));
                drawGeometry(nullptr, verts.data(), verts.size());
            }
            start = end;
        }
    }

    // No item's own clip: the whole picture, or the part being drawn again.
    void resetClip() { SDL_RenderSetClipRect(renderer, partial ? &damage : nullptr); }

    // Sets the clip of an item and what of it can be seen; false when nothing can.
    bool setClip(const ui::DrawItem& item) {
        itemView = ui::Rect{0.0f, 0.0f, float(width), float(height)};
        view = partial ? damageView : itemView;
        if (!item.clipped) {
            resetClip();
            return true;
        }
        const ui::Rect& r = item.clip;
        int x0 = int(std::floor(r.x)), x1 = int(std::ceil(r.right()));
        int top = int(std::floor(sdlY(r.top()))), bottom = int(std::ceil(sdlY(r.y)));
        SDL_Rect rect{x0, top, x1 - x0, bottom - top};
        if (partial) {
            SDL_Rect both;
            if (!SDL_IntersectRect(&rect, &damage, &both)) return false;
            SDL_RenderSetClipRect(renderer, &both);
        } else {
            SDL_RenderSetClipRect(renderer, &rect);
        }
        const ui::Rect clip{float(x0), float(height - bottom), float(x1 - x0), float(bottom - top)};
        itemView = itemView.intersect(clip);
        view = view.intersect(clip);
        return !view.empty();
    }

    // Horizontal bands from the bottom up: the left and right edge at each level,
    // pulled in along the corner arcs. Bands keep every triangle's bounding box
    // close to its area, which the software renderer's cost follows.
    struct QuadLevels {
        std::array<std::pair<float, float>, 24> at;  // (y, inset from the sides)
        size_t n = 0;
        void add(float y, float inset) { at[n++] = {y, inset}; }
    };
    struct Band {
        float y0, y1, l0, l1, r0, r1;  // bottom and top; left and right edge at each
    };

    static QuadLevels quadLevels(const ui::Rect& r, float rad, bool smooth) {
        QuadLevels levels;
        if (rad < 0.5f) {
            levels.add(r.y, 0.0f);
            levels.add(r.top(), 0.0f);
        } else if (smooth) {
            // Split on whole rows, so no pixel's centre lies on the border of the two parts.
            const auto [bottomEnd, topFirst] = cornerRows(r, rad);
            levels.add(float(bottomEnd), 0.0f);
            levels.add(float(topFirst), 0.0f);
        } else {
            const int seg = std::clamp(int(rad / 3.0f), 3, 10);
            for (int i = 0; i <= seg; ++i) {  // bottom arcs, from the bottom edge up
                float a = glm::radians(90.0f * float(i) / float(seg));
                levels.add(r.y + rad - rad * std::cos(a), rad - rad * std::sin(a));
            }
            for (int i = seg; i >= 0; --i) {  // top arcs, up to the top edge
                float a = glm::radians(90.0f * float(i) / float(seg));
                levels.add(r.top() - rad + rad * std::cos(a), rad - rad * std::sin(a));
            }
        }
        return levels;
    }

    // A quad's corners as SDL vertices: its colour or gradient, its image's
    // coordinates, turned about its centre.
    struct QuadVertices {
        const ui::QuadItem& q;
        Vec2 centre;
        float cs = 1.0f, sn = 0.0f;
        float height;
        QuadVertices(const ui::QuadItem& quad, bool rotated, float screenHeight)
            : q(quad), centre(quad.rect.x + 0.5f * quad.rect.w, quad.rect.y + 0.5f * quad.rect.h), height(screenHeight) {
            if (rotated) {
                cs = std::cos(glm::radians(q.rotation));
                sn = std::sin(glm::radians(q.rotation));
            }
        }
        SDL_Vertex operator()(Vec2 p) const {
            const ui::Rect& r = q.rect;
            float fy = (p.y - r.y) / r.h;  // 0 bottom, 1 top
            Color c = q.gradient ? glm::mix(q.color2, q.color, fy) : q.color;
            float fx = (p.x - r.x) / r.w;
            Vec2 uv = glm::mix(q.uvMin, q.uvMax, Vec2(fx, fy));
            Vec2 d = p - centre;
            Vec2 s = centre + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
            return SDL_Vertex{SDL_FPoint{s.x, height - s.y}, toSdl(c), SDL_FPoint{uv.x, 1.0f - uv.y}};
        }
    };

    // Unturned, a band is cut to what can be seen: the edges are straight within
    // it, so the cut band covers the same pixels with less work. False: nothing of
    // it is in the part being drawn.
    bool cutToView(Band& b) const {
        if (std::min(b.y1, view.top()) <= std::max(b.y0, view.y)) return false;
        if (std::max(b.r0, b.r1) <= view.x || std::min(b.l0, b.l1) >= view.right()) return false;
        const ui::Rect& cut = itemView;
        float cy0 = std::max(b.y0, cut.y), cy1 = std::min(b.y1, cut.top());
        if (cy1 <= cy0) return false;
        const float y0 = b.y0, y1 = b.y1;
        auto at = [&](float a, float c, float y) { return a + (c - a) * (y - y0) / (y1 - y0); };
        Band n{cy0, cy1, at(b.l0, b.l1, cy0), at(b.l0, b.l1, cy1), at(b.r0, b.r1, cy0), at(b.r0, b.r1, cy1)};
        if (n.l0 <= cut.x && n.l1 <= cut.x) n.l0 = n.l1 = cut.x;
        if (n.r0 >= cut.right() && n.r1 >= cut.right()) n.r0 = n.r1 = cut.right();
        if (n.r0 <= cut.x && n.r1 <= cut.x) return false;
        if (n.l0 >= cut.right() && n.l1 >= cut.right()) return false;
        b = n;
        return true;
    }

    // Opaque and plain, the middle of a band is whole rows, copied, not filled; its
    // slanted sides go to the triangles. False: the band is drawn as triangles whole.
    template <class RowColour>
    bool bandAsRows(const Band& b, const QuadVertices& vertex, const RowColour& rowColour) {
        float ml = std::max(b.l0, b.l1), mr = std::min(b.r0, b.r1);
        if (!(mr - ml > 8.0f && fillRows(ml, mr, b.y0, b.y1, rowColour))) return false;
        if (ml > b.l0 || ml > b.l1) {
            SDL_Vertex a = vertex({b.l0, b.y0}), c1 = vertex({ml, b.y0}), c = vertex({ml, b.y1}), d = vertex({b.l1, b.y1});
            verts.insert(verts.end(), {a, c1, c, a, c, d});
        }
        if (mr < b.r0 || mr < b.r1) {
            SDL_Vertex a = vertex({mr, b.y0}), c1 = vertex({b.r0, b.y0}), c = vertex({b.r1, b.y1}), d = vertex({mr, b.y1});
            verts.insert(verts.end(), {a, c1, c, a, c, d});
        }
        return true;
    }

    void drawQuad(const ui::QuadItem& q) {
        const ui::Rect& r = q.rect;
        if (r.empty()) return;
        const bool rotated = q.rotation != 0.0f && std::isfinite(q.rotation);
        if (!rotated && r.intersect(view).empty()) return;
        SDL_Texture* tex = q.image.empty() ? nullptr : imageTexture(q.image);
        const float rad = std::clamp(q.cornerRadius, 0.0f, 0.5f * std::min(r.w, r.h));
        // Unturned and plain, the corners' rows are drawn pixel by pixel with each
        // pixel's coverage (smoothCorners below); the bands are only the middle.
        const bool smooth = rad >= 0.5f && !tex && !rotated;
        const QuadLevels levels = quadLevels(r, rad, smooth);
        const QuadVertices vertex(q, rotated, float(height));
        // Offscreen, a plain unturned quad is written into the picture band by band.
        const bool direct = !tex && !rotated && directPixels();
        const bool rows = !tex && !rotated && toSdl(q.color).a == 255 && (!q.gradient || toSdl(q.color2).a == 255);
        auto rowColour = [&](float y) { return q.gradient ? glm::mix(q.color2, q.color, (y - r.y) / r.h) : q.color; };
        verts.clear();
        for (size_t i = 0; i + 1 < levels.n; ++i) {
            auto [y0, in0] = levels.at[i];
            auto [y1, in1] = levels.at[i + 1];
            if (y1 <= y0) continue;
            Band b{y0, y1, r.x + in0, r.x + in1, r.right() - in0, r.right() - in1};
            if (!rotated && !cutToView(b)) continue;
            if (direct) {
                fillBand(b.l0, b.l1, b.r0, b.r1, b.y0, b.y1, rowColour);
                continue;
            }
            if (rows && bandAsRows(b, vertex, rowColour)) continue;
            SDL_Vertex bl = vertex({b.l0, b.y0}), br = vertex({b.r0, b.y0});
            SDL_Vertex tl = vertex({b.l1, b.y1}), tr = vertex({b.r1, b.y1});
            verts.insert(verts.end(), {bl, br, tr, bl, tr, tl});
        }
        drawGeometry(tex, verts.data(), verts.size());
        if (smooth) smoothCorners(r, rad, rowColour);
    }

    // Blends one colour over the pixels [c0, c1) of a row of the picture, or writes it when opaque.
    static void blendSpan(Uint32* px, int c0, int c1, SDL_Color c) {
        if (c.a == 0 || c1 <= c0) return;
        if (c.a == 255) {
            const Uint32 v = 0xff000000u | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | c.b;
            for (int x = c0; x < c1; ++x) px[x] = v;
            return;
        }
        // Two channels at a time: red and blue, then alpha and green, each 8.8 fixed point.
        const Uint32 a = c.a + (c.a >> 7), na = 256 - a;  // 0..256
        const Uint32 src = (0xffu << 24) | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | c.b;
        const Uint32 srb = (src & 0x00ff00ffu) * a, sag = ((src >> 8) & 0x00ff00ffu) * a;
        for (int x = c0; x < c1; ++x) {
            const Uint32 d = px[x];
            const Uint32 rb = ((srb + (d & 0x00ff00ffu) * na) >> 8) & 0x00ff00ffu;
            const Uint32 ag = (sag + ((d >> 8) & 0x00ff00ffu) * na) & 0xff00ff00u;
            px[x] = rb | ag;
        }
    }

    // The rows of a rounded quad that its corner arcs pass through. Each pixel
    // takes the share of it that lies inside the arc as its alpha (from its
    // centre's distance to the arc), so the curve is smooth and no pixel of the
    // edge is left out or drawn twice; the straight edges take the pixels whose
    // centres lie inside, as the bands do. Drawn straight into the picture, or as
    // one batch of spans through the drawing library, the same pixels either way.
    // The first row above the bottom corners' rows and the first row of the top
    // corners' (rows from the bottom): the rows whose centres lie below the arcs'
    // centres, and above.
    static std::pair<int, int> cornerRows(const ui::Rect& r, float rad) {
        const int bottomEnd = int(std::ceil(r.y + rad - 0.5f));
        return {bottomEnd, std::max(int(std::ceil(r.top() - rad - 0.5f)), bottomEnd)};
    }

    template <class ColourAt>
    void smoothCorners(const ui::Rect& r, float rad, ColourAt colour) {
        const int vx0 = std::max(0, int(view.x)), vx1 = std::min(width, int(view.right()));
        const int vb0 = std::max(0, int(view.y)), vb1 = std::min(height, int(view.top()));
        const int c0 = std::max(vx0, int(std::ceil(r.x - 0.5f))), c1 = std::min(vx1, int(std::ceil(r.right() - 0.5f)));
        if (c1 <= c0) return;
        const float cxl = r.x + rad, cxr = r.right() - rad;  // the arcs' centres
        const bool direct = directPixels();
        if (direct) SDL_RenderFlush(renderer);
        verts.clear();
        cornerOpaque.clear();
        auto span = [&](int b, int x0, int x1, SDL_Color c) {
            if (x1 <= x0 || c.a == 0) return;
            if (direct) {
                auto* px = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels->pixels) +
                                                     size_t(height - 1 - b) * size_t(pixels->pitch));
                blendSpan(px, x0, x1, c);
                return;
            }
            const float top = float(height - 1 - b), bottom = top + 1.0f;
            const SDL_Vertex a{SDL_FPoint{float(x0), bottom}, c, {0, 0}}, bb{SDL_FPoint{float(x1), bottom}, c, {0, 0}},
                cc{SDL_FPoint{float(x1), top}, c, {0, 0}}, d{SDL_FPoint{float(x0), top}, c, {0, 0}};
            auto& out = c.a == 255 ? cornerOpaque : verts;
            out.insert(out.end(), {a, bb, cc, a, cc, d});
        };
        auto row = [&](int b, float dy) {
            const float yc = float(b) + 0.5f;
            SDL_Color full = toSdl(colour(yc));
            auto cover = [&](int c) {
                const float xc = float(c) + 0.5f;
                const float dx = xc < cxl ? cxl - xc : xc > cxr ? xc - cxr : 0.0f;
                return dx == 0.0f ? 1.0f : std::clamp(rad + 0.5f - std::hypot(dx, dy), 0.0f, 1.0f);
            };
            auto blendEdge = [&](int c, float k) {
                SDL_Color p = full;
                p.a = Uint8(std::lround(float(full.a) * k));
                span(b, c, c + 1, p);
            };
            int left = c0, right = c1;
            for (float k; left < right && (k = cover(left)) < 1.0f; ++left) blendEdge(left, k);
            for (float k; right > left && (k = cover(right - 1)) < 1.0f; --right) blendEdge(right - 1, k);
            span(b, left, right, full);
        };
        // Bottom corners: rows whose centres lie below the arcs' centre; then the top ones.
        const auto [split0, split1] = cornerRows(r, rad);
        const int bottomFirst = std::max(vb0, int(std::ceil(r.y - 0.5f)));
        const int bottomEnd = std::min(vb1, split0);
        const int topFirst = std::max(vb0, split1);
        const int topEnd = std::min(vb1, int(std::ceil(r.top() - 0.5f)));
        for (int b = bottomFirst; b < bottomEnd; ++b) row(b, r.y + rad - (float(b) + 0.5f));
        for (int b = topFirst; b < topEnd; ++b) row(b, float(b) + 0.5f - (r.top() - rad));
        if (!direct) {
            drawGeometry(nullptr, cornerOpaque.data(), cornerOpaque.size());
            drawGeometry(nullptr, verts.data(), verts.size());
        }
    }

    void drawTriangles(const ui::TrianglesItem& t) {
        if (t.vertices.size() < 3) return;
        SDL_Texture* tex = t.image.empty() ? nullptr : imageTexture(t.image);
        verts.clear();
        size_t n = t.vertices.size() / 3 * 3;
        for (size_t i = 0; i < n; ++i) {
            const auto& v = t.vertices[i];
            verts.push_back(SDL_Vertex{SDL_FPoint{v.position.x, sdlY(v.position.y)}, toSdl(v.color),
                                       SDL_FPoint{v.uv.x, 1.0f - v.uv.y}});
        }
        drawGeometry(tex, verts.data(), verts.size());
    }

    void blitText(const TextTexture& tt, float x, float top, SDL_Color tint) {
        if (tint.a == 0) return;
        SDL_SetTextureColorMod(tt.texture, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tt.texture, tint.a);
        SDL_FRect dst{std::round(x) - float(tt.padLeft), std::round(top) - float(tt.padTop), float(tt.width),
                      float(tt.height)};
        SDL_RenderCopyF(renderer, tt.texture, nullptr, &dst);
    }

    void drawText(const ui::TextItem& t) {
        const std::vector<ui::TextLine>* lines = &t.lines;
        float lineH = t.lineHeight > 0.0f ? t.lineHeight : t.fontSize * 1.2f;
        if (lines->empty() && !t.text.empty()) {
            // Not laid out by the toolkit: one line, centred in the box.
            const auto& tt = text->get(t.text, t.fontSize, t.bold);
            fallbackLines.resize(1);
            fallbackLines[0].text = t.text;
            fallbackLines[0].x = t.box.x + 0.5f * (t.box.w - float(tt.width));
            fallbackLines[0].y = t.box.y + 0.5f * (t.box.h - lineH);
            fallbackLines[0].width = float(tt.width);
            lines = &fallbackLines;
        }
        // An outline or shadow is composed with the text into one texture, its
        // colours baked in; the text's alpha fades the whole.
        const float s = std::clamp(t.effectSize, 0.0f, 8.0f);
        TextLook look;
        if (t.effect != ui::TextEffect::None && s > 0.0f) {
            SDL_Color e = toSdl(t.effectColor);
            look.effect = t.effect == ui::TextEffect::Outline ? 1 : 2;
            look.size = std::max(1, int(std::lround(s)));
            look.fill = rgbOf(t.color);
            look.effectRgba = (rgbOf(t.effectColor) << 8) | e.a;
        }
        const SDL_Color tint = look.effect ? SDL_Color{255, 255, 255, toSdl(t.color).a} : toSdl(t.color);
        const float margin = 2.0f * s + 2.0f;
        for (const auto& line : *lines) {
            if (line.text.empty()) continue;
            // Lines wholly out of sight are not even looked up.
            ui::Rect ink{line.x - margin, line.y - margin, line.width + 2.0f * margin, lineH + 2.0f * margin};
            if (lines != &fallbackLines && ink.intersect(view).empty()) continue;
            const auto& tt = text->get(line.text, t.fontSize, t.bold, look);
            if (!tt.texture) continue;
            float top = sdlY(line.y + lineH) + 0.5f * (lineH - float(tt.textHeight));
            blitText(tt, line.x, top, tint);
        }
    }

    // Backdrop items go behind the meshes, everything else over them, each part in list order.
    void drawOverlayItems(const ui::DrawList& items, bool behind, size_t from, size_t to = size_t(-1)) {
        for (size_t i = from; i < std::min(to, items.items.size()); ++i) {
            const auto& item = items.items[i];
            if ((item.depth <= ui::kBackdropDepth) != behind) continue;
            if (item.clipped && item.clip.empty()) continue;
            if (!setClip(item)) continue;
            switch (item.kind) {
                case ui::DrawKind::Quad: drawQuad(item.quad); break;
                case ui::DrawKind::Text: drawText(item.text); break;
                case ui::DrawKind::Triangles: drawTriangles(item.triangles); break;
            }
        }
        resetClip();
    }

    // An opaque, square, unturned plain quad over the whole screen hides the sky:
    // it is drawn in the sky's place, in one pass.
    bool coversScreen(const ui::DrawItem& item) const {
        if (item.kind != ui::DrawKind::Quad || item.depth > ui::kBackdropDepth) return false;
        const ui::QuadItem& q = item.quad;
        const ui::Rect screen{0.0f, 0.0f, float(width), float(height)};
        if (item.clipped && item.clip.intersect(screen) != screen) return false;
        return q.image.empty() && (q.rotation == 0.0f) && q.cornerRadius < 0.5f && toSdl(q.color).a == 255 &&
               (!q.gradient || toSdl(q.color2).a == 255) && q.rect.intersect(screen) == screen;
    }

    static bool sameQuad(const ui::QuadItem& a, const ui::QuadItem& b) {
        return a.rect == b.rect && a.color == b.color && a.gradient == b.gradient && a.color2 == b.color2 &&
               a.cornerRadius == b.cornerRadius && a.image == b.image && a.uvMin == b.uvMin && a.uvMax == b.uvMax &&
               a.rotation == b.rotation;
    }
    static bool sameText(const ui::TextItem& a, const ui::TextItem& b) {
        if (!(a.text == b.text && a.fontSize == b.fontSize && a.lineHeight == b.lineHeight && a.color == b.color &&
              a.align == b.align && a.valign == b.valign && a.wrapWidth == b.wrapWidth && a.bold == b.bold &&
              a.effect == b.effect && a.effectColor == b.effectColor && a.effectSize == b.effectSize &&
              a.box == b.box && a.lines.size() == b.lines.size()))
            return false;
        for (size_t i = 0; i < a.lines.size(); ++i) {
            const auto &p = a.lines[i], &q = b.lines[i];
            if (p.text != q.text || p.x != q.x || p.y != q.y || p.width != q.width) return false;
        }
        return true;
    }
    static bool sameTriangles(const ui::TrianglesItem& a, const ui::TrianglesItem& b) {
        if (a.image != b.image || a.vertices.size() != b.vertices.size()) return false;
        for (size_t i = 0; i < a.vertices.size(); ++i) {
            const auto &p = a.vertices[i], &q = b.vertices[i];
            if (p.position != q.position || p.color != q.color || p.uv != q.uv) return false;
        }
        return true;
    }
    static bool sameItem(const ui::DrawItem& a, const ui::DrawItem& b) {
        if (a.kind != b.kind || a.clipped != b.clipped || a.depth != b.depth) return false;
        if (a.clipped && !(a.clip == b.clip)) return false;
        switch (a.kind) {
            case ui::DrawKind::Quad: return sameQuad(a.quad, b.quad);
            case ui::DrawKind::Text: return sameText(a.text, b.text);
            case ui::DrawKind::Triangles: return sameTriangles(a.triangles, b.triangles);
        }
        return false;
    }
    // Triangles go down with their corners on whole pixels (the drawing library's
    // and fillFlatTriangle's rule alike): a gem that shifts by a fraction of a
    // pixel, as a pile at rest does, draws the very same pixels.
    bool sameTriangle(const ScreenTriangle& a, const ScreenTriangle& b) const {
        for (int k = 0; k < 3; ++k)
            if (std::trunc(a.p[k].x) != std::trunc(b.p[k].x) || std::trunc(sdlY(a.p[k].y)) != std::trunc(sdlY(b.p[k].y)))
                return false;
        return toSdlEqual(a.color, b.color);
    }
    static bool toSdlEqual(const Color& a, const Color& b) {
        SDL_Color p = toSdl(a), q = toSdl(b);
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    }

    // An image made in code that was made anew since it was last drawn.
    bool imageChanged(const ui::DrawItem& item) const {
        const std::string* name = item.kind == ui::DrawKind::Quad        ? &item.quad.image
                                  : item.kind == ui::DrawKind::Triangles ? &item.triangles.image
                                                                         : nullptr;
        if (!name || name->empty()) return false;
        const ui::Image* img = ui::findImage(*drawing, *name);
        if (!img) return false;  // from a file, or gone: drawn as it was
        auto found = images.find(*name);
        return found == images.end() || found->second.version != img->version;
    }

    // Every pixel an item can touch (game pixels, y up); a text's ink may reach
    // past its lines by about a letter.
    ui::Rect reach(const ui::DrawItem& item) const {
        const ui::Rect screen{0.0f, 0.0f, float(width), float(height)};
        ui::Rect r;
        switch (item.kind) {
            case ui::DrawKind::Quad: {
                r = item.quad.rect;
                if (item.quad.rotation != 0.0f) {
                    const float half = 0.5f * std::hypot(r.w, r.h);
                    r = ui::Rect{r.x + 0.5f * r.w - half, r.y + 0.5f * r.h - half, 2.0f * half, 2.0f * half};
                }
                break;
            }
            case ui::DrawKind::Text: {
                const ui::TextItem& t = item.text;
                const float lineH = t.lineHeight > 0.0f ? t.lineHeight : t.fontSize * 1.2f;
                r = t.box;
                // Not laid out, the one line is centred on the box and may be wider.
                if (t.lines.empty()) r = ui::Rect{0.0f, t.box.y, screen.w, t.box.h};
                for (const auto& line : t.lines) r = unite(r, ui::Rect{line.x, line.y, line.width, lineH});
                r = grow(r, t.fontSize + 2.0f * std::clamp(t.effectSize, 0.0f, 8.0f) + 4.0f);
                break;
            }
            case ui::DrawKind::Triangles: {
                const auto& v = item.triangles.vertices;
                if (v.empty()) return {};
                Vec2 lo = v[0].position, hi = lo;
                for (const auto& x : v) lo = glm::min(lo, x.position), hi = glm::max(hi, x.position);
                r = ui::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
                break;
            }
        }
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.w) || !std::isfinite(r.h)) return screen;
        r = grow(r, 2.0f);
        if (item.clipped) r = r.intersect(grow(item.clip, 1.0f));
        return r;
    }
    // A projected triangle's bounds in screen pixels.
    static ui::Rect boundsOf(const ScreenTriangle& t) {
        const Vec2 lo = glm::min(glm::min(t.p[0], t.p[1]), t.p[2]), hi = glm::max(glm::max(t.p[0], t.p[1]), t.p[2]);
        return ui::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    static ui::Rect grow(const ui::Rect& r, float by) { return ui::Rect{r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }
    static ui::Rect unite(const ui::Rect& a, const ui::Rect& b) {
        if (a.empty()) return b;
        if (b.empty()) return a;
        const float l = std::min(a.x, b.x), bt = std::min(a.y, b.y);
        return ui::Rect{l, bt, std::max(a.right(), b.right()) - l, std::max(a.top(), b.top()) - bt};
    }

    // What of the picture this frame changes from the last one drawn (game pixels),
    // piece by piece into `areas`; false when all of it does.
    bool changedAreas() {
        areas.clear();
        const ui::Rect screen{0.0f, 0.0f, float(width), float(height)};
        if (!last.valid || last.width != width || last.height != height || last.skyTop != skyTop ||
            last.skyBottom != skyBottom)
            return false;
        auto add = [&](const ui::Rect& r) {
            const ui::Rect cut = r.intersect(screen);
            if (!cut.empty()) areas.push_back(cut);
        };
        // Item by item in list order: what changed is drawn again where it was and
        // where it is, with everything that overlaps it.
        const auto& now = current->items;
        for (size_t i = 0; i < std::max(now.size(), last.items.size()); ++i) {
            const ui::DrawItem* was = i < last.items.size() ? &last.items[i] : nullptr;
            const ui::DrawItem* is = i < now.size() ? &now[i] : nullptr;
            if (was && is && sameItem(*was, *is) && !imageChanged(*is)) continue;
            if (was) add(reach(*was));
            if (is) add(reach(*is));
        }
        if (projectedBefore && projectedNow) {
            // The projection knows which gems it drew anew: the rest is drawn as it
            // was, in the order it was, however the far-to-near list shifted.
            for (const auto& c : projector.changed().parts)
                add(grow(ui::Rect{c.lo.x, c.lo.y, c.hi.x - c.lo.x, c.hi.y - c.lo.y}, 2.0f));
            return true;
        }
        ui::Rect area;
        for (size_t i = 0; i < std::max(tris.size(), last.tris.size()); ++i) {
            const ScreenTriangle* was = i < last.tris.size() ? &last.tris[i] : nullptr;
            const ScreenTriangle* is = i < tris.size() ? &tris[i] : nullptr;
            if (was && is && sameTriangle(*was, *is)) continue;
            for (const ScreenTriangle* t : {was, is})
                if (t) area = unite(area, grow(boundsOf(*t), 2.0f));
        }
        add(area);
        return true;
    }

    // The changed areas as whole-pixel parts of the picture (SDL rows), those that
    // lie close merged: each part costs a pass over the frame's items and
    // triangles, worth about this many pixels drawn again.
    static constexpr long kPassPixels = 24 * 1024;
    static constexpr size_t kMostParts = 6;
    void mergeParts() {
        parts.clear();
        for (const ui::Rect& a : areas) {
            const int x0 = std::max(0, int(std::floor(a.x))), x1 = std::min(width, int(std::ceil(a.right())));
            const int top = std::max(0, int(std::floor(sdlY(a.top())))), bottom = std::min(height, int(std::ceil(sdlY(a.y))));
            if (x1 > x0 && bottom > top) parts.push_back(SDL_Rect{x0, top, x1 - x0, bottom - top});
        }
        auto area = [](const SDL_Rect& r) { return long(r.w) * long(r.h); };
        auto both = [](const SDL_Rect& a, const SDL_Rect& b) {
            return SDL_Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x + a.w, b.x + b.w) - std::min(a.x, b.x),
                            std::max(a.y + a.h, b.y + b.h) - std::min(a.y, b.y)};
        };
        auto growth = [&](const SDL_Rect& a, const SDL_Rect& b) { return area(both(a, b)) - area(a) - area(b); };
        // Each area joins the first part it is cheaper drawn with, until none does
        // (a gem's facets and its neighbours' come to a few parts at once)...
        for (bool joined = true; joined;) {
            joined = false;
            size_t n = 0;
            for (size_t i = 0; i < parts.size(); ++i) {
                size_t k = 0;
                while (k < n && growth(parts[k], parts[i]) > kPassPixels) ++k;
                if (k < n) parts[k] = both(parts[k], parts[i]), joined = true;
                else parts[n++] = parts[i];
            }
            parts.resize(n);
        }
        // ...then, while there are too many, the pair that costs least drawn as one.
        while (parts.size() > kMostParts) {
            long best = 0;
            size_t bi = 0, bj = 1;
            for (size_t i = 0; i < parts.size(); ++i)
                for (size_t j = i + 1; j < parts.size(); ++j)
                    if (const long g = growth(parts[i], parts[j]); (i == 0 && j == 1) || g < best) best = g, bi = i, bj = j;
            parts[bi] = both(parts[bi], parts[bj]);
            parts.erase(parts.begin() + std::ptrdiff_t(bj));
        }
    }

    // The rows (top, bottom: SDL rows, bottom exclusive) in which the last frame drew
    // anything over its first n items, the kept backdrop; all rows when unknown.
    std::pair<int, int> rowsDrawnOver(size_t n) const {
        if (!last.valid || last.width != width || last.height != height || last.items.size() < n) return {0, height};
        ui::Rect area;
        for (size_t i = n; i < last.items.size(); ++i) area = unite(area, reach(last.items[i]));
        for (const ScreenTriangle& t : last.tris) area = unite(area, grow(boundsOf(t), 2.0f));
        area = area.intersect(ui::Rect{0.0f, 0.0f, float(width), float(height)});
        if (area.empty()) return {0, 0};
        return {std::max(0, int(std::floor(sdlY(area.top()))) - 1), std::min(height, int(std::ceil(sdlY(area.y))) + 1)};
    }

    // How many items at the list's start make the backdrop picture: an opaque quad
    // over the whole screen, then plain quads of the backdrop. 0: none to keep.
    size_t backdropLength() const {
        if (current->items.empty() || !coversScreen(current->items.front())) return 0;
        size_t n = 1;
        while (n < current->items.size()) {
            const auto& it = current->items[n];
            if (it.depth > ui::kBackdropDepth || it.kind != ui::DrawKind::Quad || !it.quad.image.empty()) break;
            ++n;
        }
        return n;
    }

    bool backdropUnchanged(size_t n) const {
        bool same = backdropValid && backdropDrawn.size() == n;
        for (size_t i = 0; same && i < n; ++i) same = sameItem(backdropDrawn[i], current->items[i]);
        return same && (!pixels || backdropPixels.size() == size_t(pixels->pitch) * size_t(pixels->h));
    }

    // Draws the backdrop's first n items from its kept picture, drawing that anew
    // when anything in it changed. False when there is no picture to keep.
    bool drawKeptBackdrop(size_t n) {
        bool same = backdropValid && backdropDrawn.size() == n;
        for (size_t i = 0; same && i < n; ++i) same = sameItem(backdropDrawn[i], current->items[i]);
        if (directPixels()) {
            // Offscreen the picture itself is kept: copied out once drawn, copied back after.
            const size_t pitch = size_t(pixels->pitch), bytes = pitch * size_t(pixels->h);
            if (same && backdropPixels.size() == bytes) {
                SDL_RenderFlush(renderer);
                // Only the rows the last frame drew over the backdrop differ from it,
                // and only the part being drawn again is touched.
                if (!overRowsKnown) overRows = rowsDrawnOver(n), overRowsKnown = true;
                auto [top, bottom] = overRows;
                const SDL_Rect part = drawnPart();
                top = std::max(top, part.y);
                bottom = std::min(bottom, part.y + part.h);
                const size_t left = size_t(part.x) * 4, span = size_t(part.w) * 4;
                auto* to = static_cast<Uint8*>(pixels->pixels);
                if (span == pitch || (part.x == 0 && part.w == width))
                    std::memcpy(to + size_t(std::max(top, 0)) * pitch, backdropPixels.data() + size_t(std::max(top, 0)) * pitch,
                                size_t(std::max(0, bottom - top)) * pitch);
                else
                    for (int y = top; y < bottom; ++y)
                        std::memcpy(to + size_t(y) * pitch + left, backdropPixels.data() + size_t(y) * pitch + left, span);
                return true;
            }
            // Kept whole: a part drawn again never makes the kept backdrop (see renderChanges).
            drawOverlayItems(*current, true, 0, n);
            SDL_RenderFlush(renderer);
            const auto* px = static_cast<const Uint8*>(pixels->pixels);
            backdropPixels.assign(px, px + bytes);
            backdropDrawn.assign(current->items.begin(), current->items.begin() + std::ptrdiff_t(n));
            backdropValid = true;
            return true;
        }
        if (backdropUnsupported) return false;
        if (!backdrop) {
            backdrop = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
            if (!backdrop) {
                backdropUnsupported = true;
                return false;
            }
            SDL_SetTextureBlendMode(backdrop, SDL_BLENDMODE_NONE);
            same = false;
        }
        if (!same) {
            if (SDL_SetRenderTarget(renderer, backdrop) != 0) {
                backdropUnsupported = true;
                return false;
            }
            // The kept picture is always whole, whatever part of the frame is drawn.
            const bool wasPartial = std::exchange(partial, false);
            drawOverlayItems(*current, true, 0, n);
            partial = wasPartial;
            SDL_SetRenderTarget(renderer, nullptr);
            backdropDrawn.assign(current->items.begin(), current->items.begin() + std::ptrdiff_t(n));
            backdropValid = true;
        }
        resetClip();
        SDL_RenderCopy(renderer, backdrop, nullptr, nullptr);
        return true;
    }

    // The frame's draw list and mesh triangles, not drawn yet.
    void prepare(Engine& engine) {
        drawing = &engine;
        findPixels();
        stats.triangles = stats.overlayItems = 0;
        static const ui::DrawList kNothing;
        if (overlay) {
            own = overlay(engine);
            current = &own;
        } else {
            current = ui::toolkitInstalled(engine) ? &ui::buildDrawList(engine) : &kNothing;
        }
        stats.overlayItems = current->items.size();
        projectedBefore = projectedNow;
        Camera* cam = engine.mainCamera();
        projectedNow = cam != nullptr;
        if (cam) projector.project(engine, *cam, tris);
        else tris.clear();
        // Triangles wholly off the picture (the menu's gems turning where it slid
        // away) are left out: they show nothing, and as they turn they would move
        // the ones on screen along in the far-to-near list, which reads as a change.
        const float w = float(width), h = float(height);
        std::erase_if(tris, [w, h](const ScreenTriangle& t) {
            const ui::Rect b = boundsOf(t);
            return b.right() < 0.0f || b.top() < 0.0f || b.x > w || b.y > h;
        });
        stats.triangles = tris.size();
    }

    // Draws the prepared frame, within `damage` when partial, and keeps what it drew.
    void drawPrepared() {
        meshVertices();
        overRowsKnown = false;
        if (!partial) {
            drawPass();
        } else {
            for (const SDL_Rect& part : parts) {
                damage = part;
                damageView = ui::Rect{float(damage.x), float(height - damage.y - damage.h), float(damage.w), float(damage.h)};
                drawPass();
            }
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        text->endFrame();
        last.valid = true;
        last.width = width;
        last.height = height;
        last.skyTop = skyTop;
        last.skyBottom = skyBottom;
        last.items = current->items;  // assigned into kept storage: no allocation once warm
        last.tris = tris;
        partial = false;
        SDL_RenderSetClipRect(renderer, nullptr);
        drawing = nullptr;
    }

    // The whole frame, or the part `damage` when partial.
    void drawPass() {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        resetClip();
        const size_t kept = backdropLength();
        size_t from = 0;
        if (kept > 0 && drawKeptBackdrop(kept)) from = kept;
        else if (kept == 0) drawSky();  // else the first item hides the sky
        drawOverlayItems(*current, true, from);
        drawMeshes();
        drawOverlayItems(*current, false, 0);
    }

    void render(Engine& engine) {
        shown.clear();
        prepare(engine);
        partial = false;
        drawPrepared();
    }

    PixelRect renderChanges(Engine& engine, bool keepsPixels) {
        shown.clear();
        prepare(engine);
        const bool some = changedAreas();
        if (some && areas.empty()) {
            drawing = nullptr;
            return {};
        }
        if (some) mergeParts();
        else parts.assign(1, SDL_Rect{0, 0, width, height});
        SDL_Rect all = parts.front();
        for (const SDL_Rect& p : parts) SDL_UnionRect(&all, &p, &all);
        // The stretched sky is not drawn in parts, nor is a kept backdrop that
        // must be drawn anew into the picture itself.
        const size_t kept = backdropLength();
        partial = keepsPixels && kept > 0 && !(all.w == width && all.h == height && parts.size() == 1) &&
                  (!directPixels() || backdropUnchanged(kept));
        if (!partial) all = SDL_Rect{0, 0, width, height}, parts.assign(1, all);
        damage = all;
        damageView = ui::Rect{float(damage.x), float(height - damage.y - damage.h), float(damage.w), float(damage.h)};
        for (const SDL_Rect& p : parts) shown.push_back(PixelRect{p.x, p.y, p.w, p.h});
        drawPrepared();
        return PixelRect{all.x, all.y, all.w, all.h};
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::offscreen(int width, int height, const std::string& assetsDir, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->width = std::clamp(width, 1, 16384);
    impl->height = std::clamp(height, 1, 16384);
    impl->assetsDir = assetsDir;
    auto fail = [&](const char* why) -> std::unique_ptr<Renderer> {
        if (error) *error = std::string(why) + " (" + SDL_GetError() + ")";
        return nullptr;
    };
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, impl->width, impl->height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl->surface) return fail("cannot make an offscreen surface");
    impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->renderer) return fail("cannot make the software renderer");
    impl->ownsRenderer = true;
    impl->start();
    return std::make_unique<Renderer>(std::move(impl));
}

std::unique_ptr<Renderer> Renderer::offscreenLikeWindow(int width, int height, const std::string& assetsDir,
                                                        std::string* error) {
    auto r = offscreen(width, height, assetsDir, error);
    if (r) r->impl().likeWindow = true;
    return r;
}

std::unique_ptr<Renderer> rendererOver(SDL_Renderer* target, int width, int height, const std::string& assetsDir) {
    auto impl = std::make_unique<Renderer::Impl>();
    impl->renderer = target;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        impl->softwareWindow = SDL_RenderGetWindow(target);
    impl->width = std::max(1, width);
    impl->height = std::max(1, height);
    impl->assetsDir = assetsDir;
    impl->start();
    return std::make_unique<Renderer>(std::move(impl));
}

void resizeRenderer(Renderer& renderer, int width, int height) {
    auto& d = renderer.impl();
    if (d.width == width && d.height == height) return;
    d.width = std::max(1, width);
    d.height = std::max(1, height);
    // Kept pictures of the old size go.
    for (SDL_Texture** t : {&d.strip, &d.backdrop})
        if (*t) SDL_DestroyTexture(*t), *t = nullptr;
    d.backdropValid = false;
    d.last.valid = false;
}

int Renderer::width() const { return impl_->width; }
int Renderer::height() const { return impl_->height; }
void Renderer::setOverlay(std::function<ui::DrawList(Engine&)> source) { impl_->overlay = std::move(source); }
void Renderer::setBackground(Color top, Color bottom) {
    impl_->skyTop = top;
    impl_->skyBottom = bottom;
}
void Renderer::render(Engine& engine) { impl_->render(engine); }
PixelRect Renderer::renderChanges(Engine& engine, bool keepsPixels) { return impl_->renderChanges(engine, keepsPixels); }
const std::vector<PixelRect>& Renderer::changedParts() const { return impl_->shown; }
void Renderer::forgetLastFrame() { impl_->last.valid = false; }

Picture Renderer::readPixels() {
    Impl& d = *impl_;
    Picture pic;
    SDL_RenderFlush(d.renderer);
    pic.width = d.width;
    pic.height = d.height;
    pic.rgba.resize(size_t(d.width) * size_t(d.height) * 4);
    if (SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pic.rgba.data(), d.width * 4) != 0) {
        std::fprintf(stderr, "plinkora: cannot read the picture of the frame (%s).\n", SDL_GetError());
        return Picture{};
    }
    // Every frame is opaque, as a window shows it; blending into the picture can
    // leave its alpha a little short of full.
    for (size_t i = 3; i < pic.rgba.size(); i += 4) pic.rgba[i] = 255;
    return pic;
}

DrawStats Renderer::stats() const {
    DrawStats s = impl_->stats;
    s.textRenders = impl_->text->renderCount();
    s.textCached = impl_->text->size();
    return s;
}

std::shared_ptr<const ui::TextMeasurer> Renderer::textMeasurer() const {
    return std::make_shared<TtfTextMeasurer>(impl_->fonts);
}

}  // namespace plk
