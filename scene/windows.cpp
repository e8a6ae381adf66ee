#include "scene/scene_pieces.h"

namespace plk {

using namespace ui;

namespace {

// The two volume sliders.
void buildSettingsWindow(SceneBuilder& b) {
    auto* settings = b.window("settings window", {440, 440}, "Settings", "Einstellungen");
    b.caption(settings, "music slider label", {0, 90, 0}, {300, 40}, 28, palette::cardText, "Music", "Musik");
    b.slider(settings, "music volume slider", {0, 40, 0});
    b.caption(settings, "sound slider label", {0, -30, 0}, {300, 40}, 28, palette::cardText, "Sound", "Ton");
    b.slider(settings, "sound volume slider", {0, -80, 0});
    b.button(settings, "button close settings", {0, -160, 0}, {200, 64}, palette::primary, palette::primaryDark, "OK",
             "OK", 28);
    b.wiring.set("settings_window", settings);
}

// Asked before a new game replaces a saved one.
void buildConfirmationWindow(SceneBuilder& b) {
    auto* confirm = b.window("New Game Confirmation Window", {460, 380}, "New Game?", "Neues Spiel?");
    auto* q = b.label(confirm, "confirmation question", {0, 20, 0}, {380, 150}, 28, palette::cardText,
                      "Do you really want to discard your current game and start a new one?");
    q->overflow = Overflow::Shrink;
    b.button(confirm, "button confirm new game ok", {-100, -130, 0}, {170, 64}, palette::primary,
             palette::primaryDark, "Yes!", "Ja!", 28);
    b.button(confirm, "button confirm new game no", {100, -130, 0}, {170, 64}, palette::secondary,
             palette::secondaryDark, "No!", "Nein!", 28);
    b.wiring.set("confirm_newgame_window", confirm);
}

// Stage messages: a scrolling panel for the long welcome, a static label for the rest.
void buildMessageWindow(SceneBuilder& b) {
    auto* messages = b.window("message window", {480, 600}, "", "");
    messages->getComponent<Widget>()->depth = kMessageDepth;
    auto* scrollObject = b.object("messagebox scrollable panel", messages, {0, 40, 0});
    auto* scroll = scrollObject->addComponent<ScrollPanel>();
    scroll->setDimensions(420, 440);
    auto* scrollLabel =
        b.label(scrollObject, "messagebox scrollable label", {0, 0, 0}, {400, 440}, 28, palette::cardText);
    scrollLabel->overflow = Overflow::ResizeHeight;
    scrollLabel->align = HAlign::Left;
    scrollLabel->valign = VAlign::Top;
    scrollLabel->pivot = {0.5f, 1.0f};
    scrollLabel->owner()->setLocalPosition({0, 220, 0});
    auto* staticLabel = b.label(messages, "messagebox static label", {0, 40, 0}, {420, 440}, 32, palette::cardText);
    staticLabel->overflow = Overflow::Shrink;
    b.button(messages, "button messagebox ok", {0, -235, 0}, {220, 70}, palette::primary, palette::primaryDark, "OK",
             "OK", 32);
    b.wiring.set("messagebox_window", messages);
    b.wiring.set("messagebox_scrollable_label", scrollLabel);
    b.wiring.set("messagebox_static_label", staticLabel);
    b.wiring.set("messagebox_scrollable_panel", scroll);
}

void buildPauseWindow(SceneBuilder& b) {
    auto* pause = b.window("Pause Window", {420, 460}, "Paused", "Pause");
    b.button(pause, "button continue", {0, 70, 0}, {300, 70}, palette::primary, palette::primaryDark, "Continue",
             "Weiterspielen", 30);
    b.button(pause, "button back to main menu", {0, -20, 0}, {300, 70}, palette::secondary, palette::secondaryDark,
             "Main Menu", "Hauptmenu", 30);
    b.button(pause, "button highscore", {0, -110, 0}, {300, 70}, palette::secondary, palette::secondaryDark,
             "Leaderboard", "Bestenliste", 30);
    auto* largeBack = b.button(pause, "button back to main menu large", {0, -65, 0}, {300, 110}, palette::secondary,
                               palette::secondaryDark, "Main Menu", "Hauptmenu", 34);
    largeBack->setActive(false);
}

}  // namespace

void buildWindows(SceneBuilder& b) {
    buildSettingsWindow(b);
    buildConfirmationWindow(b);
    buildMessageWindow(b);
    buildPauseWindow(b);
}

}  // namespace plk
