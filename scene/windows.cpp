/*
 * Builds the settings, new-game confirmation, stage message and pause windows. Each builder takes
 * a shell from SceneBuilder::window, which rests off screen with a slide tween, adds a
 * NoClickThrough, fills it with labels and controls, and gives the controls' components the window
 * or caption they work on. What the controller needs is put into the wiring under its field names.
 * Positions are measured from the window's centre, so they have to be reworked when a window's
 * size changes.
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
#include "ui/message_title.h"
#include "ui/no_click_through.h"
#include "ui/same_text_size.h"
#include "ui/scroll_hint.h"
#include "ui/buttons/button_fullscreen.h"
#include "platform/toolkit/shapes.h"
#include "ui/slider_music_volume.h"
#include "ui/slider_sound_volume.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/scroll_panel.h"
#include "platform/toolkit/shape.h"
#include "platform/toolkit/tweens.h"
#include "platform/toolkit/widget.h"

namespace plk {

using namespace ui;

namespace {

// The two volume sliders, the full-screen switch and the controls for a new
// player. It sits low enough that the menu's title shows above it.
void buildSettingsWindow(SceneBuilder& b) {
    auto* settings = b.window("settings window", {460, 560}, "Settings", "Optionen");
    // Changes only where the slide ends. At 560 high the window then spans from 255 down to -305.
    settings->getComponent<TweenPosition>()->to = Vec3(0, -25, 0);
    settings->addComponent<NoClickThrough>();
    auto* musicLabel =
        b.caption(settings, "music slider label", {0, 160, 0}, {300, 40}, 28, palette::cardText, "Music", "Musik");
    auto* music = b.slider(settings, "music volume slider", {0, 116, 0});
    auto* musicVolume = music->owner()->addComponent<SliderMusicVolume>();
    // Takes the caption away from its language component, because SliderMusicVolume writes this
    // label itself.
    musicVolume->label = componentCaption(musicLabel);
    music->onChange.bind(musicVolume, &SliderMusicVolume::Changed);
    // Keeps its language component, unlike the music caption: the sound slider's component is
    // given no label.
    b.caption(settings, "sound slider label", {0, 62, 0}, {300, 40}, 28, palette::cardText, "Sound", "Ton");
    auto* sound = b.slider(settings, "sound volume slider", {0, 18, 0});
    sound->onChange.bind(sound->owner()->addComponent<SliderSoundVolume>(), &SliderSoundVolume::Changed);
    auto* full = b.button(settings, "button fullscreen", {0, -52, 0}, {300, 56}, palette::secondary,
                          palette::secondaryDark, "Full Screen: Off", "Vollbild: Aus", 24);
    // The "Off" text stands only until ButtonFullscreen writes the caption.
    full->addComponent<ButtonFullscreen>()->label = componentCaption(full);
    auto* hint = b.caption(settings, "controls hint", {0, -138, 0}, {400, 84}, 19, palette::cardText,
                           "Mouse or finger: swipe across gems\nArrows, Tab, Return: the menus \u00b7 P: pause\n"
                           "Esc: back or quit \u00b7 F11: full screen \u00b7 S: shake",
                           "Maus oder Finger: \u00fcber Steine wischen\nPfeile, Tab, Enter: die Men\u00fcs \u00b7 "
                           "P: Pause\nEsc: zur\u00fcck oder Ende \u00b7 F11: Vollbild \u00b7 S: sch\u00fctteln");
    // Lines break only where the text says so; one wider than the box shrinks the text and does
    // not add a fourth line.
    hint->wrap = false;
    // buildOverlays finds this button by name and hands it to the menu keyboard, so the name has
    // to match there.
    b.button(settings, "button close settings", {0, -226, 0}, {200, 64}, palette::primary, palette::primaryDark, "OK",
             "OK", 28)
        ->addComponent<ButtonCloseSettings>()
        ->settings_window = settings;
    b.wiring.set("settings_window", settings);
    // The menu's two openers: the normal one and the centred one shown without the game service.
    for (const char* opener : {"button settings", "button settings center"})
        for (GameObject* o : b.scene().findAll(opener)) o->addComponent<ButtonSettings>()->settings_window = settings;
}

// Asked before a new game replaces a saved one; its shield writes the question.
void buildConfirmationWindow(SceneBuilder& b) {
    // Tall enough to cover the menu's buttons behind it to their last row, low
    // enough to leave the title and its tagline whole.
    auto* confirm = b.window(NoClickThrough::kConfirmationWindow, {460, 460}, "New Game?", "Neues Spiel?");
    confirm->getComponent<TweenPosition>()->to = Vec3(0, -25, 0);  // under the title and its tagline
    // A plain label, not a caption: no language component may overwrite the question that
    // NoClickThrough puts in it.
    auto* q = b.label(confirm, "confirmation question", {0, 30, 0}, {380, 170}, 28, palette::cardText);
    q->overflow = Overflow::Shrink;
    confirm->addComponent<NoClickThrough>()->label = q;
    b.button(confirm, "button confirm new game ok", {-100, -150, 0}, {170, 64}, palette::primary,
             palette::primaryDark, "Yes!", "Ja!", 28)
        ->addComponent<ButtonConfirmNewGameOk>();
    auto* no = b.button(confirm, "button confirm new game no", {100, -150, 0}, {170, 64}, palette::secondary,
                        palette::secondaryDark, "No!", "Nein!", 28);
    // Unlike the Yes button's component, this one is given the window and its own caption. The
    // button is also looked up by name in buildOverlays, for the keyboard.
    auto* noButton = no->addComponent<ButtonConfirmNewGameNo>();
    noButton->confirm_newgame_window = confirm;
    noButton->label = componentCaption(no);
    b.wiring.set("confirm_newgame_window", confirm);
}

// Stage messages under the stage's number: a scrolling panel for the long
// welcome, a static label for the rest.
void buildMessageWindow(SceneBuilder& b) {
    // The empty title keeps window() from making a fixed caption; MessageTitle writes the label
    // below instead, at the height window() would have used (660 / 2 - 56 = 274).
    auto* messages = b.window("message window", {460, 660}, "", "");
    // Raised from kWindowDepth, so a message is drawn over the other windows; the time bonus sits
    // 5 above this depth.
    messages->getComponent<Widget>()->depth = kMessageDepth;
    messages->addComponent<NoClickThrough>();
    auto* title = b.label(messages, "message window title", {0, 274, 0}, {400, 64}, 40, palette::cardText);
    title->bold = true;
    messages->addComponent<MessageTitle>()->label = title;
    // buildOverlays finds the panel by this name for the keyboard.
    auto* scrollObject = b.object("messagebox scrollable panel", messages, {0, 0, 0});
    auto* scroll = scrollObject->addComponent<ScrollPanel>();
    scroll->setDimensions(420, 440);
    auto* scrollLabel =
        b.label(scrollObject, "messagebox scrollable label", {0, 0, 0}, {400, 440}, 28, palette::cardText);
    // Replaces the shrinking that label() sets: the label grows with its text, which is what gives
    // the panel something to scroll.
    scrollLabel->overflow = Overflow::ResizeHeight;
    scrollLabel->align = HAlign::Left;
    scrollLabel->valign = VAlign::Top;
    // Pivoted at its top and placed on the panel's upper edge (220), so it grows downwards only. A
    // text 700 high reaches down to -480, 260 past the lower edge at -220.
    scrollLabel->pivot = {0.5f, 1.0f};
    scrollLabel->owner()->setLocalPosition({0, 220, 0});
    // More to read: the text fades into the card at the edge it runs past, under a
    // small arrow that points the way.
    auto* hint = messages->addComponent<ScrollHint>();
    hint->panel = scroll;
    for (bool below : {true, false}) {
        // `inward` points from the edge to the middle of the panel. Below, the strip is centred at
        // -220 + 24 = -196 and covers -220 to -172; above, the same sums mirror it to 172 up to
        // 220.
        const float edge = below ? -220.0f : 220.0f, inward = below ? 1.0f : -1.0f;
        // Vertex colours: a widget's own alpha of 0 would hide it whole.
        auto* fade = b.object(below ? "more below" : "more above", messages, {0, edge + inward * 24.0f, 0})
                         ->addComponent<Shape>();
        fade->setDimensions(420, 48);
        fade->depth = 2;
        // Both ends share the card's colour and differ in alpha alone, so the text fades into the
        // card without a tint between.
        const Color solid(Vec3(palette::card), 1.0f), clear(Vec3(palette::card), 0.0f);
        const Color edgeColour = solid, innerColour = clear;
        const float outer = -inward * 24.0f, inner = inward * 24.0f;
        const auto vert = [](float x, float y, Color c) { return Vertex{{x, y}, c, {0, 0}}; };
        // Two triangles make the 420 by 48 strip, opaque along the panel's edge and clear on the
        // inner side.
        fade->vertices = {vert(-210, outer, edgeColour), vert(210, outer, edgeColour), vert(210, inner, innerColour),
                          vert(-210, outer, edgeColour), vert(210, inner, innerColour), vert(-210, inner, innerColour)};
        auto* arrow = b.object("arrow", fade->owner(), {0, -inward * 6.0f, 0})->addComponent<Shape>();
        arrow->setDimensions(28, 16);
        arrow->depth = 3;
        const Color c = Color(Vec3(palette::cardText), 0.8f);
        // Points out of the panel: below, the tip is at -8 and the base at 8; above, the signs
        // swap and the arrow points up.
        const float tip = -inward * 8.0f;
        addTriangle(arrow->vertices, {-14, -tip}, {14, -tip}, {0, tip}, c);
        // The arrow is a child of the strip, so the one switch that ScrollHint is handed shows or
        // hides both.
        fade->owner()->setActive(false);
        (below ? hint->more_below : hint->more_above) = fade->owner();
    }
    // Lies over the same area as the scrolling panel. The controller gets both through the wiring.
    auto* staticLabel = b.label(messages, "messagebox static label", {0, 0, 0}, {420, 440}, 32, palette::cardText);
    staticLabel->overflow = Overflow::Shrink;
    // Its top edge at -230 leaves 10 units under the text area, which ends at -220.
    b.button(messages, "button messagebox ok", {0, -265, 0}, {220, 70}, palette::primary, palette::primaryDark, "OK",
             "OK", 32)
        ->addComponent<ButtonMessageboxOK>()
        ->messagebox_window = messages;
    // Each name must be a field of the controller and each value must fit its type, or
    // SceneWiring::assignTo throws. The labels and the panel are stored as Component pointers and
    // cast back there.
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
    // The four rows are 70 high and 85 apart (95, 10, -75, -160), which leaves gaps of 15.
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
                               palette::secondaryDark, "Scores", "Bestenliste", 30);
    // Fills the place of the two rows above it in code: they reach from -40 to -195, and this one,
    // 155 high around -117, from -39.5 to -194.5. Moving either row means moving this too.
    auto* largeBack = b.button(pause, "button back to main menu large", {0, -117, 0}, {300, 155}, palette::secondary,
                               palette::secondaryDark, "Main Menu", "Hauptmenu", 34);
    largeBack->addComponent<ButtonBackToMainMenu>()->label = componentCaption(largeBack);
    // Starts hidden, as it overlaps the two small buttons; ButtonHighscore holds both back buttons
    // for the exchange.
    largeBack->setActive(false);
    auto* highscoreButton = highscore->addComponent<ButtonHighscore>();
    highscoreButton->button_back_to_main_menu = back;
    highscoreButton->button_back_to_main_menu_large = largeBack;
    // Gathers the captions of the four regular rows. The large back button is left out, with its
    // own font size of 34. Each row needs the " label" child that SceneBuilder::button makes;
    // componentCaption removes only the language component, so the labels are still there.
    auto* row = pause->addComponent<SameTextSize>();
    for (GameObject* o : {resume, b.scene().find("button restart stage"), back, highscore})
        row->labels.emplace_back(o->findChild(o->name() + " label")->getComponent<Label>());
}

}  // namespace

// Has to run after the menu is built, because the settings openers are found by name and one that
// does not exist yet is passed over without an error. It has to run before buildOverlays, which
// looks up buttons and the scroll panel made here.
void buildWindows(SceneBuilder& b) {
    buildSettingsWindow(b);
    buildConfirmationWindow(b);
    buildMessageWindow(b);
    buildPauseWindow(b);
}

}  // namespace plk
