// Every screen of the game drawn offscreen in both languages and at a tall and a
// narrow shape, read back from the toolkit's draw list: no caption's text leaves
// its widget, its control or the screen, and every caption stands out from what
// is drawn behind it by at least 4.5 : 1 (relative luminance of the list's colours).
//
// PLK_SCREEN_PICTURES=<folder> also writes each screen as a PNG there, to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/game_services_backend.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/engine.h"
#include "platform/headless/offscreen_display.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/draw/picture.h"
#include "platform/prefs.h"
#include "platform/services/local_services.h"
#include "platform/services/services_slot.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/panel.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "state/global_objects.h"
#include "state/gpgs_ids.h"
#include "tests/game_engine_config.h"
#include "ui/buttons/game_button.h"
#include "ui/floating_messages.h"

namespace plk {
namespace {

// ---- Colour arithmetic ----

float channel(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float luminance(Color c) { return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b); }
float contrast(Color a, Color b) {
    float la = luminance(a), lb = luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05f) / (lb + 0.05f);
}
Color over(Color top, Color below) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return Color(top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 1.0f);
}

// Inside the rect, away from its rounded corners.
bool covers(const ui::QuadItem& q, Vec2 p) {
    if (!q.rect.contains(p)) return false;
    const float r = std::min(q.cornerRadius, std::min(q.rect.w, q.rect.h) * 0.5f);
    const float cx = std::clamp(p.x, q.rect.left() + r, q.rect.right() - r);
    const float cy = std::clamp(p.y, q.rect.bottom() + r, q.rect.top() - r);
    return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= r * r;
}
Color quadColourAt(const ui::QuadItem& q, float y) {
    if (!q.gradient || q.rect.h <= 0) return q.color;
    const float t = std::clamp((y - q.rect.y) / q.rect.h, 0.0f, 1.0f);  // 0 bottom, 1 top
    return q.color2 * (1 - t) + q.color * t;
}

// What the list draws at a point before item `upTo`: plain quads only, over the
// sky's darkest colour (the field's 3D meshes are not in the list).
Color behind(const ui::DrawList& list, size_t upTo, Vec2 p) {
    Color c(0.09f, 0.06f, 0.20f, 1.0f);
    for (size_t i = 0; i < upTo; ++i) {
        const ui::DrawItem& it = list.items[i];
        if (it.kind != ui::DrawKind::Quad || !it.quad.image.empty() || it.quad.rotation != 0.0f) continue;
        if (it.clipped && !it.clip.contains(p)) continue;
        if (covers(it.quad, p)) c = over(quadColourAt(it.quad, p.y), c);
    }
    return c;
}

// Covered by a later window card or backdrop (before item `upTo`): not meant to be read now.
bool hidden(const ui::DrawList& list, size_t item, Vec2 p, size_t upTo = SIZE_MAX) {
    for (size_t i = item + 1; i < std::min(upTo, list.items.size()); ++i) {
        const ui::DrawItem& it = list.items[i];
        if (it.kind == ui::DrawKind::Quad && it.quad.image.empty() && it.quad.color.a >= 0.5f && covers(it.quad, p) &&
            (!it.clipped || it.clip.contains(p)))
            return true;
    }
    return false;
}

bool inside(const ui::Rect& inner, const ui::Rect& outer, float slack = 1.0f) {
    return inner.left() >= outer.left() - slack && inner.right() <= outer.right() + slack &&
           inner.bottom() >= outer.bottom() - slack && inner.top() <= outer.top() + slack;
}
std::string str(const ui::Rect& r) { return fmt::format("[{:.0f},{:.0f} {:.0f}x{:.0f}]", r.x, r.y, r.w, r.h); }

// ---- The game, offscreen ----

struct Shape {
    int width, height;
};

class Screens {
public:
    Screens(Shape shape, const std::string& language) {
        EngineConfig c = test::withGameAssets();
        c.systemLanguage = language;
        c.platform = PlatformKind::Android;  // with the game service: every control shows
        c.prefs = Preferences::inMemory();
        c.audio = std::make_unique<RecordingAudioDevice>();
        c.seed = 7;
        c.screenWidth = shape.width;
        c.screenHeight = shape.height;
        engine = std::make_unique<Engine>(std::move(c));
        // The shared generator too, so the field in play looks the same on every run.
        GameConfig game;
        game.seed = 7;
        setGameConfig(*engine, std::move(game));
        run = std::make_unique<HeadlessRunner>(*engine);
        OffscreenDisplay::Config dc;
        dc.width = shape.width;
        dc.height = shape.height;
        dc.assetsDir = PLK_TEST_ASSETS_DIR;
        std::string error;
        display = OffscreenDisplay::create(dc, &error);
        if (!display) return;
        display->attach(*engine);
        // A fixed day, so the achievements' dates picture alike on every day.
        auto options = localServicesOptions(*engine);
        options.clock = [] { return std::int64_t(1798848000); };  // 2027-01-02
        services::ServicesSlot::of(*engine).install(
            std::make_unique<services::LocalGameServices>(*engine, std::move(options)));
        engine->app().setURLOpener([](const std::string&) { return true; });
        main = buildGameScene(*engine, SceneConfig{}).main;
        run->frames(1);
        globals = findOrCreateGlobalObjects(*engine);
    }

    GameObject* find(const std::string& name) { return engine->find(name); }
    void click(const std::string& name) {
        GameObject* o = find(name);
        ASSERT_NE(o, nullptr) << name;
        auto* w = o->getComponent<ui::Widget>();
        ASSERT_TRUE(w && w->isVisible()) << name << " does not show";
        const ui::Rect r = w->screenRect();
        run->tap({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
    }
    void settle() { run->frames(90); }
    void playUntilGemsLand() {
        ASSERT_TRUE(run->runUntil([&] { return globals->first_gem_has_hit_ground; }, 900));
        run->frames(60);
    }

    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessRunner> run;
    std::unique_ptr<OffscreenDisplay> display;
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;
};

// How to reach each screen from a fresh start, a player's way where it can.
struct ScreenCase {
    const char* name;
    std::function<void(Screens&)> reach;
    const char* title_en;  // the screen's title as shown; null: the field in play has none
    const char* title_de;
};

void menu(Screens& s) { s.settle(); }
void newGameFromMenu(Screens& s) {
    s.settle();
    s.click("button new game");
    s.settle();
}
void inPlay(Screens& s) {
    newGameFromMenu(s);
    s.click("button messagebox ok");
    s.playUntilGemsLand();
}

const std::vector<ScreenCase>& screenCases() {
    static const std::vector<ScreenCase> cases = {
        {"menu", menu, "Plinkora", "Plinkora"},
        {"menu keys",
         [](Screens& s) {
             s.settle();
             s.run->keyTap(Key::Down);  // shows the focus
             s.run->keyTap(Key::Down);
             s.settle();
         },
         "Plinkora", "Plinkora"},
        {"settings",
         [](Screens& s) {
             s.settle();
             s.click("button settings");
             s.settle();
         },
         "Settings", "Optionen"},
        {"confirmation",
         [](Screens& s) {
             s.globals->saveScore(4200);
             s.globals->saveCurrentStage(7);
             newGameFromMenu(s);
         },
         "New Game?", "Neues Spiel?"},
        {"welcome", newGameFromMenu, "Stage 1", "Level 1"},
        {"stage message",
         [](Screens& s) {
             s.globals->saveScore(4200);
             s.globals->saveCurrentStage(12);
             s.main->StartMainMenu();  // the menu looks at the records when it opens
             s.settle();
             s.click("button continue game");
             s.settle();
         },
         "Stage 12", "Level 12"},
        {"play", inPlay, nullptr, nullptr},
        {"pause",
         [](Screens& s) {
             inPlay(s);
             s.click("button pause");
             s.settle();
         },
         "Paused", "Pause"},
        {"quick game end",
         [](Screens& s) {
             s.settle();
             s.click("button quick game");
             s.playUntilGemsLand();
             s.main->spawn = false;
             for (auto& g : s.main->live_gems)
                 if (g) s.engine->destroy(g->owner());
             s.main->live_gems.clear();
             ASSERT_TRUE(s.run->runUntil([&] { return s.globals->messagebox_active; }, 30));
             s.settle();
         },
         "Quick Game", "Schnelles Spiel"},
        {"achievements",
         [](Screens& s) {
             auto& client = services::ServicesSlot::of(*s.engine).client();
             const auto& entries = GPGSIds::entries();
             for (size_t i = 0; i < entries.size() && i < 3; ++i)
                 if (!entries[i].leaderboard) client.reportProgress(std::string(entries[i].constant), 100.0, {});
             s.settle();
             s.click("button achievements");
             s.settle();
         },
         "Awards", "Erfolge"},
        {"leaderboard",
         [](Screens& s) {
             auto& client = services::ServicesSlot::of(*s.engine).client();
             for (std::int64_t score : {1234567, 98765, 4321, 120})
                 client.reportScore(score, GPGSIds::leaderboard_best_of_the_best, {});
             s.settle();
             s.click("button leaderboards");
             s.settle();
         },
         "Scores", "Bestenliste"},
    };
    return cases;
}

struct Look {
    Shape shape;
    const char* language;
};
// 9:16 and a shape narrower than 9:21 in both languages; the smallest window and 4:3 once each.
constexpr Look kLooks[] = {{{540, 960}, "en"},  {{540, 960}, "de"}, {{400, 1000}, "en"},
                           {{400, 1000}, "de"}, {{320, 480}, "de"}, {{1280, 960}, "en"}};

// The widget a caption sits on: the nearest ancestor with a box of its own that
// is not a group (a control's hit area, a card, a window).
const ui::Widget* holderOf(const ui::Widget& label) {
    for (const GameObject* p = label.owner()->parent(); p; p = p->parent()) {
        if (p->getComponent<ui::UIRoot>()) return nullptr;
        if (auto* w = p->getComponent<ui::Widget>())
            if (!(w->kind() == ui::WidgetKind::Panel && !static_cast<const ui::Panel*>(w)->clipping) &&
                w->width > 0 && w->height > 0)
                return w;
    }
    return nullptr;
}

// Every fault of one screen's draw list, one line each.
std::vector<std::string> faults(const ui::DrawList& list) {
    std::vector<std::string> out;
    const ui::Rect screen{0, 0, float(list.screenWidth), float(list.screenHeight)};
    for (size_t i = 0; i < list.items.size(); ++i) {
        const ui::DrawItem& it = list.items[i];
        if (it.kind != ui::DrawKind::Text || it.text.lines.empty() || it.text.color.a < 0.05f) continue;
        const ui::TextItem& t = it.text;
        // Windows parked below the screen are not on it.
        if (t.box.intersect(screen).empty()) continue;
        const Vec2 centre{t.box.x + t.box.w * 0.5f, t.box.y + t.box.h * 0.5f};
        if (hidden(list, i, centre)) continue;
        const auto* label = static_cast<const ui::Widget*>(it.source);
        const ui::Widget* holder = label ? holderOf(*label) : nullptr;
        const ui::Rect holderRect = holder ? holder->screenRect() : screen;
        for (const ui::TextLine& line : t.lines) {
            if (line.text.empty()) continue;
            const ui::Rect ink{line.x, line.y, line.width, t.lineHeight};
            // Scrolled content may pass under its panel's edge.
            if (it.clipped && !inside(ink, it.clip)) continue;
            const std::string what = fmt::format("\"{}\" {}", line.text, str(ink));
            if (!inside(ink, t.box)) out.push_back(what + " leaves its label " + str(t.box));
            if (holder && !inside(ink, holderRect))
                out.push_back(what + " leaves its " + holder->owner()->name() + " " + str(holderRect));
            if (!inside(ink, screen)) out.push_back(what + " leaves the screen");
            // Nor does it run under another control beside it.
            for (size_t j = 0; j < list.items.size(); ++j) {
                const auto* other = static_cast<const ui::Widget*>(list.items[j].source);
                if (j == i || !other || other == holder || list.items[j].kind != ui::DrawKind::Quad) continue;
                const GameObject* parent = other->owner()->parent();
                const auto* control = parent ? parent->getComponent<ui::Button>() : nullptr;
                if (!control || control == holder || !control->isVisible()) continue;
                const ui::Rect cut = ink.intersect(list.items[j].quad.rect);
                const Vec2 at{cut.x + cut.w * 0.5f, cut.y + cut.h * 0.5f};
                // A control drawn before the caption counts only where nothing opaque came between.
                if (cut.w > 1.0f && cut.h > 1.0f && !hidden(list, i, at) && !(j < i && hidden(list, j, at, i)))
                    out.push_back(what + " runs under " + control->owner()->name());
            }

            // The worst of the glyphs' lower, middle and upper part.
            float ratio = 21.0f;
            for (float up : {0.3f, 0.5f, 0.7f}) {
                const Vec2 at{line.x + line.width * 0.5f, line.y + t.lineHeight * up};
                Color back = behind(list, i, at);
                // An outline rings every glyph: the text stands against it.
                if (t.effect == ui::TextEffect::Outline && t.effectSize >= 1.0f && t.effectColor.a >= 0.6f)
                    back = over(Color(Vec3(t.effectColor), t.effectColor.a * t.color.a), back);
                ratio = std::min(ratio, contrast(over(t.color, back), back));
            }
            // A disabled control is dimmed on purpose: it is not there to be read.
            const bool disabled = holder && holder->kind() == ui::WidgetKind::Button &&
                                  !static_cast<const ui::Button*>(holder)->isEnabled;
            if (ratio < 4.5f && !disabled) out.push_back(fmt::format("{} has a contrast of {:.2f} : 1", what, ratio));
        }
    }
    return out;
}

// Each one-line caption that shows, cut out of the picture with a margin, and
// the text it should read as, for a text recogniser to check one by one.
void writeCaptions(const ui::DrawList& list, const Picture& picture, const std::string& folder,
                   const std::string& tag) {
    const ui::Rect screen{0, 0, float(list.screenWidth), float(list.screenHeight)};
    int n = 0;
    for (size_t i = 0; i < list.items.size(); ++i) {
        const ui::DrawItem& it = list.items[i];
        const ui::TextItem& t = it.text;
        if (it.kind != ui::DrawKind::Text || t.lines.size() != 1 || t.color.a < 0.05f) continue;
        const ui::Rect ink{t.lines[0].x, t.lines[0].y, t.lines[0].width, t.lineHeight};
        if (!inside(ink, screen) || (it.clipped && !inside(ink, it.clip))) continue;
        if (hidden(list, i, {ink.x + ink.w * 0.5f, ink.y + ink.h * 0.5f})) continue;
        const int pad = 8;
        const int x0 = std::max(0, int(ink.x) - pad), x1 = std::min(picture.width, int(ink.right()) + pad);
        const int top = std::max(0, list.screenHeight - int(ink.top()) - pad);
        const int bottom = std::min(picture.height, list.screenHeight - int(ink.bottom()) + pad);
        if (x1 <= x0 || bottom <= top) continue;
        Picture crop;
        crop.width = x1 - x0;
        crop.height = bottom - top;
        for (int y = top; y < bottom; ++y) {
            const auto* row = picture.rgba.data() + (size_t(y) * picture.width + x0) * 4;
            crop.rgba.insert(crop.rgba.end(), row, row + size_t(crop.width) * 4);
        }
        const std::string base = fmt::format("{}/captions/{}-{:02}", folder, tag, n++);
        savePng(crop, base + ".png");
        std::FILE* f = std::fopen((base + ".expected").c_str(), "w");
        if (f) {
            std::fputs(t.lines[0].text.c_str(), f);
            std::fclose(f);
        }
    }
}

std::string pictureFolder() {
    const char* dir = std::getenv("PLK_SCREEN_PICTURES");
    return dir && *dir ? dir : "";
}

TEST(Screens, EveryCaptionFitsAndReadsInBothLanguagesAndShapes) {
    const std::string folder = pictureFolder();
    if (!folder.empty()) std::filesystem::create_directories(folder + "/captions");
    for (const Look& look : kLooks) {
        for (const ScreenCase& sc : screenCases()) {
            const std::string tag =
                fmt::format("{}-{}x{}-{}", sc.name, look.shape.width, look.shape.height, look.language);
            SCOPED_TRACE(tag);
            Screens s(look.shape, look.language);
            ASSERT_TRUE(s.display) << "no offscreen display";
            sc.reach(s);
            if (testing::Test::HasFatalFailure()) return;
            const ui::DrawList& list = ui::buildDrawList(*s.engine);
            int texts = 0;
            for (const auto& it : list.items) texts += it.kind == ui::DrawKind::Text && !it.text.lines.empty();
            EXPECT_GT(texts, 0);
            if (const char* title = std::string(look.language) == "de" ? sc.title_de : sc.title_en) {
                bool shown = false;
                for (const auto& it : list.items)
                    shown |= it.kind == ui::DrawKind::Text && it.text.text == title && it.text.color.a > 0.5f &&
                             !hidden(list, size_t(&it - list.items.data()),
                                     {it.text.box.x + it.text.box.w * 0.5f, it.text.box.y + it.text.box.h * 0.5f});
                EXPECT_TRUE(shown) << "no title " << title;
            }
            for (const std::string& f : faults(list)) ADD_FAILURE() << f;
            if (!folder.empty()) {
                s.display->render(*s.engine);
                EXPECT_TRUE(s.display->screenshot(folder + "/" + std::string(tag) + ".png"));
                writeCaptions(list, s.display->capture(), folder, tag);
            }
        }
    }
}

// The time bonus of a stage end, and of a quick game's, at the largest bonus there
// is: in every frame it shows, each line lies on the screen whole and nothing of the
// next message's window is drawn over either end of it.
TEST(Screens, TheTimeBonusStaysWholeAndUncoveredForItsWholeAnimation) {
    const Look looks[] = {{{540, 960}, "en"}, {{540, 960}, "de"}, {{400, 1000}, "de"}, {{1280, 960}, "en"}};
    for (const Look& look : looks)
        for (bool quick : {false, true}) {
            SCOPED_TRACE(fmt::format("{}x{} {} {}", look.shape.width, look.shape.height, look.language,
                                     quick ? "quick game" : "stage 25"));
            Screens s(look.shape, look.language);
            ASSERT_TRUE(s.display);
            s.settle();
            if (quick) {
                s.click("button quick game");
            } else {
                s.globals->saveScore(4200);
                s.globals->saveCurrentStage(25);
                s.main->StartMainMenu();
                s.settle();
                s.click("button continue game");
                s.settle();
                s.click("button messagebox ok");
            }
            s.playUntilGemsLand();
            if (testing::Test::HasFatalFailure()) return;
            s.main->spawn = false;
            for (auto& g : s.main->live_gems)
                if (g) s.engine->destroy(g->owner());
            s.main->live_gems.clear();
            s.globals->level_playing_timer = 0.0f;
            ASSERT_TRUE(s.run->runUntil([&] { return s.main->time_bonus->gameObject().activeSelf(); }, 30));
            const float W = float(look.shape.width), H = float(look.shape.height);
            int shown = 0;
            for (int frame = 0; frame < 400 && s.main->time_bonus->gameObject().activeSelf(); ++frame) {
                s.run->frames(1);
                if (frame == 20 && !pictureFolder().empty()) {
                    s.display->render(*s.engine);
                    s.display->screenshot(fmt::format("{}/time-bonus-{}-{}x{}-{}.png", pictureFolder(),
                                                      quick ? "quick" : "stage", look.shape.width, look.shape.height,
                                                      look.language));
                }
                const ui::DrawList& list = ui::buildDrawList(*s.engine);
                for (const auto& it : list.items) {
                    if (it.kind != ui::DrawKind::Text || it.text.text.find("Bonus: ") == std::string::npos) continue;
                    if (it.text.color.a < 0.15f) continue;
                    ++shown;
                    const size_t index = size_t(&it - list.items.data());
                    for (const ui::TextLine& line : it.text.lines) {
                        const ui::Rect r{line.x, line.y, line.width, it.text.lineHeight};
                        EXPECT_TRUE(inside(r, ui::Rect{0, 0, W, H})) << "frame " << frame << ": " << str(r);
                        for (Vec2 p : {Vec2(r.left() + 2, r.y + r.h * 0.5f), Vec2(r.right() - 2, r.y + r.h * 0.5f)})
                            EXPECT_FALSE(hidden(list, index, p)) << "frame " << frame << ": covered at " << p.x;
                    }
                    if (testing::Test::HasFailure()) return;
                }
            }
            EXPECT_GT(shown, 60) << "it shows for more than a second";
        }
}

// The checks themselves catch what they are for.
TEST(Screens, TheChecksSeeALowContrastAndAnOverflowingCaption) {
    EXPECT_NEAR(contrast(Color(1, 1, 1, 1), Color(0, 0, 0, 1)), 21.0f, 0.01f);
    // White on the old orange face: about 2.2 : 1.
    EXPECT_LT(contrast(Color(1, 1, 1, 1), Color(1.0f, 0.56f, 0.26f, 1)), 4.5f);

    Screens s({540, 960}, "en");
    ASSERT_TRUE(s.display);
    s.settle();
    GameObject* face = s.engine->createObject("pale face", s.find("UI Root"));
    auto* card = face->addComponent<ui::Texture>();
    card->setDimensions(200, 60);
    card->color = Color(0.9f, 0.9f, 0.9f, 1);
    card->depth = 5000;
    auto* text = s.engine->createObject("pale caption", face)->addComponent<ui::Label>();
    text->setDimensions(200, 60);
    text->text = "A caption far too long for its box";
    text->wrap = false;
    text->depth = 5001;
    s.run->frames(1);
    const auto found = faults(ui::buildDrawList(*s.engine));
    auto has = [&](const char* part) {
        return std::any_of(found.begin(), found.end(), [&](const std::string& f) {
            return f.find("A caption far") != std::string::npos && f.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(has("contrast")) << ::testing::PrintToString(found);
    EXPECT_TRUE(has("leaves its label")) << ::testing::PrintToString(found);
}

}  // namespace
}  // namespace plk

namespace plk {
namespace {

// At start the menu slides up past its footer: the footer shows only once the
// title and tagline are above it, and has faded in once the menu rests.
TEST(Screens, TheFooterFadesInOnlyOnceTheSlidingMenuHasPassedIt) {
    Screens s({540, 960}, "de");
    ASSERT_TRUE(s.display);
    auto* logo = s.find("tindle logo")->getComponent<ui::Widget>();
    int overlapping = 0;
    for (int frame = 0; frame < 90; ++frame) {
        s.run->frames(1);
        const float footerTop = logo->uiRect().top();
        for (const char* text : {"title", "tagline"}) {
            if (s.find(text)->getComponent<ui::Widget>()->uiRect().bottom() > footerTop) continue;
            ++overlapping;
            EXPECT_EQ(logo->finalAlpha(), 0.0f) << text << " at frame " << frame;
        }
    }
    EXPECT_GT(overlapping, 0) << "the menu slid in from below the footer";
    EXPECT_NEAR(logo->finalAlpha(), 1.0f, 1e-3f);
}

}  // namespace
}  // namespace plk

namespace plk {
namespace {

// On a screen narrow enough to shrink the interface the drawn cursor still sits
// under the pointer, also when a window is made narrow after the start.
TEST(Screens, TheDemonstrationCursorFollowsThePointerOnANarrowScreen) {
    for (bool resized : {false, true}) {
        SCOPED_TRACE(resized ? "resized to 400 x 1000" : "400 x 1000 from the start");
        Screens s(resized ? Shape{540, 960} : Shape{400, 1000}, "en");
        ASSERT_TRUE(s.display);
        if (resized) s.engine->screen().resize(400, 1000);
        s.globals->demonstration_mode = true;
        for (Vec2 at : {Vec2(300, 700), Vec2(40, 90)}) {
            s.run->pointer(at);
            s.run->frames(2);
            const ui::Rect r = s.find("cursor")->getComponent<ui::Widget>()->screenRect();
            EXPECT_NEAR(r.x + r.w * 0.5f, at.x, 1.0f);
            EXPECT_NEAR(r.y + r.h * 0.5f, at.y, 1.0f);
        }
    }
}

}  // namespace
}  // namespace plk

namespace plk {
namespace {

// A control under a resting pointer lightens, and a pressed one sinks while its
// hit area stays where it was.
TEST(Screens, AHoveredControlLightensAndAPressedOneSinks) {
    Screens s({540, 960}, "en");
    ASSERT_TRUE(s.display);
    s.settle();
    auto* control = s.find("button settings")->getComponent<ui::Button>();
    const auto* face = s.find("button settings face")->getComponent<ui::Widget>();
    const auto* caption = s.find("button settings label")->getComponent<ui::Widget>();
    const ui::Rect hit = control->screenRect(), look = face->screenRect();
    const Color plain = face->finalColor();
    auto drawnBox = [&](const ui::Widget* w) {
        const ui::DrawItem* item = ui::findItem(ui::buildDrawList(*s.engine), w);
        return item ? (item->kind == ui::DrawKind::Text ? item->text.box : item->quad.rect) : ui::Rect{};
    };
    const ui::Rect captionAtRest = drawnBox(caption);

    const Vec2 centre{hit.x + hit.w * 0.5f, hit.y + hit.h * 0.5f};
    s.run->pointer(centre);
    s.run->frames(1);
    EXPECT_TRUE(control->isHovered());
    EXPECT_GT(face->finalColor().r, plain.r);

    s.run->press(centre);
    s.run->frames(1);
    const float sink = control->pressDepth * ui::pixelsPerUnit(*s.engine);
    EXPECT_NEAR(drawnBox(face).y, look.y - sink, 0.01f);
    EXPECT_NEAR(drawnBox(caption).y, captionAtRest.y - sink, 0.01f);
    EXPECT_EQ(control->screenRect(), hit);
    s.run->release();
    s.run->frames(1);
    EXPECT_NEAR(drawnBox(face).y, look.y, 0.01f);

    s.run->pointer({5, 5});
    s.run->frames(1);
    EXPECT_FALSE(control->isHovered());
    EXPECT_FLOAT_EQ(face->finalColor().r, plain.r);
}

}  // namespace
}  // namespace plk
