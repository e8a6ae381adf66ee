#include "ui/buttons/button_quick_game.h"

#include "game/game_flow.h"
#include "state/global_objects.h"

namespace plk {

void ButtonQuickGame::setUp() { setCaption(label, "Quick Game", "Schnelles Spiel"); }

void ButtonQuickGame::action() {
    GameFlow* m = main();
    globals->quick_game = true;
    globals->current_stage = 101;
    if (m)
        for (ObjectRef* t : {&m->gem_blue, &m->gem_green, &m->gem_pink, &m->gem_purple, &m->gem_red,
                             &m->gem_yellow, &m->gem_orange})
            if (*t) (*t)->setActive(true);
    if (!m) return;
    m->max_gems = 60;
    m->timer_spawn_accelerator_live_value = float(globals->current_stage) * -0.0075f + 2.0f;
    // Its clock starts at 0: no stage message resets it, and a stage played
    // before must not count towards this game's time bonus.
    globals->level_playing_timer = 0.0f;
    m->NewGame(false, false, false);
}

}  // namespace plk
