#pragma once
// The game's real scene for the tests of its controls: the local game service
// as the program installs it, the recording audio device, links caught instead
// of opened, and pointer clicks on widgets by name as a player makes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_services_backend.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/widget.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"

namespace plk::test {

struct ControlsOptions {
    double frame = HeadlessRunner::kFrame;
    std::string language = "en";
    std::unique_ptr<Preferences> prefs;  // null: in memory
    SceneConfig scene;
    // The game service counts as there on phones and in the editor, not on the desktop.
    PlatformKind platform = PlatformKind::Android;
};

struct Controls {
    Engine engine;
    HeadlessRunner run;
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;
    std::vector<std::string> urls;
    int made = 0;

    explicit Controls(ControlsOptions o = {}) : engine(config(o)), run(engine, o.frame) {
        makeGameServices(engine);
        engine.app().setURLOpener([this](const std::string& u) {
            urls.push_back(u);
            return true;
        });
        main = buildGameScene(engine, o.scene).main;
        run.frames(1);
        globals = findOrCreateGlobalObjects(engine);
    }
    static EngineConfig config(ControlsOptions& o) {
        EngineConfig c = test::withGameAssets();
        c.systemLanguage = o.language;
        c.platform = o.platform;
        c.prefs = std::move(o.prefs);
        return c;
    }

    GameObject* obj(const std::string& name) {
        auto all = engine.findAll(name);
        EXPECT_FALSE(all.empty()) << name;
        return all.empty() ? nullptr : all.front();
    }
    template <class C> C* component(const std::string& name) { return obj(name)->getComponent<C>(); }
    float now() { return engine.time().time(); }

    // Press on the centre of the named widget, one frame, release, one frame.
    void click(const std::string& name) {
        auto* w = component<ui::Widget>(name);
        ASSERT_TRUE(w && w->isVisible()) << name << " does not show";
        const ui::Rect r = w->screenRect();
        run.tap({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
    }
    // Whether a window's slide is on its way in (or in).
    bool slidIn(const std::string& window) {
        auto* t = component<ui::TweenPosition>(window);
        return t->forward() && (t->enabled() || t->factor() == 1.0f);
    }
    bool slidOut(const std::string& window) { return !slidIn(window); }

    // Sounds started by the object's own source so far.
    int soundsOf(const std::string& source) {
        int n = 0;
        for (auto& p : dynamic_cast<RecordingAudioDevice&>(engine.audio()).plays())
            if (p.source == source) ++n;
        return n;
    }
    const PlayRecord* lastSoundOf(const std::string& source) {
        const PlayRecord* last = nullptr;
        for (auto& p : dynamic_cast<RecordingAudioDevice&>(engine.audio()).plays())
            if (p.source == source) last = &p;
        return last;
    }

    // A clone of the colour's template on the field, dynamic and listed.
    Gem* put(const std::string& colour, Vec2 at) {
        GameObject* tmpl = engine.findAll("gem " + colour).front();
        GameObject* o = engine.clone(*tmpl, Vec3(at, 0.0f), identityRotation(), engine.find("live gems"));
        o->setActive(true);
        o->setName(colour + " " + std::to_string(++made));
        o->getComponent<RigidBody2D>()->setKinematic(false);
        Gem* gem = o->getComponent<Gem>();
        main->live_gems.emplace_back(gem);
        return gem;
    }
    // The world point on the field's plane under a screen point.
    Vec2 fieldPoint(Vec2 screen) {
        Ray r = engine.mainCamera()->screenPointToRay(screen);
        return Vec2(r.at(-r.origin.z / r.direction.z));
    }
    Vec2 screenOf(const Gem* g) {
        return Vec2(engine.mainCamera()->worldToScreenPoint(g->gameObject().position()));
    }
    // A press on the gem starts a chain of it alone.
    void expectPressStartsChainOf(Gem* gem) {
        run.press(screenOf(gem));
        run.frames(1);
        ASSERT_EQ(main->current_chain.size(), 1u);
        EXPECT_EQ(main->current_chain.front().get(), gem);
    }
    // The field in play, as after a stage message's OK: no pause, no message, no menu.
    void play() {
        globals->pause = false;
        globals->main_menu = false;
        globals->messagebox_active = false;
        // The menu's controls would answer taps meant for gems.
        main->main_menu_window->setActive(false);
        main->ingame_gui_panel->setActive(true);
        run.frames(1);
    }
};

}  // namespace plk::test
