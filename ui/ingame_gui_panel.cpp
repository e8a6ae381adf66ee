/*
 * Copies the shared score, stage and play clock into whichever HUD labels are set, on every
 * physics tick. A press or an accepted click on the panel pushes the shared click-wait deadline
 * forward.
 */
#include "ui/ingame_gui_panel.h"

#include <cmath>
#include <cstdint>

#include "platform/toolkit/number_format.h"
#include "platform/toolkit/label.h"
#include "state/click_wait.h"
#include "state/global_objects.h"

namespace plk {

std::string IngameGUIPanel::scoreFigure(Engine& engine, int value) {
    // Zero needs its own case because the grouped format has at least two digits.
    return value == 0 ? std::string("0") : ui::formatGrouped(engine, value);
}

std::string IngameGUIPanel::clockFigure(float t) {
    // For 125.7 s, the minutes are floor(2.095) = 2 and the seconds 125 % 60 = 5, shown as 02:05.
    const auto minutes = static_cast<std::int64_t>(std::floor(std::fabs(t / 60.0f)));
    const auto seconds = static_cast<std::int64_t>(t) % 60;
    return ui::formatTwoDigits(minutes) + ":" + ui::formatTwoDigits(seconds);
}

void IngameGUIPanel::onStart() {
    globals = findOrCreateGlobalObjects(engine());
    global_game_object = globals ? globals->owner() : nullptr;
    audio = gameObject().getComponent<AudioSource>();
}

void IngameGUIPanel::onPhysics() {
    if (!globals) return;
    const bool de = globals->current_language == "DE";
    if (score) score->text = (de ? "Punkte: " : "Score: ") + scoreFigure(engine(), globals->current_score);
    if (stage) {
        if (globals->quick_game) stage->text = de ? "Schnelles Spiel!" : "Quick Game!";
        else stage->text = (de ? "Level: " : "Stage: ") + std::to_string(globals->current_stage);
    }
    if (playing_time) playing_time->text = clockFigure(globals->level_playing_timer);
}

void IngameGUIPanel::onPress(bool) {
    if (globals) globals->wait_for_next_click_timer = gameTime() + kClickWait;
}

void IngameGUIPanel::onClick() {
    const float now = gameTime();
    // A click refused by the lock makes no sound, but the wait set by onPress() stands.
    if (timer_next_click_allowed > now || !globals) return;
    if (audio) {
        audio->setVolume(globals->sound_volume);
        audio->play();
    }
    timer_next_click_allowed = now + kClickWait;
    globals->wait_for_next_click_timer = now + kClickWait;
}

}  // namespace plk
