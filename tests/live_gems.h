#pragma once
// Gems put on the field by a test the way spawning puts them there.
#include <string>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"

namespace plk::test {

// A clone of the colour's template under "live gems" at `at`, active, dynamic and
// listed in the controller's live gems, named `name`.
inline Gem* putLiveGem(Engine& engine, Main& main, const std::string& colour, Vec3 at, const std::string& name) {
    GameObject* tmpl = engine.findAll("gem " + colour).front();
    GameObject* o = engine.clone(*tmpl, at, identityRotation(), engine.find("live gems"));
    o->setActive(true);
    o->setName(name);
    o->getComponent<RigidBody2D>()->setKinematic(false);
    Gem* gem = o->getComponent<Gem>();
    main.live_gems.emplace_back(gem);
    return gem;
}

// A stage in play with nothing spawning and no gravity: gems stay where they are put.
inline void stillField(Engine& engine, Main& main, int stage) {
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    g->pause = false;
    g->main_menu = false;
    g->current_stage = stage;
    main.main_menu_window->setActive(false);
    main.spawn = false;
    engine.physics2d().setGravity({0.0f, 0.0f});
}

// The game's scene in such a stage; one blue gem far off keeps the stage from ending.
inline Main* stillStage(Engine& engine, HeadlessRunner& run) {
    Main* main = buildGameScene(engine, {}).main;
    run.frames(1);
    stillField(engine, *main, 20);
    putLiveGem(engine, *main, "blue", Vec3(2.4f, 4.0f, 0.0f), "bystander");
    return main;
}

}  // namespace plk::test
