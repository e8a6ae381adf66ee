/*
 * Creates two looping audio sources without a parent, "menu" and "ingame", one for each music
 * track; neither is started here.
 */
#include "platform/audio.h"
#include "scene/scene_pieces.h"

namespace plk {

void buildMusic(SceneBuilder& b) {
    auto music = [&](const char* name, const char* clip) {
        auto* src = b.object(name, nullptr)->addComponent<AudioSource>();
        src->clip = b.engine.resources().loadClip(clip);
        src->loop = true;
    };
    music("menu", "Sound/Music/menu_loop");
    music("ingame", "Sound/Music/ingame_loop");
}

}  // namespace plk
