#include "gems/gem_explosion.h"
#include "platform/audio.h"
#include "scene/scene_pieces.h"

namespace plk {

GameObject* buildPlayTemplates(SceneBuilder& b) {
    auto* holder = b.object("templates", nullptr);
    holder->setActive(false);
    auto* explosion = b.object("explosion", holder);
    auto* src = explosion->addComponent<AudioSource>();
    src->clip = b.engine.resources().loadClip("Sound/Effects/stage_clear");
    src->playOnStart = true;
    explosion->addComponent<GemExplosion>();
    b.wiring.set("explosion", explosion);
    b.wiring.set("bonus_message_anchor", b.object("bonus message anchor", holder));
    return holder;
}

}  // namespace plk
