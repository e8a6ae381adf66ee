/*
 * Builds the main menu in three groups: a panel with the title, tagline and buttons, a footer with
 * the logo and social controls, and a row of decorative gems. buildMainMenu makes the panel first
 * and the other groups last, handing the panel to the gems so they can follow it. The footer hangs
 * from the root, not the panel, so it fades while the panel slides. Panel and footer are laid out
 * in design units, the gems in world units. Controls go into b.wiring under string keys and some
 * are found again by object name, so such names must match their lookups.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/mesh.h"
#include "platform/toolkit/shapes.h"
#include "scene/gem_meshes.h"
#include "scene/scene_pieces.h"
#include "ui/buttons/button_achievements.h"
#include "ui/buttons/button_continue_game.h"
#include "ui/buttons/button_facebook.h"
#include "ui/buttons/button_leaderboards.h"
#include "ui/buttons/button_new_game.h"
#include "ui/buttons/button_quick_game.h"
#include "ui/buttons/button_tindle_logo.h"
#include "ui/buttons/button_twitter.h"
#include "ui/menu_gems.h"
#include "ui/same_text_size.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/panel.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"

namespace plk {

using namespace ui;

namespace {

// The social marks, drawn white in a 40-unit square around the control's centre.
Vertices pageMark() {
    const Color w = palette::white;
    Vertices v;
    addRect(v, {-4, -20}, {4, 10}, w);                            // the stem
    addRect(v, {-11, -1}, {12, 6}, w);                            // the bar
    // The quarter turn runs from straight up to straight left of (12, 10). Its left end spans x
    // from 12 - 16 = -4 to 12 - 8 = 4 at y 10, exactly the stem's top edge. Its upper end spans y
    // 18 to 26, where the last rectangle carries on. Changing a radius or the stem alone leaves a
    // step in the outline.
    addArc(v, {12, 10}, 8, 16, 1.5707963f, 3.1415927f, w, 10);   // the hook over the top
    addRect(v, {12, 18}, {17, 26}, w);
    return v;
}
Vertices birdMark() {
    const Color w = palette::white;
    Vertices v;
    // Overlapping pieces of one colour read as a single silhouette. The disc centres lie about
    // 15.6 apart and the radii add up to 19, so head and body join without a neck.
    addDisc(v, {-2, -3}, 12, w, 24);                     // body
    addDisc(v, {9, 8}, 7, w, 18);                        // head
    addTriangle(v, {14, 12}, {22, 13}, {15, 5}, w);      // beak
    addTriangle(v, {-13, 3}, {-1, 7}, {-19, 17}, w);     // wing
    addTriangle(v, {-11, -7}, {-23, -2}, {-12, 3}, w);   // tail
    return v;
}

// The footer's fade waits for the menu's slide, so the sliding title and tagline
// never pass over a footer that is already showing.
void afterTheSlide(TweenColor* fade) {
    constexpr float kFade = 0.4f;
    const float total = kSlideSeconds + kFade;
    // The tween lasts longer than the visible fade, and the curve turns its progress back into
    // seconds, f * total. Up to kSlideSeconds the result is clamped to 0, then it rises over
    // kFade: 0.2 seconds into that part it is 0.5. Duration and curve must share one total, or the
    // fade starts at the wrong moment. The curve is kept after this call returns, so it captures
    // total by value.
    fade->duration = total;
    fade->curve = [total](float f) { return std::clamp((f * total - kSlideSeconds) / kFade, 0.0f, 1.0f); };
}

// The maker's logo and the two social controls, which fade in after the menu and
// out over the field, where they let presses through to the gems.
void buildMenuFooter(SceneBuilder& b, const SceneConfig& config) {
    auto* logo = b.control(b.root, "tindle logo", {0, -390, 0}, {220, 60});
    logo->getComponent<Button>()->depth = kMenuDepth;
    b.card(logo, "tindle logo badge", {0, 0, 0}, {220, 60}, Color(1, 1, 1, 0.14f), 30);
    b.label(logo, "tindle logo label", {0, 1, 0}, {200, 50}, 24, Color(1, 1, 1, 0.9f), "Plinkora Team")->bold = true;
    afterTheSlide(b.fade(logo, palette::white));
    logo->addComponent<ButtonTindleLogo>()->url = config.facebook_url;
    // The caller adds the component that holds the link. At 165 to either side and 68 wide, the
    // controls span 131 to 199: 21 units clear of the logo's edge at 110, and inside the 216 units
    // a 432-unit screen has on each side.
    auto social = [&](const char* name, Vertices mark, float x, Color c) {
        auto* o = b.control(b.root, name, {x, -390, 0}, {68, 68});
        o->getComponent<Button>()->depth = kMenuDepth;
        auto* face = b.card(o, std::string(name) + " face", {0, 0, 0}, {68, 68}, c, 34);
        face->gradient = true;
        // Only red, green and blue are darkened. Alpha is given separately, as scaling it too
        // would let the background show through the lower part.
        face->gradientBottom = Color(Vec3(c) * 0.72f, 1.0f);
        auto* shape = b.object(std::string(name) + " mark", o)->addComponent<Shape>();
        shape->setDimensions(40, 40);
        shape->vertices = std::move(mark);
        shape->depth = 1;
        afterTheSlide(b.fade(o, palette::white));
        return o;
    };
    b.wiring.set("tindle_logo", logo);
    auto* facebook = social("button facebook", pageMark(), -165, Color(0.26f, 0.40f, 0.70f, 1.0f));
    facebook->addComponent<ButtonFacebook>()->url = config.facebook_url;
    b.wiring.set("button_facebook", facebook);
    auto* twitter = social("button twitter", birdMark(), 165, Color(0.16f, 0.52f, 0.82f, 1.0f));
    twitter->addComponent<ButtonTwitter>()->url = config.twitter_url;
    b.wiring.set("button_twitter", twitter);
}

// Gems floating below the menu's buttons, riding along with its slide. Mesh only:
// no body, no hit collider, nothing the game counts as a gem.
void buildMenuGems(SceneBuilder& b, GameObject* menu) {
    // Without a parent, because these positions are world units and the menu's are design units.
    // MenuGems gets the menu and the scale between the two instead.
    auto* deco = b.object("menu gems", nullptr);
    auto* float_ = deco->addComponent<MenuGems>();
    float_->menu_window = menu;
    // The field's plane is 11 units from the camera: 2 * 11 * tan(30 deg) units over 960.
    float_->units_per_pixel = 2.0f * 11.0f * std::tan(glm::radians(30.0f)) / kDesignHeight;
    // Use words from kGemColorWords: any other still builds, but as a white round brilliant.
    const char* words[] = {"pink", "blue", "red", "green", "yellow"};
    for (int k = 0; k < 5; ++k) {
        // A shallow zigzag centred on x 0: x runs from -2.1 to 2.1 in steps of 1.05, and odd k
        // sits at y -3.9 instead of -3.55. Another number of gems needs another starting x to stay
        // centred.
        auto* g = b.object(std::string("menu gem ") + words[k], deco,
                           {-2.1f + 1.05f * float(k), -3.55f - float(k % 2) * 0.35f, 0.0f});
        // Scaled on the object, since the mesh is shared with the gem templates.
        g->setLocalScale(Vec3(0.85f));
        g->addComponent<MeshFilter>()->sharedMesh = sharedGemMesh(b.engine, words[k]);
        g->addComponent<MeshRenderer>()->setMaterials(gemMaterials(words[k]));
    }
}

}  // namespace

void buildMainMenu(SceneBuilder& b, const SceneConfig& config) {
    auto* menu = b.object("main menu window", b.root);
    auto* w = menu->addComponent<Panel>();
    w->clipping = false;
    w->setDimensions(kDesignWidth, kDesignHeight);
    w->depth = kMenuDepth;
    b.slide(menu, Vec3(0.0f), kWindowOut);
    b.wiring.set("main_menu_window", menu);
    // 420 wide: it fits the narrowest phones (9:20 gives 432 units).
    auto* title = b.label(menu, "title", {0, 300, 0}, {420, 120}, 84, palette::white, "Plinkora");
    title->bold = true;
    title->effect = TextEffect::Outline;
    title->effectColor = palette::outline;
    title->effectDistance = 4;
    auto* tagline = b.caption(menu, "tagline", {0, 225, 0}, {420, 40}, 26, Color(1, 1, 1, 0.85f),
                              "Swipe. Chain. Shatter.", "Wischen. Ketten. Zerspringen.");
    tagline->effect = TextEffect::Shadow;

    // Rows 92 apart and 76 high leave 16 units between the big buttons.
    const Vec2 big{330, 76};
    auto* newGame = b.button(menu, "button new game", {0, 110, 0}, big, palette::primary, palette::primaryDark,
                             "New Game", "Neues Spiel", 32);
    newGame->addComponent<ButtonNewGame>()->label = componentCaption(newGame);
    b.wiring.set("button_main_menu_new_game_object", newGame);
    auto* continueGame = b.button(menu, "button continue game", {0, 18, 0}, big, palette::primary,
                                  palette::primaryDark, "Continue Game", "Weiterspielen", 32);
    continueGame->addComponent<ButtonContinueGame>()->label = componentCaption(continueGame);
    b.wiring.set("button_main_menu_continue_object", continueGame);
    auto* quickGame = b.button(menu, "button quick game", {0, -74, 0}, big, palette::secondary,
                               palette::secondaryDark, "Quick Game", "Schnelles Spiel", 32);
    quickGame->addComponent<ButtonQuickGame>()->label = componentCaption(quickGame);
    const Vec2 small{144, 64};
    auto* achievements = b.button(menu, "button achievements", {-154, -172, 0}, small, palette::secondary,
                                  palette::secondaryDark, "Awards", "Erfolge", 22);
    achievements->addComponent<ButtonAchievements>();
    b.wiring.set("button_main_menu_achievements_object", achievements);
    auto* leaderboards = b.button(menu, "button leaderboards", {0, -172, 0}, small, palette::secondary,
                                  palette::secondaryDark, "Scores", "Bestenliste", 22);
    leaderboards->addComponent<ButtonLeaderboards>();
    b.wiring.set("button_main_menu_leaderboards_object", leaderboards);
    // The two settings controls get their window once it is built (buildWindows).
    b.wiring.set("button_main_menu_settings_object",
                 b.button(menu, "button settings", {154, -172, 0}, small, palette::secondary, palette::secondaryDark,
                          "Settings", "Optionen", 22));
    // Spans x -100 to 100 on the same row as the three small buttons, so showing it together with
    // them would cover part of each.
    b.wiring.set("button_main_menu_settings_center_object",
                 b.button(menu, "button settings center", {0, -172, 0}, {200, 64}, palette::secondary,
                          palette::secondaryDark, "Settings", "Optionen", 26));

    // One text size along each row of controls.
    auto* rows = menu->addComponent<SameTextSize>();
    // The settings button was only put into the wiring, so it is fetched by name, which works only
    // after it is built. Each label is found as a child called after its button plus " label", and
    // the result is used at once, so these names must exist.
    for (GameObject* o : {achievements, leaderboards, b.scene().find("button settings")})
        rows->labels.emplace_back(o->findChild(o->name() + " label")->getComponent<Label>());
    // A second component, so the column's text is sized apart from the row's: they start from 32
    // and 22.
    auto* column = menu->addComponent<SameTextSize>();
    for (GameObject* o : {newGame, continueGame, quickGame})
        column->labels.emplace_back(o->findChild(o->name() + " label")->getComponent<Label>());

    buildMenuFooter(b, config);
    buildMenuGems(b, menu);
}

}  // namespace plk
