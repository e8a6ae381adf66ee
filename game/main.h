#pragma once
// The game controller: owns the playing field and the screens around it. The
// scene sets the references; the start hook registers the controller with the
// shared state, fits the field to the screen and opens the main menu.
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_flow.h"
#include "game/pop_up_message.h"
#include "gems/gem.h"
#include "platform/audio.h"
#include "platform/object.h"

namespace plk {

class GlobalObjects;
namespace ui {
class Label;
class Texture;
class Button;
class Panel;
}  // namespace ui

class Main : public GameFlow {
    PLK_COMPONENT(Main)
public:
    // Counters of recent chains by length, for the combination bonuses.
    struct GemCount {
        std::int32_t count_3 = 0;
        std::int32_t count_4 = 0;
        std::int32_t count_5 = 0;
        std::int32_t count_6 = 0;
        std::int32_t count_7 = 0;
        std::int32_t count_8 = 0;
        std::int32_t count_many = 0;

        template <class Self, class V> static void visitFields(Self& s, V&& v) {
            v("count_3", s.count_3);
            v("count_4", s.count_4);
            v("count_5", s.count_5);
            v("count_6", s.count_6);
            v("count_7", s.count_7);
            v("count_8", s.count_8);
            v("count_many", s.count_many);
        }
    };

    // Scene references (the templates and windows the controls look at are GameFlow's).
    ObjectRef global_game_object;
    ObjectRef ingame_gui_panel;
    ObjectRef background_image;
    ObjectRef button_main_menu_new_game_object, button_main_menu_continue_object,
        button_main_menu_achievements_object, button_main_menu_leaderboards_object,
        button_main_menu_settings_object, button_main_menu_settings_center_object;
    ObjectRef explosion;
    ObjectRef bonus_message_anchor;
    Ref<ui::Label> messagebox_scrollable_label;
    Ref<ui::Label> messagebox_static_label;
    Ref<ui::Label> bonus_message_base;
    Ref<PopUpMessage> ingame_bonus_message_base;
    Ref<PopUpMessage> time_bonus;

    // Cached widgets and shared state (filled by the start hook and StartMainMenu).
    Ref<ui::Button> button_main_menu_new_game, button_main_menu_continue, button_main_menu_achievements,
        button_main_menu_leaderboards, button_main_menu_settings, button_main_menu_settings_center;
    Ref<ui::Texture> white_plane;
    Ref<ui::Panel> messagebox_scrollable_panel;
    Ref<GlobalObjects> globals;

    // Collections.
    std::vector<ObjectRef> spawn_points;
    std::vector<ObjectRef> gem_pool;
    std::vector<ObjectRef> level_1_spawnpoints;
    Ref<AudioSource> audio;
    // The click of the back key when it takes the player to the menu.
    Ref<AudioSource> back_key_click;

    // Flags, timers and counters.
    bool spawn = false;
    bool initial_spawn = false;
    bool resolve_chain = false;
    bool fade_white_plane_in = false;
    bool fade_white_plane_out = false;
    bool show_splash_gesture_icon = false;
    bool force_english_language = false;
    float timer_spawn = 0.0f;
    float timer_spawn_accelerator = 1.0f;
    float timer_disappear_chain = 0.0f;
    float pause_game_in_seconds = 0.0f;
    GemCount gemcount;
    // Play time of every stage finished and saved in this run: each stage end
    // stores the loaded total plus this, so no earlier stage is lost.
    float run_playing_time = 0.0f;

    // Calls v("name", field) for every field of `s` (const or not), those of
    // GameFlow and PlayField among them, in one fixed order: the one list of them
    // for whatever shows or sets fields by name.
    template <class Self, class V> static void visitFields(Self& s, V&& v) {
        v("gem_red", s.gem_red);
        v("gem_blue", s.gem_blue);
        v("gem_green", s.gem_green);
        v("gem_orange", s.gem_orange);
        v("gem_pink", s.gem_pink);
        v("gem_yellow", s.gem_yellow);
        v("gem_purple", s.gem_purple);
        v("global_game_object", s.global_game_object);
        v("main_menu_window", s.main_menu_window);
        v("ingame_gui_panel", s.ingame_gui_panel);
        v("background_image", s.background_image);
        v("tindle_logo", s.tindle_logo);
        v("button_facebook", s.button_facebook);
        v("button_twitter", s.button_twitter);
        v("button_main_menu_new_game_object", s.button_main_menu_new_game_object);
        v("button_main_menu_continue_object", s.button_main_menu_continue_object);
        v("button_main_menu_achievements_object", s.button_main_menu_achievements_object);
        v("button_main_menu_leaderboards_object", s.button_main_menu_leaderboards_object);
        v("button_main_menu_settings_object", s.button_main_menu_settings_object);
        v("button_main_menu_settings_center_object", s.button_main_menu_settings_center_object);
        v("settings_window", s.settings_window);
        v("confirm_newgame_window", s.confirm_newgame_window);
        v("messagebox_window", s.messagebox_window);
        v("explosion", s.explosion);
        v("bonus_message_anchor", s.bonus_message_anchor);
        v("messagebox_scrollable_label", s.messagebox_scrollable_label);
        v("messagebox_static_label", s.messagebox_static_label);
        v("bonus_message_base", s.bonus_message_base);
        v("ingame_bonus_message_base", s.ingame_bonus_message_base);
        v("time_bonus", s.time_bonus);
        v("initial_slash_gesture", s.initial_slash_gesture);
        v("button_main_menu_new_game", s.button_main_menu_new_game);
        v("button_main_menu_continue", s.button_main_menu_continue);
        v("button_main_menu_achievements", s.button_main_menu_achievements);
        v("button_main_menu_leaderboards", s.button_main_menu_leaderboards);
        v("button_main_menu_settings", s.button_main_menu_settings);
        v("button_main_menu_settings_center", s.button_main_menu_settings_center);
        v("white_plane", s.white_plane);
        v("messagebox_scrollable_panel", s.messagebox_scrollable_panel);
        v("globals", s.globals);
        v("spawn_points", s.spawn_points);
        v("gem_pool", s.gem_pool);
        v("live_gems", s.live_gems);
        v("current_chain", s.current_chain);
        v("level_1_spawnpoints", s.level_1_spawnpoints);
        v("audio", s.audio);
        v("back_key_click", s.back_key_click);
        v("spawn", s.spawn);
        v("initial_spawn", s.initial_spawn);
        v("chain_in_progress", s.chain_in_progress);
        v("mouse_down", s.mouse_down);
        v("resolve_chain", s.resolve_chain);
        v("fade_white_plane_in", s.fade_white_plane_in);
        v("fade_white_plane_out", s.fade_white_plane_out);
        v("show_splash_gesture_icon", s.show_splash_gesture_icon);
        v("force_english_language", s.force_english_language);
        v("simulate_button_up", s.simulate_button_up);
        v("current_chain_color", s.current_chain_color);
        v("timer_spawn", s.timer_spawn);
        v("timer_spawn_accelerator", s.timer_spawn_accelerator);
        v("timer_spawn_accelerator_live_value", s.timer_spawn_accelerator_live_value);
        v("timer_disappear_chain", s.timer_disappear_chain);
        v("gem_select_audio_pitch", s.gem_select_audio_pitch);
        v("pause_game_in_seconds", s.pause_game_in_seconds);
        v("max_gems", s.max_gems);
        v("gemcount", s.gemcount);
        v("run_playing_time", s.run_playing_time);
    }

    void onStart() override;
    // The frame's steps in their one order: play clock, spawning, swipe hint,
    // release and scoring, dissolve, restart fade. None reads `pause_game_in_seconds`:
    // the game has no timed pause.
    void onFrame() override;
    // Stage-end detection and stage end, then the application clock.
    void onPhysics() override;
    void onLateFrame() override;

    void StartMainMenu() override;
    void NewGame(bool confirm, bool initial_message_box, bool is_continue) override;
    void ContinueGame() override;
    void RestartGame() override;

    // Restarts the bonus text with the text of the current language.
    void DisplayBonusMessage(const std::string& text_EN, const std::string& text_DE);

private:
    void resetGemCount() { gemcount = GemCount{}; }

    // Chain resolution (main_chain.cpp).
    void stepSwipeHint();
    void stepRelease();
    void stepDissolve();
    // Points, floating score, ladder and combos of a released chain of two or more.
    void scoreChain();

    // Stage set-up, spawning, clocks and the stage end (main_stage.cpp, main_clock.cpp).
    void stepPlayClock();
    void stepSpawning();
    void stepRestartFade();
    void stepStageEnd();
    void stepSessionClock();
    // Destroys the live and chained gems and empties the chain state with them,
    // so nothing is left pointing at a gem that is gone.
    void clearField();
    // The stage's message in its window, and its colours, fill and refill scale.
    void showStageMessage(bool is_continue);
    // The pool from the active templates, depth first.
    void rebuildGemPool();
    void spawnGem();
    void endStage();
    // The speed, gem-total, stage, score and play-time achievements of a stage end.
    void requestStageEndAchievements();
    // Gem templates, in the order given.
    std::vector<GameObject*> templates(std::initializer_list<ObjectRef Main::*> order) const;
};

}  // namespace plk
