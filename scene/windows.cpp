/*
 * Builds the settings, confirmation, message and pause windows, each from a card of the scene
 * builder, a click shield and controls whose components are handed the objects they work on. The
 * first three windows also go into the builder's wiring for the controller; the pause window is
 * reached here only through its own controls. The menu's settings openers are looked up by name,
 * so they must exist before this code runs. An opener that is not found is skipped without an
 * error.
 */
#include "scene/scene_pieces.h"
#include "ui/buttons/button_back_to_main_menu.h"
#include "ui/buttons/button_close_settings.h"
#include "ui/buttons/button_confirm_new_game_no.h"
#include "ui/buttons/button_confirm_new_game_ok.h"
#include "ui/buttons/button_continue.h"
#include "ui/buttons/button_highscore.h"
#include "ui/buttons/button_messagebox_ok.h"
#include "ui/buttons/button_restart_stage.h"
#include "ui/buttons/button_settings.h"
#include "ui/no_click_through.h"
#include "ui/slider_music_volume.h"
#include "ui/slider_sound_volume.h"

namespace plk {

using namespace ui;

namespace {

// The two volume sliders.
void buildSettingsWindow(SceneBuilder& b) {
    auto* settings = b.window("settings window", {440, 440}, "Settings", "Einstellungen");
    settings->addComponent<NoClickThrough>();
    auto* musicLabel =
        b.caption(settings, "music slider label", {0, 90, 0}, {300, 40}, 28, palette::cardText, "Music", "Musik");
    auto* music = b.slider(settings, "music volume slider", {0, 40, 0});
    auto* musicVolume = music->owner()->addComponent<SliderMusicVolume>();
    // The volume component writes this caption itself, so componentCaption first destroys the
    // label's LocalizedCaption; otherwise two components would write one text. The sound caption
    // below is handed to no component and keeps its own.
    musicVolume->label = componentCaption(musicLabel);
    // The listener sits on the slider's own object, so the two live and go together.
    music->onChange.bind(musicVolume, &SliderMusicVolume::Changed);
    b.caption(settings, "sound slider label", {0, -30, 0}, {300, 40}, 28, palette::cardText, "Sound", "Ton");
    auto* sound = b.slider(settings, "sound volume slider", {0, -80, 0});
    sound->onChange.bind(sound->owner()->addComponent<SliderSoundVolume>(), &SliderSoundVolume::Changed);
    b.button(settings, "button close settings", {0, -160, 0}, {200, 64}, palette::primary, palette::primaryDark, "OK",
             "OK", 28)
        ->addComponent<ButtonCloseSettings>()
        ->settings_window = settings;
    b.wiring.set("settings_window", settings);
    // The menu's two openers: the normal one and the centred one shown without the game service.
    for (const char* opener : {"button settings", "button settings center"})
        for (GameObject* o : b.engine.findAll(opener)) o->addComponent<ButtonSettings>()->settings_window = settings;
}

// Asked before a new game replaces a saved one; its shield writes the question.
void buildConfirmationWindow(SceneBuilder& b) {
    // The name comes from NoClickThrough's own constant, so window and shield cannot drift apart.
    auto* confirm = b.window(NoClickThrough::kConfirmationWindow, {460, 380}, "New Game?", "Neues Spiel?");
    auto* q = b.label(confirm, "confirmation question", {0, 20, 0}, {380, 150}, 28, palette::cardText);
    // The box stays 380 by 150, so a long question gets smaller type instead of running into the
    // controls below it.
    q->overflow = Overflow::Shrink;
    confirm->addComponent<NoClickThrough>()->label = q;
    b.button(confirm, "button confirm new game ok", {-100, -130, 0}, {170, 64}, palette::primary,
             palette::primaryDark, "Yes!", "Ja!", 28)
        ->addComponent<ButtonConfirmNewGameOk>();
    auto* no = b.button(confirm, "button confirm new game no", {100, -130, 0}, {170, 64}, palette::secondary,
                        palette::secondaryDark, "No!", "Nein!", 28);
    auto* noButton = no->addComponent<ButtonConfirmNewGameNo>();
    noButton->confirm_newgame_window = confirm;
    // This overload finds the caption by child name, here "button confirm new game no label".
    // Without such a child the field would be null.
    noButton->label = componentCaption(no);
    b.wiring.set("confirm_newgame_window", confirm);
}

// Stage messages: a scrolling panel for the long welcome, a static label for the rest.
void buildMessageWindow(SceneBuilder& b) {
    auto* messages = b.window("message window", {480, 600}, "", "");
    // Depth 60 lifts messages above the band of the other windows, which is 40.
    messages->getComponent<Widget>()->depth = kMessageDepth;
    messages->addComponent<NoClickThrough>();
    auto* scrollObject = b.object("messagebox scrollable panel", messages, {0, 40, 0});
    auto* scroll = scrollObject->addComponent<ScrollPanel>();
    // Centred at y 40 and 440 high, the panel reaches from 260 down to -180, which leaves 20 units
    // above the OK control, whose top is at -200.
    scroll->setDimensions(420, 440);
    auto* scrollLabel =
        b.label(scrollObject, "messagebox scrollable label", {0, 0, 0}, {400, 440}, 28, palette::cardText);
    scrollLabel->overflow = Overflow::ResizeHeight;
    scrollLabel->align = HAlign::Left;
    scrollLabel->valign = VAlign::Top;
    // With the pivot at the top edge and y at 220, half the panel's height, the text starts at the
    // panel's top and grows downwards. A centred pivot would push the first lines of a long text
    // out of the top.
    scrollLabel->pivot = {0.5f, 1.0f};
    scrollLabel->owner()->setLocalPosition({0, 220, 0});
    auto* staticLabel = b.label(messages, "messagebox static label", {0, 40, 0}, {420, 440}, 32, palette::cardText);
    staticLabel->overflow = Overflow::Shrink;
    b.button(messages, "button messagebox ok", {0, -235, 0}, {220, 70}, palette::primary, palette::primaryDark, "OK",
             "OK", 32)
        ->addComponent<ButtonMessageboxOK>()
        ->messagebox_window = messages;
    // These names must be the controller's field names: SceneWiring::assignTo throws
    // std::logic_error for a name that is no field or a value of the wrong type.
    b.wiring.set("messagebox_window", messages);
    b.wiring.set("messagebox_scrollable_label", scrollLabel);
    b.wiring.set("messagebox_static_label", staticLabel);
    b.wiring.set("messagebox_scrollable_panel", scroll);
}

// Continue, restart the stage, back to the menu, and the leaderboard; without the
// game service one large back control takes the place of the last two.
void buildPauseWindow(SceneBuilder& b) {
    auto* pause = b.window("Pause Window", {420, 500}, "Paused", "Pause");
    pause->addComponent<NoClickThrough>();
    auto* resume = b.button(pause, "button continue", {0, 95, 0}, {300, 70}, palette::primary, palette::primaryDark,
                            "Continue", "Weiterspielen", 30);
    auto* resumeButton = resume->addComponent<ButtonContinue>();
    resumeButton->pause_window = pause;
    resumeButton->label = componentCaption(resume);
    b.button(pause, "button restart stage", {0, 10, 0}, {300, 70}, palette::primary, palette::primaryDark,
             "Restart Stage", "Level neu starten", 30)
        ->addComponent<ButtonRestartStage>()
        ->pause_window = pause;
    auto* back = b.button(pause, "button back to main menu", {0, -75, 0}, {300, 70}, palette::secondary,
                          palette::secondaryDark, "Main Menu", "Hauptmenu", 30);
    back->addComponent<ButtonBackToMainMenu>()->label = componentCaption(back);
    auto* highscore = b.button(pause, "button highscore", {0, -160, 0}, {300, 70}, palette::secondary,
                               palette::secondaryDark, "Leaderboard", "Bestenliste", 30);
    // Height 155 at y -117 covers about -39 to -195, the space that the two controls above fill
    // together (-40 to -110 and -125 to -195). They must not show at the same time as this one.
    auto* largeBack = b.button(pause, "button back to main menu large", {0, -117, 0}, {300, 155}, palette::secondary,
                               palette::secondaryDark, "Main Menu", "Hauptmenu", 34);
    largeBack->addComponent<ButtonBackToMainMenu>()->label = componentCaption(largeBack);
    largeBack->setActive(false);
    auto* highscoreButton = highscore->addComponent<ButtonHighscore>();
    // The leaderboard component gets both back controls, since the choice between the small and
    // the large one hangs on the game service. The large one starts inactive.
    highscoreButton->button_back_to_main_menu = back;
    highscoreButton->button_back_to_main_menu_large = largeBack;
}

}  // namespace

// Call this once per builder: a second run would set the same wiring fields again, and
// SceneWiring::set throws std::logic_error on a repeated name.
void buildWindows(SceneBuilder& b) {
    buildSettingsWindow(b);
    buildConfirmationWindow(b);
    buildMessageWindow(b);
    buildPauseWindow(b);
}

}  // namespace plk
