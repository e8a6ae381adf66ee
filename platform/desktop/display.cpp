#include "platform/desktop/display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/desktop/mesh_projection.h"
#include "platform/desktop/shake.h"
#include "platform/desktop/sdl_text.h"
#include "platform/engine.h"
#include "platform/camera.h"
#include "platform/toolkit/images.h"
#include "platform/toolkit/toolkit.h"

namespace plk {
namespace {

Display* g_current = nullptr;

SDL_Color toSdl(const Color& c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return SDL_Color{ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// The friendly sky of the game: a soft blue at the top fading into a warm lilac.
const Color kSkyTop{0.55f, 0.80f, 0.97f, 1.0f};
const Color kSkyBottom{0.93f, 0.82f, 0.95f, 1.0f};

}  // namespace

struct Display::Impl {
    DisplayConfig config;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless target
    bool sdlVideo = false;
    int width = 0, height = 0;
    float dpi = 1.0f;
    double refresh = 60.0;
    bool minimized = false;

    std::shared_ptr<FontSet> fonts;
    std::unique_ptr<TextCache> text;
    struct ImageTex { SDL_Texture* tex = nullptr; std::uint64_t version = 0; };
    std::map<std::string, ImageTex> images;
    std::set<std::string> missingImages;

    std::function<ui::DrawList(Engine&)> overlay = [](Engine& e) {
        return ui::toolkitInstalled(e) ? ui::buildDrawList(e) : ui::DrawList{};
    };
    Color skyTop = kSkyTop, skyBottom = kSkyBottom;
    SDL_Texture* sky = nullptr;  // the gradient, drawn once and stretched
    Color skyTopBuilt{-1.0f}, skyBottomBuilt{-1.0f};

    MouseShake shake;
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    Engine* lastEngine = nullptr;
    Display* previous = nullptr;  // the current display before this one
    std::vector<SDL_Vertex> verts;
    std::vector<ScreenTriangle> tris;
    DrawStats stats;

    ~Impl() {
        for (auto& [k, v] : images)
            if (v.tex) SDL_DestroyTexture(v.tex);
        if (sky) SDL_DestroyTexture(sky);
        text.reset();
        fonts.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (surface) SDL_FreeSurface(surface);
        if (sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void updateSize(Engine* engine) {
        int w = width, h = height;
        if (window) {
            SDL_GetRendererOutputSize(renderer, &w, &h);
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            dpi = ww > 0 ? float(w) / float(ww) : 1.0f;
        }
        width = std::max(1, w);
        height = std::max(1, h);
        // The renderer's own viewport can lag behind a window that changed before
        // it had seen the event (a fullscreen start); set it to the whole output.
        if (window) SDL_RenderSetViewport(renderer, nullptr);
        if (engine) {
            engine->screen().resize(width, height);
            engine->screen().setDpiScale(dpi);
        }
    }

    // Window points (y down) to game pixels (y up).
    Vec2 fromWindow(float x, float y) const { return Vec2(x * dpi, float(height) - y * dpi); }

    float sdlY(float y) const { return float(height) - y; }

    SDL_Texture* imageTexture(const std::string& name) {
        const ui::Image* img = lastEngine ? ui::findImage(*lastEngine, name) : nullptr;
        auto& slot = images[name];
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
        std::string path = config.assetsDir + "/" + name + ".png";
        if (SDL_Surface* s = config.assetsDir.empty() ? nullptr : IMG_Load(path.c_str())) {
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

    void drawMeshes(Engine& engine) {
        Camera* cam = engine.mainCamera();
        if (!cam) return;
        projectMeshes(engine, *cam, tris);
        stats.triangles = tris.size();
        verts.clear();
        verts.reserve(tris.size() * 3);
        for (auto& t : tris) {
            SDL_Color c = toSdl(t.color);
            for (Vec2 p : t.p) verts.push_back(SDL_Vertex{SDL_FPoint{p.x, sdlY(p.y)}, c, SDL_FPoint{0, 0}});
        }
        // Opaque runs are written without blending, which the software renderer
        // does at a fraction of the cost; the far-to-near order stays as it is.
        size_t start = 0;
        while (start < verts.size()) {
            bool opaque = verts[start].color.a == 255;
            size_t end = start;
            while (end < verts.size() && (verts[end].color.a == 255) == opaque) end += 3;
            SDL_SetRenderDrawBlendMode(renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(renderer, nullptr, verts.data() + start, int(end - start), nullptr, 0);
            start = end;
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }

    void setClip(const ui::DrawItem& item) {
        if (!item.clipped) {
            SDL_RenderSetClipRect(renderer, nullptr);
            return;
        }
        const ui::Rect& r = item.clip;
        int x0 = int(std::floor(r.x)), x1 = int(std::ceil(r.right()));
        int top = int(std::floor(sdlY(r.top()))), bottom = int(std::ceil(sdlY(r.y)));
        SDL_Rect rect{x0, top, x1 - x0, bottom - top};
        SDL_RenderSetClipRect(renderer, &rect);
    }

    void drawQuad(const ui::QuadItem& q) {
        const ui::Rect& r = q.rect;
        if (r.empty()) return;
        SDL_Texture* tex = q.image.empty() ? nullptr : imageTexture(q.image);
        // Horizontal bands from the bottom up: the left and right edge at each level,
        // pulled in along the corner arcs. Bands keep every triangle's bounding box
        // close to its area, which the software renderer's cost follows.
        std::vector<std::pair<float, float>> levels;  // (y, inset from the sides)
        float rad = std::clamp(q.cornerRadius, 0.0f, 0.5f * std::min(r.w, r.h));
        if (rad < 0.5f) {
            levels = {{r.y, 0.0f}, {r.top(), 0.0f}};
        } else {
            const int seg = std::clamp(int(rad / 3.0f), 3, 10);
            for (int i = 0; i <= seg; ++i) {  // bottom arcs, from the bottom edge up
                float a = glm::radians(90.0f * float(i) / float(seg));
                levels.push_back({r.y + rad - rad * std::cos(a), rad - rad * std::sin(a)});
            }
            for (int i = seg; i >= 0; --i) {  // top arcs, up to the top edge
                float a = glm::radians(90.0f * float(i) / float(seg));
                levels.push_back({r.top() - rad + rad * std::cos(a), rad - rad * std::sin(a)});
            }
        }
        Vec2 centre(r.x + 0.5f * r.w, r.y + 0.5f * r.h);
        float cs = 1.0f, sn = 0.0f;
        if (q.rotation != 0.0f && std::isfinite(q.rotation)) {
            cs = std::cos(glm::radians(q.rotation));
            sn = std::sin(glm::radians(q.rotation));
        }
        auto vertex = [&](Vec2 p) {
            float fy = (p.y - r.y) / r.h;  // 0 bottom, 1 top
            Color c = q.gradient ? glm::mix(q.color2, q.color, fy) : q.color;
            float fx = (p.x - r.x) / r.w;
            Vec2 uv = glm::mix(q.uvMin, q.uvMax, Vec2(fx, fy));
            Vec2 d = p - centre;
            Vec2 s = centre + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
            return SDL_Vertex{SDL_FPoint{s.x, sdlY(s.y)}, toSdl(c), SDL_FPoint{uv.x, 1.0f - uv.y}};
        };
        verts.clear();
        for (size_t i = 0; i + 1 < levels.size(); ++i) {
            auto [y0, in0] = levels[i];
            auto [y1, in1] = levels[i + 1];
            if (y1 <= y0) continue;
            SDL_Vertex bl = vertex({r.x + in0, y0}), br = vertex({r.right() - in0, y0});
            SDL_Vertex tl = vertex({r.x + in1, y1}), tr = vertex({r.right() - in1, y1});
            verts.insert(verts.end(), {bl, br, tr, bl, tr, tl});
        }
        SDL_RenderGeometry(renderer, tex, verts.data(), int(verts.size()), nullptr, 0);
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
        SDL_RenderGeometry(renderer, tex, verts.data(), int(verts.size()), nullptr, 0);
    }

    void blitText(const TextTexture& tt, float x, float top, const Color& c) {
        SDL_Color sc = toSdl(c);
        if (sc.a == 0) return;
        SDL_SetTextureColorMod(tt.texture, sc.r, sc.g, sc.b);
        SDL_SetTextureAlphaMod(tt.texture, sc.a);
        SDL_FRect dst{std::round(x), std::round(top), float(tt.width), float(tt.height)};
        SDL_RenderCopyF(renderer, tt.texture, nullptr, &dst);
    }

    void drawText(const ui::TextItem& t) {
        std::vector<ui::TextLine> fallback;
        const std::vector<ui::TextLine>* lines = &t.lines;
        float lineH = t.lineHeight > 0.0f ? t.lineHeight : t.fontSize * 1.2f;
        if (lines->empty() && !t.text.empty()) {
            // Not laid out by the toolkit: one line, centred in the box.
            const auto& tt = text->get(t.text, t.fontSize, t.bold);
            fallback.push_back({t.text, t.box.x + 0.5f * (t.box.w - float(tt.width)),
                                t.box.y + 0.5f * (t.box.h - lineH), float(tt.width)});
            lines = &fallback;
        }
        Color effect = t.effectColor;
        effect.a *= t.color.a;
        float s = std::clamp(t.effectSize, 0.0f, 8.0f);
        for (const auto& line : *lines) {
            if (line.text.empty()) continue;
            const auto& tt = text->get(line.text, t.fontSize, t.bold);
            if (!tt.texture) continue;
            float top = sdlY(line.y + lineH) + 0.5f * (lineH - float(tt.height));
            if (t.effect == ui::TextEffect::Outline && s > 0.0f) {
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        if (dx || dy) blitText(tt, line.x + dx * s, top + dy * s, effect);
            } else if (t.effect == ui::TextEffect::Shadow && s > 0.0f) {
                blitText(tt, line.x + s, top + s, effect);
            }
            blitText(tt, line.x, top, t.color);
        }
    }

    // Backdrop items go behind the meshes, everything else over them, each part in list order.
    void drawOverlayItems(const ui::DrawList& list, bool backdrop) {
        for (const auto& item : list.items) {
            if ((item.depth <= ui::kBackdropDepth) != backdrop) continue;
            if (item.clipped && item.clip.empty()) continue;
            setClip(item);
            switch (item.kind) {
                case ui::DrawKind::Quad: drawQuad(item.quad); break;
                case ui::DrawKind::Text: drawText(item.text); break;
                case ui::DrawKind::Triangles: drawTriangles(item.triangles); break;
            }
        }
        SDL_RenderSetClipRect(renderer, nullptr);
    }

    void render(Engine& engine) {
        if (window) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(renderer, &w, &h);
            if (w != width || h != height) updateSize(&engine);
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderSetClipRect(renderer, nullptr);
        stats.triangles = stats.overlayItems = 0;
        drawSky();
        ui::DrawList list;
        if (overlay) list = overlay(engine);
        stats.overlayItems = list.items.size();
        drawOverlayItems(list, true);
        drawMeshes(engine);
        drawOverlayItems(list, false);
    }
};

std::unique_ptr<Display> Display::create(const DisplayConfig& config, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Display> {
        if (error) *error = why + " (" + SDL_GetError() + ")";
        return nullptr;
    };
    auto impl = std::make_unique<Impl>();
    impl->config = config;
    impl->width = std::clamp(config.width, 1, 16384);
    impl->height = std::clamp(config.height, 1, 16384);
    if (config.headless) {
        impl->surface = SDL_CreateRGBSurfaceWithFormat(0, impl->width, impl->height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!impl->surface) return fail("cannot make an offscreen surface");
        impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
        if (!impl->renderer) return fail("cannot make the software renderer");
    } else {
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot open a window: no display");
        impl->sdlVideo = true;
        // With no display SDL falls back to drivers that show nothing; a window there
        // would run unseen, so only take them when asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (driver && (!SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy")) &&
            !(asked && !SDL_strcasecmp(asked, driver))) {
            SDL_SetError("only the %s video driver is there", driver);
            return fail("cannot open a window: no display");
        }
        int w = impl->width, h = impl->height;
        SDL_Rect usable;
        if (config.fitToDesktop && !config.fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
            usable.w > 0 && usable.h > 0) {
            float k = std::min({1.0f, 0.95f * float(usable.w) / float(w), 0.95f * float(usable.h) / float(h)});
            w = std::max(1, int(float(w) * k));
            h = std::max(1, int(float(h) * k));
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        impl->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!impl->window) return fail("cannot open a window");
        Uint32 rflags = config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        impl->renderer = SDL_CreateRenderer(impl->window, -1, rflags | SDL_RENDERER_ACCELERATED);
        if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, rflags);
        if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
        if (!impl->renderer) return fail("cannot draw into the window");
        SDL_DisplayMode mode;
        int di = SDL_GetWindowDisplayIndex(impl->window);
        if (SDL_GetCurrentDisplayMode(di < 0 ? 0 : di, &mode) == 0 && mode.refresh_rate > 0)
            impl->refresh = mode.refresh_rate;
    }
    impl->updateSize(nullptr);
    impl->fonts = std::make_shared<FontSet>();
    impl->text = std::make_unique<TextCache>(impl->renderer, impl->fonts);
    return std::unique_ptr<Display>(new Display(std::move(impl)));
}

Display::Display(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    impl_->previous = g_current;
    g_current = this;
}

Display::~Display() {
    if (g_current == this) g_current = impl_->previous;
}

Display* Display::current() { return g_current; }
bool Display::headless() const { return impl_->config.headless; }
int Display::width() const { return impl_->width; }
int Display::height() const { return impl_->height; }
float Display::dpiScale() const { return impl_->dpi; }
double Display::minFrameSeconds() const {
    return impl_->config.vsync && !impl_->config.headless ? 1.0 / impl_->refresh : 0.0;
}

void Display::setOverlay(std::function<ui::DrawList(Engine&)> source) { impl_->overlay = std::move(source); }
void Display::setBackground(Color top, Color bottom) {
    impl_->skyTop = top;
    impl_->skyBottom = bottom;
}

void Display::setIcon(const Picture& icon) {
    if (!impl_->window || icon.width <= 0 || icon.rgba.size() != size_t(icon.width) * size_t(icon.height) * 4) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                                        icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(impl_->window, s);
    SDL_FreeSurface(s);
}

void Display::toggleFullscreen() {
    if (!impl_->window) return;
    bool full = SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Display::pumpEvents(Engine& engine) {
    Impl& d = *impl_;
    Input& in = engine.input();
    if (d.lastEngine != &engine) {
        if (d.config.installTextMeasurer) ui::setTextMeasurer(engine, std::make_shared<TtfTextMeasurer>(d.fonts));
        d.lastEngine = &engine;
        d.updateSize(&engine);
    }
    if (!d.window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: engine.app().quit(); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED: d.updateSize(&engine); break;
                    case SDL_WINDOWEVENT_MINIMIZED: d.minimized = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED: d.minimized = false; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // Nothing stays held while the window is away.
                        in.feedButton(false);
                        for (int k = 0; k < int(Key::Count); ++k) in.feedKey(Key(k), false);
                        d.fingerDown = false;
                        d.shake.reset();
                        break;
                    default: break;
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touch speaks for itself
                in.feedPointer(d.fromWindow(float(e.motion.x), float(e.motion.y)));
                if (e.motion.state & SDL_BUTTON_RMASK) {
                    Vec2 delta(float(e.motion.xrel) * d.dpi, -float(e.motion.yrel) * d.dpi);
                    if (auto r = d.shake.motion(delta, e.motion.timestamp / 1000.0)) in.feedAcceleration(*r);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button == SDL_BUTTON_LEFT) {
                    in.feedPointer(d.fromWindow(float(e.button.x), float(e.button.y)));
                    in.feedButton(e.type == SDL_MOUSEBUTTONDOWN);
                } else if (e.button.button == SDL_BUTTON_RIGHT) {
                    d.shake.reset();
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The first finger down is the pointer until it lifts.
                if (e.type == SDL_FINGERDOWN && !d.fingerDown) {
                    d.fingerDown = true;
                    d.finger = e.tfinger.fingerId;
                } else if (!d.fingerDown || e.tfinger.fingerId != d.finger) {
                    break;
                }
                in.feedPointer(Vec2(e.tfinger.x * float(d.width), (1.0f - e.tfinger.y) * float(d.height)));
                if (e.type == SDL_FINGERDOWN) in.feedButton(true);
                if (e.type == SDL_FINGERUP) {
                    in.feedButton(false);
                    d.fingerDown = false;
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = e.type == SDL_KEYDOWN;
                if (down && e.key.repeat) break;
                SDL_Keycode k = e.key.keysym.sym;
                switch (k) {
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK: in.feedKey(Key::Back, down); break;
                    case SDLK_1: case SDLK_KP_1: in.feedKey(Key::Digit1, down); break;
                    case SDLK_2: case SDLK_KP_2: in.feedKey(Key::Digit2, down); break;
                    case SDLK_3: case SDLK_KP_3: in.feedKey(Key::Digit3, down); break;
                    case SDLK_4: case SDLK_KP_4: in.feedKey(Key::Digit4, down); break;
                    case SDLK_s: if (down) in.feedAcceleration(MouseShake::keyReading()); break;
                    case SDLK_F11: if (down) toggleFullscreen(); break;
                    default: break;
                }
                break;
            }
            default: break;
        }
    }
}

void Display::draw(Engine& engine) {
    Impl& d = *impl_;
    if (d.config.installTextMeasurer && d.lastEngine != &engine)
        ui::setTextMeasurer(engine, std::make_shared<TtfTextMeasurer>(d.fonts));
    d.lastEngine = &engine;
    if (d.minimized) {
        SDL_Delay(10);  // nothing to show; do not spin
        return;
    }
    d.render(engine);
    d.text->endFrame();
    if (d.window) SDL_RenderPresent(d.renderer);
}

Picture Display::capture() {
    Impl& d = *impl_;
    Picture pic;
    if (d.window && d.lastEngine) d.render(*d.lastEngine);
    SDL_RenderFlush(d.renderer);
    pic.width = d.width;
    pic.height = d.height;
    pic.rgba.resize(size_t(d.width) * size_t(d.height) * 4);
    if (SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pic.rgba.data(), d.width * 4) != 0) {
        std::fprintf(stderr, "plinkora: cannot read the picture of the frame (%s).\n", SDL_GetError());
        return Picture{};
    }
    return pic;
}

bool Display::screenshot(const std::string& path) {
    Picture pic = capture();
    return !pic.rgba.empty() && savePng(pic, path);
}

DrawStats Display::stats() const {
    DrawStats s = impl_->stats;
    s.textRenders = impl_->text->renderCount();
    s.textCached = impl_->text->size();
    return s;
}

std::uint32_t Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool savePng(const Picture& pic, const std::string& path) {
    if (pic.width <= 0 || pic.height <= 0 || pic.rgba.size() != size_t(pic.width) * size_t(pic.height) * 4) {
        std::fprintf(stderr, "plinkora: no picture to write to %s.\n", path.c_str());
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pic.rgba.data()), pic.width,
                                                        pic.height, 32, pic.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        std::fprintf(stderr, "plinkora: cannot write the picture %s (%s).\n", path.c_str(), SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) std::fprintf(stderr, "plinkora: cannot write the picture %s (%s).\n", path.c_str(), IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

std::optional<Picture> loadPng(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return std::nullopt;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return std::nullopt;
    Picture pic;
    pic.width = s->w;
    pic.height = s->h;
    pic.rgba.resize(size_t(s->w) * size_t(s->h) * 4);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&pic.rgba[size_t(y) * size_t(s->w) * 4], static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                    size_t(s->w) * 4);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return pic;
}

bool takeScreenshot(const std::string& path) {
    Display* d = Display::current();
    return d && d->screenshot(path);
}

}  // namespace plk
