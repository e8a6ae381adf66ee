#pragma once
// Gems put on the field by a test the way spawning puts them there.
#include <string>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/engine.h"
#include "platform/physics2d.h"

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

}  // namespace plk::test
