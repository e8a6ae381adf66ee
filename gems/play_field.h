#pragma once
// What the gems share with the game's controller: the gems on the field and the
// chain being built. The controller (game/main.h) is one, registered with the shared
// state; the gems and the spawner reach it through that, and know nothing else of it.
#include <string>
#include <vector>

#include "platform/object.h"

namespace plk {

class Gem;
namespace ui {
class Texture;
}

class PlayField : public Component {
public:
    std::vector<Ref<Gem>> live_gems;
    std::vector<Ref<Gem>> current_chain;
    std::string current_chain_color;
    bool chain_in_progress = false;
    // A gem took the press: the others start no chain from it.
    bool mouse_down = false;
    // Rises with each gem the chain takes.
    float gem_select_audio_pitch = 1.0f;
    // The stage's most gems at once; the spawner's bound follows it.
    int max_gems = 60;
    // The swipe hint, which the first press hides.
    Ref<ui::Texture> initial_slash_gesture;
};

}  // namespace plk
