#pragma once
// The game controller: owns the playing field and the screens around it. The
// scene sets the references; the start hook registers the controller with the
// shared state, fits the field to the screen and opens the main menu.
#include <cstdint>
#include <string>
#include <vector>

#include "gems/gem.h"
#include "platform/audio.h"
#include "platform/object.h"

namespace plk {

class GlobalObjects;
class IngameBonusMessage;
class TimeBonusMessage;
namespace ui {
class Label;
class Texture;
class Button;
class Panel;
}  // namespace ui

class Main : public Component {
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
    };

    // Scene references.
    ObjectRef gem_red, gem_blue, gem_green, gem_orange, gem_pink, gem_yellow, gem_purple;
    ObjectRef global_game_object;
    ObjectRef main_menu_window;
    ObjectRef ingame_gui_panel;
    ObjectRef background_image;
    ObjectRef tindle_logo;
    ObjectRef button_facebook, button_twitter;
    ObjectRef button_main_menu_new_game_object, button_main_menu_continue_object,
        button_main_menu_achievements_object, button_main_menu_leaderboards_object,
        button_main_menu_settings_object, button_main_menu_settings_center_object;
    ObjectRef settings_window, confirm_newgame_window, messagebox_window;
    ObjectRef explosion;
    ObjectRef bonus_message_anchor;
    Ref<ui::Label> messagebox_scrollable_label;
    Ref<ui::Label> messagebox_static_label;
    Ref<ui::Label> bonus_message_base;
    Ref<IngameBonusMessage> ingame_bonus_message_base;
    Ref<TimeBonusMessage> time_bonus;
    Ref<ui::Texture> initial_slash_gesture;

    // Cached widgets and shared state (filled by the start hook and StartMainMenu).
    Ref<ui::Button> button_main_menu_new_game, button_main_menu_continue, button_main_menu_achievements,
        button_main_menu_leaderboards, button_main_menu_settings, button_main_menu_settings_center;
    Ref<ui::Texture> white_plane;
    Ref<ui::Panel> messagebox_scrollable_panel;
    Ref<GlobalObjects> globals;

    // Collections.
    std::vector<ObjectRef> spawn_points;
    std::vector<ObjectRef> gem_pool;
    std::vector<Ref<Gem>> live_gems;
    std::vector<Ref<Gem>> current_chain;
    std::vector<ObjectRef> level_1_spawnpoints;
    Ref<AudioSource> audio;

    // Flags, timers and counters.
    bool spawn = false;
    bool initial_spawn = false;
    bool chain_in_progress = false;
    bool mouse_down = false;
    bool resolve_chain = false;
    bool fade_white_plane_in = false;
    bool fade_white_plane_out = false;
    bool show_splash_gesture_icon = false;
    bool force_english_language = false;
    bool simulate_button_up = false;
    std::string current_chain_color;
    float timer_spawn = 0.0f;
    float timer_spawn_accelerator = 1.0f;
    float timer_spawn_accelerator_live_value = 1.0f;
    float timer_disappear_chain = 0.0f;
    float gem_select_audio_pitch = 1.0f;
    float pause_game_in_seconds = 0.0f;
    int max_gems = 60;
    GemCount gemcount;

    void onStart() override;
    void onLateFrame() override;

    // Back to the main menu from any screen.
    void StartMainMenu();

private:
    void resetGemCount() { gemcount = GemCount{}; }
    // Gem templates, in the order given.
    std::vector<GameObject*> templates(std::initializer_list<ObjectRef Main::*> order) const;
};

}  // namespace plk
