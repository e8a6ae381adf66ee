// The in-game HUD on the real scene: its score, stage and clock texts in both
// languages, refreshed by the physics ticks while it shows, and its press and
// click, which keep a touch on the HUD from reaching the gems below.
#include <gtest/gtest.h>

#include <string>

#include "platform/prefs.h"
#include "platform/toolkit/number_format.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/toolkit.h"
#include "tests/controls_fixture.h"
#include "ui/ingame_gui_panel.h"

namespace plk {
namespace {

using test::Controls;
using test::ControlsOptions;

// Zero is the one score shown as a single digit. Any other score is padded to two digits and then
// grouped, so 5 gives "05" while 999 needs neither padding nor a separator.
TEST(HudFigures, ScoreIsZeroAloneOrGroupedWithTwoDigitsAtLeast) {
    Engine engine;
    const struct { int score; ui::NumberLocale locale; const char* text; } cases[] = {
        {0, ui::NumberLocale::English, "0"},
        {0, ui::NumberLocale::German, "0"},
        {5, ui::NumberLocale::English, "05"},
        {999, ui::NumberLocale::English, "999"},
        {1500, ui::NumberLocale::English, "1,500"},
        {1500, ui::NumberLocale::German, "1.500"},
        {1234567, ui::NumberLocale::English, "1,234,567"},
    };
    for (const auto& c : cases) {
        // The locale is kept per engine and one engine serves all the rows, so each row has to set
        // its own before asking for the figure.
        ui::setNumberLocale(engine, c.locale);
        EXPECT_EQ(IngameGUIPanel::scoreFigure(engine, c.score), c.text) << c.score;
    }
}

// Fractions of a second are cut off, not rounded: 59.9 stays at "00:59". For 125.7 two full
// minutes take 120, and the remaining 5.7 shows as 05. There is no hours field, so the minutes run
// on past two digits, and 6000 seconds read "100:00".
TEST(HudFigures, ClockIsMinutesAndSecondsZeroPadded) {
    const struct { float seconds; const char* text; } cases[] = {
        {0.0f, "00:00"},   {0.99f, "00:00"},   {59.9f, "00:59"},    {60.0f, "01:00"},
        {125.7f, "02:05"}, {3600.0f, "60:00"}, {5999.9f, "99:59"},  {6000.0f, "100:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(IngameGUIPanel::clockFigure(c.seconds), c.text) << c.seconds;
}

// One state of the game and the two texts it must give. With quick set, the stage text is a fixed
// phrase and the stage number does not appear in it.
struct HudCase {
    const char* language;
    bool quick;
    int score;
    int stage;
    const char* scoreText;
    const char* stageText;
};

TEST(HudLabels, ShowTheSharedStateInTheGamesLanguage) {
    // The "fr" row shows that a language without texts of its own here gets the English ones.
    const HudCase cases[] = {
        {"en", false, 0, 1, "Score: 0", "Stage: 1"},
        {"en", false, 1500, 12, "Score: 1,500", "Stage: 12"},
        {"de", false, 0, 3, "Punkte: 0", "Level: 3"},
        {"en", true, 20, 101, "Score: 20", "Quick Game!"},
        {"de", true, 7, 5, "Punkte: 07", "Schnelles Spiel!"},
        {"fr", false, 42, 21, "Score: 42", "Stage: 21"},
    };
    for (const HudCase& hc : cases) {
        SCOPED_TRACE(std::string(hc.language) + " " + hc.stageText);
        ControlsOptions o;
        o.language = hc.language;
        Controls c(std::move(o));
        // Pins the grouping sign, so that "1,500" does not hang on the locale the fixture starts
        // with.
        ui::setNumberLocale(c.engine, ui::NumberLocale::English);
        c.play();
        c.globals->quick_game = hc.quick;
        c.globals->current_score = hc.score;
        c.globals->current_stage = hc.stage;
        // 0.3 s short of the next full second, so the clock still reads 02:05 should it run on
        // during the frames below.
        c.globals->level_playing_timer = 125.7f;
        c.run.frames(2);  // at least one physics tick
        EXPECT_EQ(c.component<ui::Label>("score label")->text, hc.scoreText);
        EXPECT_EQ(c.component<ui::Label>("stage label")->text, hc.stageText);
        EXPECT_EQ(c.component<ui::Label>("playing time label")->text, "02:05");
    }
}

TEST(HudLabels, StandStillWhileTheHudIsHidden) {
    Controls c;
    c.play();
    c.globals->current_score = 30;
    c.run.frames(2);
    // Proves the label was being refreshed before the HUD is hidden; without this, an unchanged
    // text further down would mean nothing.
    ASSERT_EQ(c.component<ui::Label>("score label")->text, "Score: 30");
    c.main->ingame_gui_panel->setActive(false);
    c.globals->current_score = 90;
    c.run.frames(5);
    EXPECT_EQ(c.component<ui::Label>("score label")->text, "Score: 30");
    c.main->ingame_gui_panel->setActive(true);
    c.run.frames(2);
    EXPECT_EQ(c.component<ui::Label>("score label")->text, "Score: 90");
}

TEST(HudClick, PlaysItsSoftClickAtMostEveryFiftiethOfASecond) {
    ControlsOptions o;
    // Steps of 5 ms let the clicks below fall on either side of the 0.02 s wait.
    o.frame = 0.005;
    Controls c(std::move(o));
    c.play();
    c.globals->sound_volume = 0.7f;
    auto* hud = c.component<IngameGUIPanel>("hud bar");
    ASSERT_NE(hud, nullptr);
    hud->onClick();
    ASSERT_EQ(c.soundsOf("hud bar"), 1);
    EXPECT_EQ(c.lastSoundOf("hud bar")->clip, "Sound/Effects/button_click_soft");
    EXPECT_FLOAT_EQ(c.lastSoundOf("hud bar")->volume, 0.7f);
    EXPECT_FLOAT_EQ(c.globals->wait_for_next_click_timer, c.now() + 0.02f);
    c.run.frames(2);
    hud->onClick();
    EXPECT_EQ(c.soundsOf("hud bar"), 1) << "0.01 s later";
    c.run.frames(3);
    // The click refused at 0.01 s must not have restarted the wait: that would have held until
    // 0.03 s and silenced this one too.
    hud->onClick();
    EXPECT_EQ(c.soundsOf("hud bar"), 2) << "0.025 s later";
}

TEST(HudPress, APressOnTheHudStartsNoChainOnAGemPressedAtOnceAfter) {
    Controls c;
    // Without gravity the gem stays where it was put, so its screen position holds for both
    // presses.
    c.engine.physics2d().setGravity({0.0f, 0.0f});
    c.play();
    Gem* gem = c.put("blue", {0.0f, 0.0f});
    c.run.frames(1);
    // Between the HUD's controls: only the bar takes it.
    const ui::Rect bar = c.component<ui::Widget>("hud bar")->screenRect();
    const Vec2 onBar{bar.x + bar.w * 0.5f, bar.y + bar.h * 0.5f};
    // Makes sure the bar's middle is not covered by one of its controls, which would take the tap
    // instead.
    ASSERT_EQ(&ui::widgetAt(c.engine, onBar)->gameObject(), c.obj("hud bar"));
    c.run.tap(onBar);
    c.run.press(c.screenOf(gem));  // the very next frame, within 0.02 s of the release
    c.run.frames(1);
    EXPECT_TRUE(c.main->current_chain.empty());
    c.run.release();
    c.run.frames(3);  // 0.02 s and more after the last press on anything
    // The same gem does start a chain once the wait is over, so the empty chain above came from
    // the tap on the HUD and not from a gem that cannot be pressed.
    c.expectPressStartsChainOf(gem);
}

}  // namespace
}  // namespace plk
