#pragma once
// On each collider piece of a gem (the gem -> its "colliders" group -> the piece):
// links the piece to its gem and the gem's audio source. It has no behaviour of its
// own on contact; the gem's own hooks make every sound.
#include "platform/audio.h"
#include "platform/object.h"

namespace plk {

class Gem;
class GlobalObjects;

class GemCollider : public Component {
    PLK_COMPONENT(GemCollider)
public:
    Ref<GameObject> global_game_object;
    Ref<GameObject> last_gem_collider;
    Ref<AudioSource> audio;
    ClipTable audio_clips;

    void onStart() override;

    // What the start hook found; empty before it, and for a piece that is not two
    // levels below a gem.
    Gem* gemOf() const { return gem.get(); }
    GlobalObjects* globalsOf() const { return globals.get(); }

private:
    Ref<GlobalObjects> globals;
    Ref<Gem> gem;
};

}  // namespace plk
