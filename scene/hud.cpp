#include <cmath>

#include "platform/audio.h"
#include "platform/resources.h"
#include "platform/toolkit/shapes.h"
#include "scene/scene_pieces.h"
#include "ui/buttons/button_pause.h"
#include "ui/buttons/button_restart.h"
#include "ui/ingame_gui_panel.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/panel.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/ui_root.h"
#include "platform/toolkit/widget.h"

namespace plk {

using namespace ui;

namespace {

// The HUD's marks, white, in a 48-unit square around the control's centre.
Vertices pauseMark() {
    Vertices v;
    addRect(v, {-13, -17}, {-4, 17}, palette::white);
    addRect(v, {4, -17}, {13, 17}, palette::white);
    return v;
}
// A gem shaken: a cut stone between the short arcs of its shaking, which a
// round arrow (read as "restart") never said.
Vertices stirMark() {
    Vertices v;
    const Color w = palette::white;
    // The stone: a crown over a pointed base, a little tilted as it rocks.
    const float c = std::cos(0.2f), s = std::sin(0.2f);
    auto at = [&](float x, float y) { return Vec2(x * c - y * s, x * s + y * c) * 1.2f; };
    addTriangle(v, at(-9, 4), at(9, 4), at(0, -12), w);
    addTriangle(v, at(-9, 4), at(-5, 10), at(5, 10), w);
    addTriangle(v, at(-9, 4), at(5, 10), at(9, 4), w);
    // Two arcs either side: it is moving.
    for (float r : {16.0f, 22.0f}) {
        addArc(v, {0, 0}, r, r + 2.6f, -0.55f, 0.55f, w, 8);
        addArc(v, {0, 0}, r, r + 2.6f, 3.1416f - 0.55f, 3.1416f + 0.55f, w, 8);
    }
    return v;
}

}  // namespace

void buildHud(SceneBuilder& b) {
    GameObject* uiRoot = b.root;
    auto* hud = b.object("ingame gui panel", uiRoot);
    auto* group = hud->addComponent<Panel>();
    group->clipping = false;
    group->setDimensions(kDesignWidth, kDesignHeight);
    group->depth = kHudDepth;
    b.wiring.set("ingame_gui_panel", hud);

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
    // The bar takes the presses between the controls, so the panel's component and its
    // soft click sit on the bar.
    auto* softClick = bar->owner()->addComponent<AudioSource>();
    softClick->clip = b.resources().loadClip("Sound/Effects/button_click_soft");
    softClick->mix = kClickMix;
    auto* panel = bar->owner()->addComponent<IngameGUIPanel>();

    // Between the two corner controls even on the narrowest screen (480 units).
    auto hudText = [&](const char* name, Vec3 pos, float width, HAlign align, const char* text) {
        auto* l = b.label(bar->owner(), name, pos, {width, 40}, 28, palette::white, text);
        l->align = align;
        l->bold = true;
        l->effect = TextEffect::Outline;
        l->effectColor = palette::outline;
        l->depth = kHudDepth + 1;
        return l;
    };
    panel->score = hudText("score label", {-50, 14, 0}, 180, HAlign::Center, "Score: 0");
    panel->stage = hudText("stage label", {-50, -22, 0}, 180, HAlign::Center, "Stage: 1");
    panel->playing_time = hudText("playing time label", {95, -4, 0}, 100, HAlign::Center, "00:00");

    auto hudButton = [&](const char* name, Vertices mark, bool left) {
        auto* o = b.control(bar->owner(), name, {0, 0, 0}, {80, 80});
        auto* hit = o->getComponent<Button>();
        hit->depth = kHudDepth + 2;
        if (left) hit->leftAnchor.set(uiRoot, 0.0f, 12.0f);
        else hit->rightAnchor.set(uiRoot, 1.0f, -12.0f);
        hit->topAnchor.set(uiRoot, 1.0f, -10.0f);
        b.card(o, std::string(name) + " face", {0, 0, 0}, {80, 80}, Color(1, 1, 1, 0.18f), 40)->depth = kHudDepth + 2;
        auto* shape = b.object(std::string(name) + " mark", o)->addComponent<Shape>();
        shape->setDimensions(48, 48);
        shape->vertices = std::move(mark);
        shape->depth = kHudDepth + 3;
        return o;
    };
    hudButton("button pause", pauseMark(), true)->addComponent<ButtonPause>()->pause_window =
        b.scene().find("Pause Window");
    hudButton("button shuffle", stirMark(), false)->addComponent<ButtonRestart>();
}

}  // namespace plk
