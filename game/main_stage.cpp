#include "game/main.h"

#include <string_view>
#include <utility>

#include "game/stage_script.h"
#include "platform/scene.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/scroll_panel.h"
#include "platform/toolkit/tweens.h"
#include "state/global_objects.h"

namespace plk {

namespace {

// Plays the tween of kind T on the object, enabling it first when asked.
template <class T>
void playTween(const ObjectRef& o, bool forward, bool enable = false) {
    T* t = o ? o->getComponent<T>() : nullptr;
    if (!t) return;
    if (enable) t->setEnabled(true);
    t->play(forward);
}

void setObjectActive(Component* c, bool active) {
    if (c) c->gameObject().setActive(active);
}

// The template field of each colour word the stage script names.
constexpr std::pair<std::string_view, ObjectRef Main::*> kTemplateOf[] = {
    {"red", &Main::gem_red},       {"blue", &Main::gem_blue},     {"green", &Main::gem_green},
    {"orange", &Main::gem_orange}, {"pink", &Main::gem_pink},     {"yellow", &Main::gem_yellow},
    {"purple", &Main::gem_purple},
};

}  // namespace

void Main::NewGame(bool confirm, bool initial_message_box, bool is_continue) {
    if (!globals) return;
    if (confirm) {
        playTween<ui::TweenPosition>(confirm_newgame_window, true, /*enable=*/true);
        playTween<ui::TweenPosition>(settings_window, false);
        return;
    }
    globals->pause = false;
    globals->main_menu = false;
    // The menus make way for the field.
    playTween<ui::TweenPosition>(main_menu_window, false);
    playTween<ui::TweenPosition>(settings_window, false);
    playTween<ui::TweenPosition>(confirm_newgame_window, false);
    playTween<ui::TweenPosition>(background_image, true);
    playTween<ui::TweenColor>(tindle_logo, false);
    playTween<ui::TweenColor>(button_twitter, false, /*enable=*/true);
    playTween<ui::TweenColor>(button_facebook, false, /*enable=*/true);
    if (ingame_gui_panel) ingame_gui_panel->setActive(true);
    // The in-game track runs on from stage to stage; only the menu's stops.
    if (auto* o = scene().find("menu"))
        if (auto* menu = o->getComponent<AudioSource>()) menu->stop();
    if (auto* o = scene().find("ingame"))
        if (auto* ingame = o->getComponent<AudioSource>()) {
            ingame->setVolume(globals->music_volume);
            if (!ingame->isPlaying()) ingame->play();
        }
    clearField();
    globals->first_gem_has_hit_ground = false;
    spawn = true;
    initial_spawn = true;
    timer_spawn = 0.0f;  // the first gem comes at once
    timer_spawn_accelerator = 0.025f;
    globals->level_score = 0;
    globals->initial_score = globals->current_score;
    // A message still showing keeps its stage's difficulty as it is.
    if (initial_message_box && !globals->messagebox_active) showStageMessage(is_continue);
    rebuildGemPool();
}

void Main::showStageMessage(bool is_continue) {
    setObjectActive(messagebox_scrollable_panel.get(), false);
    setObjectActive(messagebox_static_label.get(), true);
    ui::Label* label = messagebox_static_label.get();
    globals->pause = true;
    globals->messagebox_active = true;

    StageScriptInput in;
    in.stage = globals->current_stage;
    in.language = globals->current_language;
    in.is_continue = is_continue;
    in.quick_game = globals->quick_game;
    in.leaderboards_available = globals->leaderboards_available;
    if (in.quick_game) in.score_text = closingScoreText(engine(), globals->current_score);
    const StageScript script = stageScript(in);

    // The long welcome scrolls, except on a tablet where it fits as it is.
    if (script.welcome && !globals->is_ipad) {
        setObjectActive(messagebox_scrollable_panel.get(), true);
        setObjectActive(messagebox_static_label.get(), false);
        label = messagebox_scrollable_label.get();
        if (auto* scroll = dynamic_cast<ui::ScrollPanel*>(messagebox_scrollable_panel.get())) scroll->resetScroll();
    }
    if (label) label->text = script.text;
    playTween<ui::TweenPosition>(messagebox_window, true);
    if (script.welcome) show_splash_gesture_icon = true;
    // Colours only ever join here: those of earlier stages of this game stay in play.
    for (std::string_view colour : script.colours)
        for (auto [word, field] : kTemplateOf)
            if (word == colour && this->*field) (this->*field)->setActive(true);
    max_gems = script.max_gems;
    timer_spawn_accelerator_live_value = script.live_value;
}

void Main::rebuildGemPool() {
    gem_pool.clear();
    GameObject* pool = scene().find("gem pool");
    if (!pool) return;
    pool->walk([this](GameObject& o) {
        if (o.name() != "gem pool" && o.name().starts_with("gem")) gem_pool.emplace_back(&o);
    });
}

void Main::ContinueGame() {
    if (!globals) return;
    globals->current_stage = globals->loadCurrentStage();
    globals->current_score = globals->loadScore();
    NewGame(false, true, true);
}

void Main::RestartGame() { fade_white_plane_in = true; }

}  // namespace plk
