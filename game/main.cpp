#include "game/main.h"

#include "platform/app.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/tweens.h"
#include "state/global_objects.h"

namespace plk {

namespace {

template <class T>
T* componentOf(const ObjectRef& o) {
    return o ? o->getComponent<T>() : nullptr;
}

void setActive(const ObjectRef& o, bool a) {
    if (o) o->setActive(a);
}

// Windows slide with their position tween; the logo and the social controls fade with a colour tween.
void playPosition(const ObjectRef& o, bool forward) {
    if (auto* t = componentOf<ui::TweenPosition>(o)) t->play(forward);
}

void playColor(const ObjectRef& o, bool forward) {
    if (auto* t = componentOf<ui::TweenColor>(o)) t->play(forward);
}

AudioSource* musicSource(const Scene& objects, const char* name) {
    auto* o = objects.find(name);
    return o ? o->getComponent<AudioSource>() : nullptr;
}

void destroyGems(const Scene& objects, std::vector<Ref<Gem>>& gems) {
    for (auto& g : gems)
        if (g) objects.destroy(g->owner());
    gems.clear();
}

}  // namespace

std::vector<GameObject*> Main::templates(std::initializer_list<ObjectRef Main::*> order) const {
    std::vector<GameObject*> out;
    for (auto field : order)
        if (auto* o = (this->*field).get()) out.push_back(o);
    return out;
}

void Main::onStart() {
    // The shared state, and this controller registered in it.
    globals = findOrCreateGlobalObjects(engine());
    global_game_object = globals ? globals->owner() : nullptr;
    if (!globals) return;
    globals->main = this;
    // Volumes, language and sign-in, then the walls fitted to the screen.
    globals->Init();
    globals->setupScreenResolution();
    if (force_english_language) globals->current_language = "EN";
    // The tablet layout shrinks every template once, so all clones are smaller too.
    if (globals->is_ipad)
        for (auto* t : templates({&Main::gem_red, &Main::gem_blue, &Main::gem_green, &Main::gem_orange,
                                  &Main::gem_pink, &Main::gem_purple, &Main::gem_yellow}))
            t->setLocalScale(t->localScale() / 1.25f);
    if (auto* plane = scene().find("white plane")) white_plane = plane->getComponent<ui::Texture>();
    audio = gameObject().getComponent<AudioSource>();
    // The lifetime counters from their signed records.
    globals->overall_gems_collected = globals->loadOverallGemsCollected();
    globals->overall_playing_time = globals->loadOverallPlayingTime();
    // Only active points named exactly "spawn point", in hierarchy order.
    if (auto* points = scene().find("gem spawn points"))
        points->walk([this](GameObject& o) {
            if (o.name() == "spawn point") spawn_points.emplace_back(&o);
        });
    // The walls again, now that the scene has settled, then the menu.
    globals->setupScreenResolution();
    StartMainMenu();
    globals->sendAnalyticsData("Game started");
}

void Main::onFrame() {
    if (!globals) return;
    stepPlayClock();
    stepSpawning();
    stepSwipeHint();
    stepRelease();
    stepDissolve();
    stepRestartFade();
}

void Main::onPhysics() {
    if (!globals) return;
    stepStageEnd();
    stepSessionClock();
}

void Main::onLateFrame() {
    if (!globals || !input().keyWentUp(Key::Back)) return;
    // In play before the first gem has landed the stage is already running: the
    // key leaves it for the menu, as later in the stage. It quits from the bare
    // menu and at a message only, not from a game the player is in.
    const bool playing = !globals->main_menu && !globals->messagebox_active;
    if (!globals->first_gem_has_hit_ground && !playing) {
        app().quit();
        return;
    }
    globals->first_gem_has_hit_ground = false;
    // The back key acts as the pause window's back-to-menu control, click included.
    if (back_key_click) {
        back_key_click->setVolume(globals->sound_volume);
        back_key_click->play();
    }
    if (globals->main) globals->main->StartMainMenu();
}

void Main::clearField() {
    // Chain gems may already have left the live list while they dissolve.
    destroyGems(scene(), live_gems);
    destroyGems(scene(), current_chain);
    chain_in_progress = false;
    resolve_chain = false;
    mouse_down = false;
    gem_select_audio_pitch = 1.0f;
}

void Main::StartMainMenu() {
    if (!globals) return;
    globals->pause = true;
    globals->main_menu = true;
    globals->quick_game = false;
    clearField();
    globals->current_score = 0;
    globals->current_stage = 1;
    if (initial_slash_gesture) initial_slash_gesture->gameObject().setActive(false);
    spawn = false;
    // No colour is in play until a stage sets up its own.
    for (auto* t : templates({&Main::gem_blue, &Main::gem_green, &Main::gem_orange, &Main::gem_pink,
                              &Main::gem_purple, &Main::gem_red, &Main::gem_yellow}))
        t->setActive(false);
    // The menu's buttons from their objects.
    button_main_menu_new_game = componentOf<ui::Button>(button_main_menu_new_game_object);
    button_main_menu_continue = componentOf<ui::Button>(button_main_menu_continue_object);
    button_main_menu_achievements = componentOf<ui::Button>(button_main_menu_achievements_object);
    button_main_menu_leaderboards = componentOf<ui::Button>(button_main_menu_leaderboards_object);
    button_main_menu_settings = componentOf<ui::Button>(button_main_menu_settings_object);
    button_main_menu_settings_center = componentOf<ui::Button>(button_main_menu_settings_center_object);
    // The score record is only read when the stage record loads.
    const bool saved = globals->loadCurrentStage() != -1 && globals->loadScore() != -1;
    if (button_main_menu_continue) button_main_menu_continue->isEnabled = saved;
    // Exactly one settings control shows either way.
    const bool service = globals->leaderboards_available;
    setActive(button_main_menu_leaderboards_object, service);
    setActive(button_main_menu_achievements_object, service);
    setActive(button_main_menu_settings_object, service);
    setActive(button_main_menu_settings_center_object, !service);
    // The menu slides in over a hidden field; every other window slides out.
    setActive(ingame_gui_panel, false);
    playPosition(main_menu_window, true);
    playPosition(background_image, false);
    playPosition(confirm_newgame_window, false);
    playPosition(settings_window, false);
    // The pause window goes at once, however the menu was reached: left over it, its
    // controls would answer the menu's taps in a game that is no longer there.
    if (GameObject* w = scene().find("Pause Window"))
        if (auto* t = w->getComponent<ui::TweenPosition>()) t->resetToBeginning();
    playColor(tindle_logo, true);
    playColor(button_twitter, true);
    playColor(button_facebook, true);
    // The menu's music takes over from the stage's.
    if (auto* ingame = musicSource(scene(), "ingame")) ingame->stop();
    if (auto* menu = musicSource(scene(), "menu")) {
        menu->setVolume(globals->music_volume);
        menu->play();
    }
}

}  // namespace plk
