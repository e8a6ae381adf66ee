#include "platform/audio.h"
#include "platform/resources.h"
#include "scene/scene_pieces.h"

namespace plk {

namespace {
constexpr float kMusicMix = 0.71f;  // -3 dB
}  // namespace

void buildMusic(SceneBuilder& b) {
    auto music = [&](const char* name, const char* clip) {
        auto* src = b.object(name, nullptr)->addComponent<AudioSource>();
        src->clip = b.resources().loadClip(clip);
        src->loop = true;
        // A bed under the effects, so a click or a gem is heard over it at full volumes.
        src->mix = kMusicMix;
    };
    music("menu", "Sound/Music/menu_loop");
    music("ingame", "Sound/Music/ingame_loop");
}

}  // namespace plk
