#include "gems/gem_collider.h"

#include <string>

#include "gems/gem.h"
#include "platform/resources.h"
#include "state/global_objects.h"

namespace plk {

void GemCollider::onStart() {
    GlobalObjects* g = findOrCreateGlobalObjects(engine());
    globals = g;
    global_game_object = &g->gameObject();

    // The gem is the grandparent; a piece placed anywhere else finds nothing.
    GameObject* group = gameObject().parent();
    GameObject* gemObject = group ? group->parent() : nullptr;
    if (gemObject) {
        gem = static_cast<Gem*>(gemObject->getComponentByName(Gem::staticClassName()));
        audio = gemObject->getComponent<AudioSource>();
    }

    Resources& res = resources();
    audio_clips["gem 1"] = res.loadClip("Sound/Effects/gem_1");
    audio_clips["gem 2"] = res.loadClip("Sound/Effects/gem_2");

    // The same preselected contact clip the gem's own start hook draws; whichever runs last decides.
    const auto k = g->random.range(1000, 3000) / 1000;
    if (audio) audio->clip = audio_clips["gem " + std::to_string(k)];
}

}  // namespace plk
