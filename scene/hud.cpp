/*
 * Builds the bar shown during play: a full-size panel under b.root holds one bar, and that bar
 * carries the readouts and two round buttons. The readouts are handed to the bar's IngameGUIPanel
 * through its fields. The pause window is looked up by name while its button is being built, so it
 * has to exist before buildHud runs.
 */
#include "platform/audio.h"
#include "scene/scene_pieces.h"
#include "ui/buttons/button_pause.h"
#include "ui/buttons/button_restart.h"
#include "ui/ingame_gui_panel.h"

namespace plk {

using namespace ui;

void buildHud(SceneBuilder& b) {
    GameObject* uiRoot = b.root;
    auto* hud = b.object("ingame gui panel", uiRoot);
    auto* group = hud->addComponent<Panel>();
    group->clipping = false;
    group->setDimensions(kDesignWidth, kDesignHeight);
    group->depth = kHudDepth;
    b.wiring.set("ingame_gui_panel", hud);

    // Half of the 100 height added to 430 gives 480, the upper edge of the 960-high layout.
    auto* bar = b.object("hud bar", hud, {0, 430, 0})->addComponent<Widget>();
    bar->setDimensions(kDesignWidth, 100);
    bar->depth = kHudDepth;
    bar->hitArea = true;
    auto* shade = b.card(bar->owner(), "hud bar shade", {0, 0, 0}, {kDesignWidth, 100}, palette::hudBar, 0);
    shade->depth = kHudDepth;
    shade->setAnchorTarget(bar->owner());
    // Sides and top follow uiRoot, so the bar keeps spanning it when its width differs from
    // kDesignWidth. No bottom anchor is set here.
    bar->leftAnchor.set(uiRoot, 0.0f, 0.0f);
    bar->rightAnchor.set(uiRoot, 1.0f, 0.0f);
    bar->topAnchor.set(uiRoot, 1.0f, 0.0f);
    // The bar takes the presses between the controls, so the panel's component and its
    // soft click sit on the bar.
    bar->owner()->addComponent<AudioSource>()->clip = b.engine.resources().loadClip("Sound/Effects/button_click_soft");
    auto* panel = bar->owner()->addComponent<IngameGUIPanel>();

    auto hudText = [&](const char* name, Vec3 pos, HAlign align, const char* text) {
        auto* l = b.label(bar->owner(), name, pos, {190, 40}, 28, palette::white, text);
        l->align = align;
        l->bold = true;
        l->effect = TextEffect::Outline;
        l->effectColor = palette::outline;
        l->depth = kHudDepth + 1;
        return l;
    };
    panel->score = hudText("score label", {-70, 14, 0}, HAlign::Center, "Score: 0");
    panel->stage = hudText("stage label", {-70, -22, 0}, HAlign::Center, "Stage: 1");
    panel->playing_time = hudText("playing time label", {110, -4, 0}, HAlign::Center, "00:00");

    auto hudButton = [&](const char* name, const char* symbol, bool left) {
        auto* o = b.control(bar->owner(), name, {0, 0, 0}, {80, 80});
        auto* hit = o->getComponent<Button>();
        hit->depth = kHudDepth + 2;
        // Offsets are signed along the axes, so each points inwards: 12 right of the left edge, 12
        // left of the right edge, and 10 down from the top.
        if (left) hit->leftAnchor.set(uiRoot, 0.0f, 12.0f);
        else hit->rightAnchor.set(uiRoot, 1.0f, -12.0f);
        hit->topAnchor.set(uiRoot, 1.0f, -10.0f);
        // Radius 40 is half of the 80 side, which makes the face a circle.
        b.card(o, std::string(name) + " face", {0, 0, 0}, {80, 80}, Color(1, 1, 1, 0.18f), 40)->depth = kHudDepth + 2;
        auto* l = b.label(o, std::string(name) + " label", {0, 2, 0}, {70, 70}, 40, palette::white, symbol);
        l->bold = true;
        l->depth = kHudDepth + 3;
        return o;
    };
    hudButton("button pause", "II", true)->addComponent<ButtonPause>()->pause_window = b.engine.find("Pause Window");
    hudButton("button shuffle", "\xE2\x86\xBB", false)->addComponent<ButtonRestart>();  // ↻
}

}  // namespace plk
