// The keyboard over the game's real scene: the focus over the window on top, the
// keys that press and close, the pause key and the lost focus, the welcome text's
// scrolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/prefs.h"
#include "platform/services/services_slot.h"
#include "platform/toolkit/scroll_panel.h"
#include "platform/toolkit/slider.h"
#include "platform/toolkit/toolkit.h"
#include "tests/controls_fixture.h"
#include "ui/menu_keyboard.h"

namespace plk {
namespace {

using test::Controls;
using test::ControlsOptions;

struct Keys {
    Controls c;
    MenuKeyboard* keys = nullptr;
    explicit Keys(ControlsOptions o = {}) : c(std::move(o)) {
        keys = c.component<MenuKeyboard>("menu keyboard");
        c.run.frames(60);  // the menu has slid in and its footer faded in
    }
    void tap(Key k) { c.run.keyTap(k); }
    std::string focused() { return keys->focused() ? keys->focused()->gameObject().name() : ""; }
    std::vector<std::string> order() {
        std::vector<std::string> out;
        for (auto* w : keys->controlsOnTop()) out.push_back(w->gameObject().name());
        return out;
    }
    bool ringShows() { return c.obj("focus ring")->activeInHierarchy(); }
};

TEST(MenuKeyboard, TheFocusShowsAtTheFirstKeyThenMovesInReadingOrder) {
    Keys k;
    EXPECT_FALSE(k.ringShows()) << "nothing shows before a key is used";
    const std::vector<std::string> order = k.order();
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(order.front(), "button new game");
    k.tap(Key::Down);
    EXPECT_TRUE(k.ringShows());
    EXPECT_EQ(k.focused(), "button new game") << "the first key only shows the focus";
    // Tab walks every control in order and comes round; Shift+Tab walks back.
    for (std::size_t i = 1; i <= order.size(); ++i) {
        k.tap(Key::Tab);
        EXPECT_EQ(k.focused(), order[i % order.size()]);
    }
    k.c.run.keyDown(Key::Shift);
    k.tap(Key::Tab);
    k.c.run.keyUp(Key::Shift);
    EXPECT_EQ(k.focused(), order.back());
    // The arrows go the way they point.
    k.tap(Key::Tab);
    EXPECT_EQ(k.focused(), "button new game");
    k.tap(Key::Down);
    EXPECT_NE(k.focused(), "button new game");
    EXPECT_LT(k.keys->focused()->uiRect().y, k.c.component<ui::Widget>("button new game")->uiRect().y);
    k.tap(Key::Up);
    EXPECT_EQ(k.focused(), "button new game");
    // The ring lies around the focused control.
    const ui::Rect ring = k.c.component<ui::Widget>("focus ring")->uiRect();
    const ui::Rect control = k.keys->focused()->uiRect();
    EXPECT_LT(ring.x, control.x);
    EXPECT_GT(ring.x + ring.w, control.x + control.w);
    // A press of the pointer hides it.
    k.c.run.tap({1.0f, 1.0f});
    EXPECT_FALSE(k.ringShows());
}

TEST(MenuKeyboard, ReturnAndSpacePressTheFocusedControlFromTheMenuIntoPlay) {
    Keys k;
    const int clicks = k.c.soundsOf("button new game");
    k.tap(Key::Confirm);
    EXPECT_EQ(k.c.soundsOf("button new game"), clicks + 1) << "pressed as a click would, sound and all";
    k.c.run.frames(40);
    ASSERT_TRUE(k.c.globals->messagebox_active);
    EXPECT_EQ(k.focused(), "button messagebox ok") << "the new window's first control";
    k.tap(Key::Press);
    k.c.run.frames(40);
    EXPECT_FALSE(k.c.globals->messagebox_active);
    EXPECT_FALSE(k.c.globals->pause);
    // In play with no window on top the arrows are the field's: no focus, no ring.
    k.tap(Key::Down);
    EXPECT_EQ(k.keys->windowOnTop(), nullptr);
    EXPECT_FALSE(k.ringShows());
}

TEST(MenuKeyboard, EscapeClosesTheWindowOnTopWithAClickAndQuitsOnlyFromTheBareMenu) {
    struct Case {
        const char* opener;
        const char* window;
        const char* closer;  // whose click sounds
    };
    const Case cases[] = {
        {"button settings", "settings window", "button close settings"},
        {"button new game", "New Game Confirmation Window", "button confirm new game no"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.window);
        Keys k;
        k.c.globals->saveScore(4200);  // a saved game: New Game asks first
        k.c.globals->saveCurrentStage(7);
        k.c.click(cs.opener);
        k.c.run.frames(40);
        ASSERT_TRUE(k.c.slidIn(cs.window));
        const int clicks = k.c.soundsOf(cs.closer);
        k.tap(Key::Back);
        EXPECT_FALSE(k.c.engine.app().quitRequested());
        EXPECT_TRUE(k.c.slidOut(cs.window));
        EXPECT_EQ(k.c.soundsOf(cs.closer), clicks + 1);
        k.c.run.frames(40);
        k.tap(Key::Back);
        EXPECT_TRUE(k.c.engine.app().quitRequested()) << "the bare menu quits";
    }
}

// The service's screens close with a click, by their control and by the back key,
// and the back key goes no further; the keys reach their close control too.
TEST(MenuKeyboard, TheAwardsAndScoresCloseWithAClickByControlKeyOrFocus) {
    Keys k;
    k.c.click("button achievements");
    k.c.run.frames(2);
    ASSERT_NE(k.c.engine.find("Achievements Window"), nullptr);
    EXPECT_EQ(k.c.soundsOf("Service Window Click"), 0);
    k.c.click("Close");
    k.c.run.frames(2);
    EXPECT_EQ(k.c.engine.find("Achievements Window"), nullptr);
    EXPECT_EQ(k.c.soundsOf("Service Window Click"), 1);

    k.c.click("button leaderboards");
    k.c.run.frames(2);
    ASSERT_NE(k.c.engine.find("Leaderboard Window"), nullptr);
    k.tap(Key::Back);
    EXPECT_EQ(k.c.engine.find("Leaderboard Window"), nullptr);
    EXPECT_EQ(k.c.soundsOf("Service Window Click"), 2);
    EXPECT_FALSE(k.c.engine.app().quitRequested());

    k.c.click("button achievements");
    k.c.run.frames(2);
    EXPECT_EQ(k.order(), std::vector<std::string>{"Close"});
    k.tap(Key::Confirm);
    k.c.run.frames(2);
    EXPECT_EQ(k.c.engine.find("Achievements Window"), nullptr);
    EXPECT_EQ(k.c.soundsOf("Service Window Click"), 3);
}

// Escape in the first moments of a stage, before any gem has landed, leaves the
// stage for the menu as it does later: it does not quit the game the player is in.
TEST(MenuKeyboard, EscapeBeforeTheFirstGemLandsLeavesTheStageForTheMenu) {
    Keys k;
    k.tap(Key::Confirm);  // New Game
    k.c.run.frames(40);
    k.tap(Key::Confirm);  // the welcome's OK
    ASSERT_FALSE(k.c.globals->pause);
    ASSERT_FALSE(k.c.globals->first_gem_has_hit_ground);
    const int clicks = k.c.soundsOf("back key click");
    k.tap(Key::Back);
    EXPECT_FALSE(k.c.engine.app().quitRequested());
    EXPECT_TRUE(k.c.globals->main_menu);
    EXPECT_EQ(k.c.soundsOf("back key click"), clicks + 1);
    k.c.run.frames(40);
    k.tap(Key::Back);
    EXPECT_TRUE(k.c.engine.app().quitRequested()) << "from the bare menu it quits";
}

TEST(MenuKeyboard, TheArrowsSetAFocusedVolumeSlider) {
    Keys k;
    k.c.click("button settings");
    k.c.run.frames(40);
    k.tap(Key::Tab);
    ASSERT_EQ(k.focused(), "music volume slider");
    auto* slider = k.c.component<ui::Slider>("music volume slider");
    const float before = slider->value();
    k.tap(Key::Left);
    k.tap(Key::Left);
    EXPECT_NEAR(slider->value(), before - 0.2f, 1e-4f);
    EXPECT_NEAR(k.c.globals->music_volume, slider->value(), 1e-4f) << "the setting follows";
    k.tap(Key::Right);
    EXPECT_NEAR(slider->value(), before - 0.1f, 1e-4f);
    k.tap(Key::Down);
    EXPECT_EQ(k.focused(), "sound volume slider");
}

TEST(MenuKeyboard, ThePauseKeyAndALostFocusPauseAsThePauseControlDoes) {
    Keys k;
    // In the menu neither does anything.
    k.tap(Key::Pause);
    k.c.engine.input().feedFocusLost();
    k.c.run.frames(2);
    EXPECT_TRUE(k.c.slidOut("Pause Window"));

    k.c.play();
    k.c.globals->first_gem_has_hit_ground = true;
    k.c.put("red", {0.0f, -3.0f})->has_hit_ground = true;
    const int clicks = k.c.soundsOf("button pause");
    k.tap(Key::Pause);
    EXPECT_TRUE(k.c.globals->pause);
    EXPECT_TRUE(k.c.slidIn("Pause Window"));
    EXPECT_EQ(k.c.soundsOf("button pause"), clicks + 1);
    k.c.run.frames(40);
    k.tap(Key::Pause);
    EXPECT_FALSE(k.c.globals->pause) << "and resumes";
    k.c.run.frames(40);
    EXPECT_TRUE(k.c.slidOut("Pause Window"));

    k.c.engine.input().feedFocusLost();
    k.c.run.frames(1);
    EXPECT_TRUE(k.c.globals->pause);
    EXPECT_TRUE(k.c.slidIn("Pause Window"));
    // Another lost focus while paused leaves it paused; the player resumes.
    k.c.run.frames(40);
    k.c.engine.input().feedFocusLost();
    k.c.run.frames(1);
    EXPECT_TRUE(k.c.globals->pause);
    k.tap(Key::Confirm);
    EXPECT_FALSE(k.c.globals->pause) << "Return presses Continue, the pause window's first control";
}

TEST(MenuKeyboard, TheWelcomeTextScrollsWithTheWheelAndTheArrowsAndShowsThereIsMore) {
    Keys k;
    k.c.click("button new game");
    k.c.run.frames(40);
    auto* panel = k.c.component<ui::ScrollPanel>("messagebox scrollable panel");
    ASSERT_TRUE(panel->isVisible());
    ASSERT_GT(panel->hiddenBelow(), 50.0f) << "the welcome is longer than its panel";
    EXPECT_TRUE(k.c.obj("more below")->activeInHierarchy());
    EXPECT_NE(ui::findItem(ui::buildDrawList(k.c.engine), k.c.component<ui::Widget>("more below")), nullptr)
        << "and it is drawn";
    EXPECT_FALSE(k.c.obj("more above")->activeInHierarchy());

    k.c.engine.input().feedWheel(-2.0f);  // towards the player: read on
    k.c.run.frames(1);
    const float afterWheel = panel->scrollOffset().y;
    EXPECT_GT(afterWheel, 50.0f);
    k.tap(Key::Down);
    EXPECT_GT(panel->scrollOffset().y, afterWheel);
    EXPECT_EQ(k.focused(), "button messagebox ok") << "the arrows scroll instead of moving the focus";
    k.c.run.frames(1);
    EXPECT_TRUE(k.c.obj("more above")->activeInHierarchy());
    k.tap(Key::Up);
    EXPECT_NEAR(panel->scrollOffset().y, afterWheel, 0.01f);

    // To the end: no more below.
    for (int i = 0; i < 60 && panel->hiddenBelow() > 0.5f; ++i) k.tap(Key::Down);
    k.c.run.frames(1);
    EXPECT_FALSE(k.c.obj("more below")->activeInHierarchy());
}

}  // namespace
}  // namespace plk
