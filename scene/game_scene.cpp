#include "scene/game_scene.h"

#include <string>
#include <vector>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/audio.h"
#include "platform/mesh.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "platform/toolkit/toolkit.h"
#include "scene/gem_meshes.h"
#include "state/global_objects.h"
#include "ui/floating_messages.h"
#include "ui/localized_caption.h"
#include "ui/menu_gems.h"

namespace plk {

namespace {

using namespace ui;

// The game's palette: a deep evening sky behind the field, warm buttons, white cards.
namespace palette {
const Color skyTop{0.20f, 0.16f, 0.42f, 1.0f};
const Color skyBottom{0.09f, 0.36f, 0.47f, 1.0f};
const Color card{0.97f, 0.96f, 1.0f, 1.0f};
const Color cardText{0.22f, 0.18f, 0.36f, 1.0f};
const Color primary{1.0f, 0.56f, 0.26f, 1.0f};
const Color primaryDark{0.93f, 0.36f, 0.31f, 1.0f};
const Color secondary{0.36f, 0.55f, 0.98f, 1.0f};
const Color secondaryDark{0.30f, 0.36f, 0.85f, 1.0f};
const Color white{1.0f, 1.0f, 1.0f, 1.0f};
const Color outline{0.10f, 0.06f, 0.22f, 0.85f};
const Color hudBar{0.08f, 0.06f, 0.18f, 0.55f};
}  // namespace palette

// Depth bands: the sky behind the gems, the field's texts, windows, overlays.
constexpr int kSkyDepth = -1000;
constexpr int kHudDepth = 10;
constexpr int kMenuDepth = 20;
constexpr int kWindowDepth = 40;
constexpr int kMessageDepth = 60;
constexpr int kOverlayDepth = 1000;

// Windows rest off screen below and slide up into the middle.
const Vec3 kWindowOut{0.0f, -1150.0f, 0.0f};
constexpr float kSlideSeconds = 0.45f;

const char* kClick = "Sound/Effects/button_click";

struct Builder {
    Engine& engine;
    GameObject* root = nullptr;  // the UI root

    GameObject* object(const std::string& name, GameObject* parent, Vec3 pos = Vec3(0.0f)) {
        GameObject* o = engine.createObject(name, parent);
        o->setLocalPosition(pos);
        return o;
    }

    Label* label(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, float fontSize,
                 Color color, const std::string& text = "") {
        auto* o = object(name, parent, pos);
        auto* l = o->addComponent<Label>();
        l->setDimensions(size.x, size.y);
        l->fontSize = fontSize;
        l->color = color;
        l->text = text;
        l->overflow = Overflow::Shrink;
        return l;
    }

    // A caption the scene sets in both languages.
    Label* caption(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, float fontSize, Color color,
                   const std::string& en, const std::string& de) {
        auto* l = label(parent, name, pos, size, fontSize, color, en);
        auto* c = l->owner()->addComponent<LocalizedCaption>();
        c->text_EN = en;
        c->text_DE = de;
        return l;
    }

    Texture* card(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, Color color, float radius) {
        auto* o = object(name, parent, pos);
        auto* t = o->addComponent<Texture>();
        t->setDimensions(size.x, size.y);
        t->color = color;
        t->cornerRadius = radius;
        return t;
    }

    // A control: a hit area with the click sound. Its look goes on children, so the
    // pressed and disabled tints darken face and caption together.
    GameObject* control(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size) {
        auto* o = object(name, parent, pos);
        auto* hit = o->addComponent<Button>();
        hit->setDimensions(size.x, size.y);
        o->addComponent<AudioSource>()->clip = engine.resources().loadClip(kClick);
        return o;
    }

    // A rounded, gradient pill with a caption.
    GameObject* button(GameObject* parent, const std::string& name, Vec3 pos, Vec2 size, Color top, Color bottom,
                       const std::string& en, const std::string& de, float fontSize = 30.0f) {
        auto* o = control(parent, name, pos, size);
        auto* face = card(o, name + " face", {0, 0, 0}, size, top, size.y * 0.5f);
        face->gradient = true;
        face->gradientBottom = bottom;
        auto* gloss = card(o, name + " gloss", {0, size.y * 0.22f, 0}, {size.x - size.y * 0.6f, size.y * 0.28f},
                           Color(1, 1, 1, 0.16f), size.y * 0.14f);
        gloss->depth = 1;
        Label* l = caption(o, name + " label", {0, 2, 0}, {size.x - 24, size.y - 8}, fontSize, palette::white, en, de);
        l->bold = true;
        l->depth = 2;
        l->effect = TextEffect::Shadow;
        l->effectColor = Color(0, 0, 0, 0.30f);
        l->wrap = false;
        return o;
    }

    TweenPosition* slide(GameObject* o, Vec3 in, Vec3 out) {
        auto* t = o->addComponent<TweenPosition>();
        t->from = out;
        t->to = in;
        t->duration = kSlideSeconds;
        t->ease = Ease::InOut;
        o->setLocalPosition(out);
        return t;
    }

    // Shown forward, faded out in reverse; starts faded.
    TweenColor* fade(GameObject* o, Color shown) {
        auto* t = o->addComponent<TweenColor>();
        t->from = Color(shown.r, shown.g, shown.b, 0.0f);
        t->to = shown;
        t->duration = 0.6f;
        if (auto* w = o->getComponent<Widget>()) w->color = t->from;
        return t;
    }

    // A window: a white card that swallows presses, with a title.
    GameObject* window(const std::string& name, Vec2 size, const std::string& titleEn, const std::string& titleDe) {
        auto* panel = object(name, root);
        auto* w = panel->addComponent<Panel>();
        w->clipping = false;  // a group for drawing order; its shadow reaches past the box
        w->setDimensions(size.x, size.y);
        w->depth = kWindowDepth;
        w->hitArea = true;
        auto* shadow = card(panel, name + " shadow", {0, -8, 0}, size + Vec2(12, 12), Color(0, 0, 0, 0.28f), 40);
        shadow->depth = -2;
        auto* face = card(panel, name + " card", {0, 0, 0}, size, palette::card, 36);
        face->depth = -1;
        if (!titleEn.empty()) {
            auto* t = caption(panel, name + " title", {0, size.y * 0.5f - 56, 0}, {size.x - 60, 64}, 40,
                              palette::cardText, titleEn, titleDe);
            t->bold = true;
        }
        slide(panel, Vec3(0.0f), kWindowOut);
        return panel;
    }

    // A slider: a rounded track, its filled part and a round thumb, on a widget
    // of their own so that none tints the others.
    Slider* slider(GameObject* parent, const std::string& name, Vec3 pos) {
        auto* o = object(name, parent, pos);
        auto* s = o->addComponent<Slider>();
        s->setDimensions(300, 48);
        s->numberOfSteps = 0;
        card(o, name + " track", {0, 0, 0}, {300, 22}, Color(0.84f, 0.82f, 0.92f, 1.0f), 11);
        auto* fill = card(o, name + " fill", {-150, 0, 0}, {300, 22}, palette::secondary, 11);
        fill->pivot = {0.0f, 0.5f};
        fill->depth = 1;
        s->foreground = fill;
        auto* thumb = card(o, name + " thumb", {150, 0, 0}, {48, 48}, palette::white, 24);
        thumb->depth = 2;
        auto* ring = card(thumb->owner(), name + " thumb ring", {0, 0, 0}, {30, 30}, palette::primary, 15);
        ring->depth = 3;
        s->thumb = thumb->owner();
        return s;
    }
};

Gem* gemTemplate(Builder& b, GameObject* pool, const std::string& colorWord, int index) {
    auto* o = b.object("gem " + colorWord, pool, {float(index) * 2.0f, 0.0f, 0.0f});
    auto* gem = o->addComponent<Gem>();
    gem->color = colorWord;
    auto* filter = o->addComponent<MeshFilter>();
    filter->sharedMesh = sharedGemMesh(colorWord);
    auto* renderer = o->addComponent<MeshRenderer>();
    renderer->setMaterials(gemMaterials(colorWord));
    o->addComponent<AudioSource>();
    // Templates stay still where they are kept; the spawner makes each clone dynamic.
    auto* body = o->addComponent<RigidBody2D>();
    body->setKinematic(true);
    auto* circle = o->addComponent<CircleCollider2D>();
    circle->setRadius(0.43f);
    circle->setFriction(0.35f);
    circle->setRestitution(0.15f);
    // What the pointer hits.
    auto* hit = b.object("hit collider", o);
    hit->addComponent<SphereCollider3D>()->radius = 0.45f;
    // Collider pieces, grouped.
    auto* pieces = b.object("colliders", o);
    for (int i = 0; i < 3; ++i) {
        float a = glm::radians(90.0f + 120.0f * float(i));
        b.object("collider piece", pieces, {0.22f * std::cos(a), 0.22f * std::sin(a), 0.0f});
    }
    return gem;
}

}  // namespace

GameScene buildGameScene(Engine& engine, const SceneConfig& config) {
    Builder b{engine};
    GameScene out;

    // ---- Shared state, first, so every component finds it ----
    auto* globalObject = engine.createObject("global_game_object");
    auto* globals = globalObject->addComponent<GlobalObjects>();
    globalObject->markSurviveSceneLoads();
    globals->is_ipad = config.is_ipad;
    globals->demonstration_mode = config.demonstration_mode;

    // ---- The world: camera, the field and its walls ----
    auto* cameraObject = b.object("Main Camera", nullptr, {0.0f, 0.0f, -11.0f});
    auto* camera = cameraObject->addComponent<Camera>();
    camera->fieldOfView = 60.0f;

    // A large flat target for the rays that find the screen's edges.
    b.object("mouse collider", nullptr)->addComponent<BoxCollider3D>()->size = Vec3(200.0f, 200.0f, 0.002f);

    // Walls: each collider's inner face is at its object's position, so the
    // walls stand 0.1 inside the screen edges once fitted.
    auto wall = [&](const char* name, Vec3 pos, Vec2 size, Vec2 offset) {
        auto* w = b.object(name, nullptr, pos);
        auto* box = w->addComponent<BoxCollider2D>();
        box->setSize(size);
        box->setOffset(offset);
        box->setFriction(0.4f);
        return w;
    };
    wall("gem container left", {-3.6f, 0.0f, 0.0f}, {2.0f, 60.0f}, {-1.0f, 20.0f});
    wall("gem container right", {3.6f, 0.0f, 0.0f}, {2.0f, 60.0f}, {1.0f, 20.0f});
    // The floor's top is 0.3 above its position, on the screen's bottom edge.
    wall("gem container bottom", {0.0f, -6.6f, 0.0f}, {40.0f, 2.0f}, {0.0f, -0.7f});

    // ---- Gems ----
    auto* pool = b.object("gem pool", nullptr, {0.0f, 1000.0f, 0.0f});
    std::vector<Gem*> templates;
    int i = 0;
    for (auto word : kGemColorWords) templates.push_back(gemTemplate(b, pool, std::string(word), i++));
    b.object("live gems", nullptr);

    // Spawn points above the top edge; two decoys that are not collected.
    auto* spawnRoot = b.object("gem spawn points", nullptr);
    for (float x : {-2.4f, -1.2f, 0.0f, 1.2f, 2.4f}) b.object("spawn point", spawnRoot, {x, 7.6f, 0.0f});
    b.object("spawn point (spare)", spawnRoot, {0.0f, 9.0f, 0.0f});
    auto* spare = b.object("spare spawn points", spawnRoot);
    spare->setActive(false);
    b.object("spawn point", spare, {0.0f, 9.0f, 0.0f});
    auto* firstStage = b.object("level 1 spawn points", nullptr);
    std::vector<ObjectRef> level1;
    for (float x : {-0.6f, 0.0f, 0.6f}) level1.emplace_back(b.object("level 1 spawn point", firstStage, {x, 7.6f, 0.0f}));

    // ---- Music ----
    auto music = [&](const char* name, const char* clip) {
        auto* src = b.object(name, nullptr)->addComponent<AudioSource>();
        src->clip = engine.resources().loadClip(clip);
        src->loop = true;
    };
    music("menu", "Sound/Music/menu_loop");
    music("ingame", "Sound/Music/ingame_loop");

    // ---- Templates cloned during play; kept under an inactive holder ----
    auto* holder = b.object("templates", nullptr);
    holder->setActive(false);
    auto* explosion = b.object("explosion", holder);
    {
        auto* src = explosion->addComponent<AudioSource>();
        src->clip = engine.resources().loadClip("Sound/Effects/stage_clear");
        src->playOnStart = true;
    }
    auto* anchor = b.object("bonus message anchor", holder);

    // ---- Interface ----
    auto* uiRoot = b.object("UI Root", nullptr);
    uiRoot->addComponent<UIRoot>();
    b.root = uiRoot;
    out.uiRoot = uiRoot;

    // The sky; its tween lifts it a little while playing.
    // Wider and taller than any screen, so its slide never shows an edge; not
    // anchored, since anchors would undo the slide when the window is resized.
    auto* background = b.card(uiRoot, "background", {0, 0, 0}, {3000, kDesignHeight + 200}, palette::skyTop, 0);
    background->gradient = true;
    background->gradientBottom = palette::skyBottom;
    background->depth = kSkyDepth;
    {
        auto* t = background->owner()->addComponent<TweenPosition>();
        t->from = Vec3(0.0f);
        t->to = Vec3(0.0f, -40.0f, 0.0f);
        t->duration = 0.8f;
        t->ease = Ease::InOut;
    }
    // Soft light spots in the sky.
    for (auto [x, y, r, a] : {std::tuple{-180.0f, 330.0f, 150.0f, 0.07f}, std::tuple{200.0f, 120.0f, 210.0f, 0.05f},
                              std::tuple{-120.0f, -260.0f, 260.0f, 0.04f}}) {
        auto* spot = b.card(background->owner(), "sky light", {x, y, 0}, {r * 2, r * 2}, Color(1, 1, 1, a), r);
        spot->depth = kSkyDepth + 1;
    }

    // Main menu.
    auto* menu = b.object("main menu window", uiRoot);
    {
        auto* w = menu->addComponent<Panel>();
        w->clipping = false;
        w->setDimensions(kDesignWidth, kDesignHeight);
        w->depth = kMenuDepth;
    }
    b.slide(menu, Vec3(0.0f), kWindowOut);
    // 420 wide: it fits the narrowest phones (9:20 gives 432 units).
    auto* title = b.label(menu, "title", {0, 300, 0}, {420, 120}, 84, palette::white, "Plinkora");
    title->bold = true;
    title->effect = TextEffect::Outline;
    title->effectColor = palette::outline;
    title->effectDistance = 4;
    auto* tagline = b.caption(menu, "tagline", {0, 225, 0}, {420, 40}, 26, Color(1, 1, 1, 0.85f),
                              "Swipe. Chain. Shatter.", "Wischen. Ketten. Zerspringen.");
    tagline->effect = TextEffect::Shadow;

    const Vec2 big{330, 76};
    auto* newGame = b.button(menu, "button new game", {0, 110, 0}, big, palette::primary, palette::primaryDark,
                             "New Game", "Neues Spiel", 32);
    auto* continueGame = b.button(menu, "button continue game", {0, 18, 0}, big, palette::primary,
                                  palette::primaryDark, "Continue Game", "Weiterspielen", 32);
    b.button(menu, "button quick game", {0, -74, 0}, big, palette::secondary, palette::secondaryDark, "Quick Game",
             "Schnelles Spiel", 32);
    const Vec2 small{104, 64};
    auto* achievements = b.button(menu, "button achievements", {-114, -172, 0}, small, palette::secondary,
                                  palette::secondaryDark, "Awards", "Erfolge", 22);
    auto* leaderboards = b.button(menu, "button leaderboards", {0, -172, 0}, small, palette::secondary,
                                  palette::secondaryDark, "Scores", "Punkte", 22);
    auto* settings = b.button(menu, "button settings", {114, -172, 0}, small, palette::secondary,
                              palette::secondaryDark, "Settings", "Optionen", 22);
    auto* settingsCenter = b.button(menu, "button settings center", {0, -172, 0}, {200, 64}, palette::secondary,
                                    palette::secondaryDark, "Settings", "Einstellungen", 26);

    // The maker's logo and the two social controls fade in with the menu.
    auto* logo = b.control(uiRoot, "tindle logo", {0, -390, 0}, {220, 60});
    logo->getComponent<Button>()->depth = kMenuDepth;
    b.card(logo, "tindle logo badge", {0, 0, 0}, {220, 60}, Color(1, 1, 1, 0.14f), 30);
    b.label(logo, "tindle logo label", {0, 1, 0}, {200, 50}, 24, Color(1, 1, 1, 0.9f), "Plinkora Team")->bold = true;
    b.fade(logo, palette::white);
    auto social = [&](const char* name, const char* letter, float x, Color c) {
        auto* o = b.control(uiRoot, name, {x, -390, 0}, {68, 68});
        o->getComponent<Button>()->depth = kMenuDepth;
        b.card(o, std::string(name) + " face", {0, 0, 0}, {68, 68}, c, 34);
        auto* l = b.label(o, std::string(name) + " label", {0, 2, 0}, {60, 60}, 38, palette::white, letter);
        l->bold = true;
        l->depth = 1;
        b.fade(o, palette::white);
        return o;
    };
    auto* facebook = social("button facebook", "f", -165, Color(0.26f, 0.40f, 0.70f, 1.0f));
    auto* twitter = social("button twitter", "t", 165, Color(0.20f, 0.62f, 0.90f, 1.0f));

    // Gems floating below the menu's buttons, riding along with its slide. Mesh only:
    // no body, no hit collider, nothing the game counts as a gem.
    {
        auto* deco = b.object("menu gems", nullptr);
        auto* float_ = deco->addComponent<MenuGems>();
        float_->menu_window = menu;
        // The field's plane is 11 units from the camera: 2 * 11 * tan(30 deg) units over 960.
        float_->units_per_pixel = 2.0f * 11.0f * std::tan(glm::radians(30.0f)) / kDesignHeight;
        const char* words[] = {"pink", "blue", "red", "green", "yellow"};
        for (int k = 0; k < 5; ++k) {
            auto* g = b.object(std::string("menu gem ") + words[k], deco,
                               {-2.1f + 1.05f * float(k), -3.55f - (k % 2) * 0.35f, 0.0f});
            g->setLocalScale(Vec3(0.85f));
            g->addComponent<MeshFilter>()->sharedMesh = sharedGemMesh(words[k]);
            g->addComponent<MeshRenderer>()->setMaterials(gemMaterials(words[k]));
        }
    }

    // Settings window with its two sliders.
    auto* settingsWindow = b.window("settings window", {440, 440}, "Settings", "Einstellungen");
    b.caption(settingsWindow, "music slider label", {0, 90, 0}, {300, 40}, 28, palette::cardText, "Music", "Musik");
    b.slider(settingsWindow, "music volume slider", {0, 40, 0});
    b.caption(settingsWindow, "sound slider label", {0, -30, 0}, {300, 40}, 28, palette::cardText, "Sound", "Ton");
    b.slider(settingsWindow, "sound volume slider", {0, -80, 0});
    b.button(settingsWindow, "button close settings", {0, -160, 0}, {200, 64}, palette::primary,
             palette::primaryDark, "OK", "OK", 28);

    // Confirmation asked before a new game replaces a saved one.
    auto* confirm = b.window("New Game Confirmation Window", {460, 380}, "New Game?", "Neues Spiel?");
    {
        auto* q = b.label(confirm, "confirmation question", {0, 20, 0}, {380, 150}, 28, palette::cardText,
                          "Do you really want to discard your current game and start a new one?");
        q->overflow = Overflow::Shrink;
        b.button(confirm, "button confirm new game ok", {-100, -130, 0}, {170, 64}, palette::primary,
                 palette::primaryDark, "Yes!", "Ja!", 28);
        b.button(confirm, "button confirm new game no", {100, -130, 0}, {170, 64}, palette::secondary,
                 palette::secondaryDark, "No!", "Nein!", 28);
    }

    // Stage messages: a scrolling panel for the long welcome, a static label for the rest.
    auto* messages = b.window("message window", {480, 600}, "", "");
    messages->getComponent<Widget>()->depth = kMessageDepth;
    auto* scrollObject = b.object("messagebox scrollable panel", messages, {0, 40, 0});
    auto* scroll = scrollObject->addComponent<ScrollPanel>();
    scroll->setDimensions(420, 440);
    auto* scrollLabel = b.label(scrollObject, "messagebox scrollable label", {0, 0, 0}, {400, 440}, 28,
                                palette::cardText);
    scrollLabel->overflow = Overflow::ResizeHeight;
    scrollLabel->align = HAlign::Left;
    scrollLabel->valign = VAlign::Top;
    scrollLabel->pivot = {0.5f, 1.0f};
    scrollLabel->owner()->setLocalPosition({0, 220, 0});
    auto* staticLabel = b.label(messages, "messagebox static label", {0, 40, 0}, {420, 440}, 32, palette::cardText);
    staticLabel->overflow = Overflow::Shrink;
    b.button(messages, "button messagebox ok", {0, -235, 0}, {220, 70}, palette::primary, palette::primaryDark,
             "OK", "OK", 32);

    // Pause window.
    auto* pause = b.window("Pause Window", {420, 460}, "Paused", "Pause");
    b.button(pause, "button continue", {0, 70, 0}, {300, 70}, palette::primary, palette::primaryDark, "Continue",
             "Weiterspielen", 30);
    b.button(pause, "button back to main menu", {0, -20, 0}, {300, 70}, palette::secondary, palette::secondaryDark,
             "Main Menu", "Hauptmenu", 30);
    b.button(pause, "button highscore", {0, -110, 0}, {300, 70}, palette::secondary, palette::secondaryDark,
             "Leaderboard", "Bestenliste", 30);
    auto* largeBack = b.button(pause, "button back to main menu large", {0, -65, 0}, {300, 110}, palette::secondary,
                               palette::secondaryDark, "Main Menu", "Hauptmenu", 34);
    largeBack->setActive(false);

    // In-game HUD: a bar along the top with score, stage and clock, pause and shuffle.
    auto* hud = b.object("ingame gui panel", uiRoot);
    {
        auto* group = hud->addComponent<Panel>();
        group->clipping = false;
        group->setDimensions(kDesignWidth, kDesignHeight);
        group->depth = kHudDepth;
    }
    auto* bar = b.object("hud bar", hud, {0, 430, 0})->addComponent<Widget>();
    bar->setDimensions(kDesignWidth, 100);
    bar->depth = kHudDepth;
    bar->hitArea = true;
    auto* shade = b.card(bar->owner(), "hud bar shade", {0, 0, 0}, {kDesignWidth, 100}, palette::hudBar, 0);
    shade->depth = kHudDepth;
    shade->setAnchorTarget(bar->owner());
    bar->leftAnchor.set(uiRoot, 0.0f, 0.0f);
    bar->rightAnchor.set(uiRoot, 1.0f, 0.0f);
    bar->topAnchor.set(uiRoot, 1.0f, 0.0f);
    hud->addComponent<AudioSource>()->clip = engine.resources().loadClip("Sound/Effects/button_click_soft");
    auto hudText = [&](const char* name, Vec3 pos, HAlign align, const char* text) {
        auto* l = b.label(bar->owner(), name, pos, {190, 40}, 28, palette::white, text);
        l->align = align;
        l->bold = true;
        l->effect = TextEffect::Outline;
        l->effectColor = palette::outline;
        l->depth = kHudDepth + 1;
        return l;
    };
    hudText("score label", {-70, 14, 0}, HAlign::Center, "Score: 0");
    hudText("stage label", {-70, -22, 0}, HAlign::Center, "Stage: 1");
    hudText("playing time label", {110, -4, 0}, HAlign::Center, "00:00");
    auto hudButton = [&](const char* name, const char* symbol, bool left) {
        auto* o = b.control(bar->owner(), name, {0, 0, 0}, {80, 80});
        auto* hit = o->getComponent<Button>();
        hit->depth = kHudDepth + 2;
        if (left) hit->leftAnchor.set(uiRoot, 0.0f, 12.0f);
        else hit->rightAnchor.set(uiRoot, 1.0f, -12.0f);
        hit->topAnchor.set(uiRoot, 1.0f, -10.0f);
        b.card(o, std::string(name) + " face", {0, 0, 0}, {80, 80}, Color(1, 1, 1, 0.18f), 40)->depth = kHudDepth + 2;
        auto* l = b.label(o, std::string(name) + " label", {0, 2, 0}, {70, 70}, 40, palette::white, symbol);
        l->bold = true;
        l->depth = kHudDepth + 3;
        return o;
    };
    hudButton("button pause", "II", true);
    hudButton("button shuffle", "\xE2\x86\xBB", false);  // ↻

    // Floating texts.
    auto* scoreBase = b.label(holder, "bonus message base", {0, 0, 0}, {584, 56}, 22, palette::white);
    scoreBase->bold = true;
    scoreBase->effect = TextEffect::Outline;
    scoreBase->effectColor = palette::outline;
    scoreBase->depth = kHudDepth + 5;
    scoreBase->owner()->addComponent<ScoreMessage>();
    scoreBase->owner()->addComponent<TweenPosition>();
    scoreBase->owner()->addComponent<TweenAlpha>();
    scoreBase->owner()->addComponent<TweenScale>();

    auto* bonus = b.label(uiRoot, "ingame bonus message", {0, 140, 0}, {500, 140}, 44,
                          Color(1.0f, 0.86f, 0.30f, 1.0f));
    bonus->bold = true;
    bonus->effect = TextEffect::Outline;
    bonus->effectColor = palette::outline;
    bonus->effectDistance = 3;
    bonus->depth = kHudDepth + 6;
    auto* bonusMessage = bonus->owner()->addComponent<IngameBonusMessage>();
    {
        auto* rise = bonus->owner()->addComponent<TweenPosition>();
        rise->from = Vec3(0, 140, 0);
        rise->to = Vec3(0, 240, 0);
        rise->duration = 1.8f;
        auto* fadeOut = bonus->owner()->addComponent<TweenAlpha>();
        fadeOut->from = 1.0f;
        fadeOut->to = 0.0f;
        fadeOut->duration = 1.8f;
        fadeOut->ease = Ease::In;
        bonus->owner()->addComponent<TweenScale>();
    }
    bonus->owner()->setActive(false);

    auto* timeBonusLabel = b.label(uiRoot, "time bonus", {0, 40, 0}, {500, 90}, 46, Color(0.55f, 1.0f, 0.75f, 1.0f));
    timeBonusLabel->bold = true;
    timeBonusLabel->effect = TextEffect::Outline;
    timeBonusLabel->effectColor = palette::outline;
    timeBonusLabel->depth = kHudDepth + 6;
    auto* timeBonus = timeBonusLabel->owner()->addComponent<TimeBonusMessage>();
    timeBonusLabel->owner()->addComponent<TweenPosition>()->from = Vec3(0, 40, 0);
    timeBonusLabel->owner()->getComponent<TweenPosition>()->to = Vec3(0, 40, 0);
    timeBonusLabel->owner()->addComponent<TweenAlpha>();
    timeBonusLabel->owner()->addComponent<TweenScale>();
    timeBonusLabel->owner()->setActive(false);

    // The stage-1 swipe hint: a pill with an arrow across it.
    auto* hint = b.card(uiRoot, "initial slash gesture", {0, -60, 0}, {300, 90}, Color(1, 1, 1, 0.20f), 45);
    hint->depth = kHudDepth + 4;
    {
        auto* arrow = b.object("swipe arrow", hint->owner());
        auto* shape = arrow->addComponent<Shape>();
        shape->depth = kHudDepth + 5;
        const Color c(1, 1, 1, 0.9f);
        auto v = [&](float x, float y) { return Vertex{{x, y}, c, {0, 0}}; };
        shape->vertices = {v(-110, -6), v(70, -6), v(70, 6), v(-110, -6), v(70, 6), v(-110, 6),
                           v(70, -24), v(115, 0), v(70, 24)};
        b.caption(hint->owner(), "swipe hint label", {0, -70, 0}, {300, 40}, 26, palette::white,
                  "Swipe across gems!", "Wische über die Steine!")
            ->effect = TextEffect::Outline;
    }
    hint->owner()->setActive(false);

    // The drawn cursor of demonstration mode, parked off screen until it is used.
    auto* cursorParent = b.object("cursor parent", uiRoot);
    auto* cursor = b.card(cursorParent, "cursor", {0, -4000, 0}, {34, 34}, Color(1, 1, 1, 0.85f), 17);
    cursor->depth = kOverlayDepth + 10;

    // The white overlay of a stage restart.
    auto* white = b.card(uiRoot, "white plane", {0, 0, 0}, {kDesignWidth, kDesignHeight}, Color(1, 1, 1, 0), 0);
    white->depth = kOverlayDepth;
    white->setAnchorTarget(uiRoot);

    // ---- The controller ----
    auto* controllerObject = b.object("game controller", nullptr);
    controllerObject->addComponent<AudioSource>();
    auto* main = controllerObject->addComponent<Main>();
    out.main = main;
    main->gem_red = templates[0]->owner();
    main->gem_blue = templates[1]->owner();
    main->gem_green = templates[2]->owner();
    main->gem_orange = templates[3]->owner();
    main->gem_pink = templates[4]->owner();
    main->gem_yellow = templates[5]->owner();
    main->gem_purple = templates[6]->owner();
    main->main_menu_window = menu;
    main->ingame_gui_panel = hud;
    main->background_image = background->owner();
    main->tindle_logo = logo;
    main->button_facebook = facebook;
    main->button_twitter = twitter;
    main->button_main_menu_new_game_object = newGame;
    main->button_main_menu_continue_object = continueGame;
    main->button_main_menu_achievements_object = achievements;
    main->button_main_menu_leaderboards_object = leaderboards;
    main->button_main_menu_settings_object = settings;
    main->button_main_menu_settings_center_object = settingsCenter;
    main->settings_window = settingsWindow;
    main->confirm_newgame_window = confirm;
    main->messagebox_window = messages;
    main->explosion = explosion;
    main->bonus_message_anchor = anchor;
    main->messagebox_scrollable_label = scrollLabel;
    main->messagebox_static_label = staticLabel;
    main->messagebox_scrollable_panel = scroll;
    main->bonus_message_base = scoreBase;
    main->ingame_bonus_message_base = bonusMessage;
    main->time_bonus = timeBonus;
    main->initial_slash_gesture = hint;
    main->level_1_spawnpoints = level1;
    main->force_english_language = config.force_english_language;
    main->pause_game_in_seconds = config.pause_game_in_seconds;
    return out;
}

}  // namespace plk
