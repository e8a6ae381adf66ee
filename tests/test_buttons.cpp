// The game's buttons on the real scene: the click pattern shared by every class,
// each action's effect on the shared state and the windows, the captions, the
// stir and the shake with its orientation lock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/prefs.h"
#include "platform/resources.h"
#include "tests/controls_fixture.h"
#include "ui/buttons/button_template.h"
#include "ui/buttons/game_button.h"
#include "ui/localized_caption.h"
#include "platform/toolkit/button.h"

namespace plk {
namespace {

using test::Controls;
using test::ControlsOptions;

// Short frames, so two clicks can come 0.01 s apart.
ControlsOptions fine() {
    ControlsOptions o;
    // At this length the two frames between clicks are 0.01 s, well inside the shortest lock in
    // the table below (0.02 s), so a dropped click can be told from an accepted one.
    o.frame = 0.005;
    return o;
}

// A bare control of the test's own, with a click sound that must stay silent.
GameObject* templateControl(Controls& c) {
    // Hung under the UI root like a scene control. The clip is given on purpose: silence then
    // comes from the class and not from a missing sound.
    GameObject* o = c.engine.createObject("template control", c.engine.find("UI Root"));
    o->addComponent<ui::Button>()->setDimensions(50, 50);
    o->addComponent<AudioSource>()->clip = c.engine.resources().loadClip("Sound/Effects/button_click");
    o->addComponent<ButtonTemplate>();
    // One frame lets the new components start; the pattern test asserts started() before it
    // clicks.
    c.run.frames(1);
    return o;
}

// One row of the pattern table. The object name finds the button and also counts its sounds; lock
// is the number of seconds after an accepted click during which the same button drops further
// ones.
struct PatternCase {
    const char* object;
    float lock;
    bool sound;
    // Sets the state in which the guard lets the click through; run before every click.
    std::function<void(Controls&)> ready;
    // Then makes the guard refuse (null: the class has no guard).
    std::function<void(Controls&)> refuse;
};

// Sets all three flags and leaves none to chance, because a guard may look at any of them and an
// earlier action may have changed them.
void inPlay(Controls& c) {
    c.globals->pause = false;
    c.globals->main_menu = false;
    c.globals->messagebox_active = false;
}
void inMenu(Controls& c) { c.globals->main_menu = true; }
void paused(Controls& c) {
    // inPlay clears the pause flag, so it has to run before the flag is set.
    inPlay(c);
    c.globals->pause = true;
}

// Built once and shared by both pattern tests. The shuffle control has two rows because either of
// two flags, pause or an open message, must be enough on its own to refuse the click. The template
// control is the one silent row.
const std::vector<PatternCase>& patternCases() {
    static const std::vector<PatternCase> cases = {
        {"button achievements", 0.02f, true, inMenu, nullptr},
        {"button back to main menu", 1.0f, true, paused, nullptr},
        {"button close settings", 0.02f, true, inMenu, nullptr},
        {"button confirm new game no", 0.02f, true, inMenu, nullptr},
        {"button confirm new game ok", 0.02f, true, inMenu, nullptr},
        {"button continue", 0.02f, true, paused, nullptr},
        {"button continue game", 0.02f, true, inMenu, nullptr},
        {"button facebook", 0.02f, true, inMenu, [](Controls& c) { c.globals->main_menu = false; }},
        {"tindle logo", 0.02f, true, inMenu, nullptr},
        {"button highscore", 0.02f, true, paused, nullptr},
        {"button leaderboards", 0.02f, true, inMenu, nullptr},
        {"button messagebox ok", 1.0f, true, inPlay, nullptr},
        {"button new game", 0.02f, true, inMenu, nullptr},
        {"button pause", 0.02f, true, inPlay, [](Controls& c) { c.globals->messagebox_active = true; }},
        {"button quick game", 0.02f, true, inMenu, nullptr},
        {"button shuffle", 0.02f, true, inPlay, [](Controls& c) { c.globals->pause = true; }},
        {"button shuffle", 0.02f, true, inPlay, [](Controls& c) { c.globals->messagebox_active = true; }},
        {"button settings", 0.02f, true, inMenu, nullptr},
        {"template control", 0.02f, false, inPlay, nullptr},
        {"button twitter", 0.02f, true, inMenu, [](Controls& c) { c.globals->main_menu = false; }},
        {"button restart stage", 1.0f, true, paused, [](Controls& c) { c.globals->pause = false; }},
    };
    return cases;
}

GameButton* buttonOf(Controls& c, const std::string& name) {
    // The template control is not part of the scene, so it is made on request. Call this once per
    // Controls, or a second object of the same name appears.
    if (name == "template control") templateControl(c);
    auto* b = c.component<GameButton>(name);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Throttle, sound at the effect volume, lock and click-wait time, for every class.
TEST(ButtonClickPattern, EachClassClicksOnceLocksAndSetsTheClickWaitTime) {
    for (const PatternCase& pc : patternCases()) {
        SCOPED_TRACE(pc.object);
        // A new scene for each row, so no lock, click-wait time or sound count carries over from
        // the row before.
        Controls c(fine());
        c.globals->sound_volume = 0.4f;
        GameButton* b = buttonOf(c, pc.object);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->started());
        // The state is set again before each click because the action itself may change it: an
        // accepted Continue, for one, clears the pause its row starts from. The hook is called
        // directly, so it does not matter whether the control is on screen.
        auto click = [&] {
            pc.ready(c);
            b->onClick();
        };

        const float t0 = c.now();
        click();
        EXPECT_EQ(c.soundsOf(pc.object), pc.sound ? 1 : 0);
        if (pc.sound) { EXPECT_FLOAT_EQ(c.lastSoundOf(pc.object)->volume, 0.4f); }
        EXPECT_FLOAT_EQ(b->nextClickAllowed(), t0 + pc.lock);
        // The click-wait time is 0.02 s for each class, also for those whose own lock lasts 1 s;
        // the two are separate times.
        EXPECT_FLOAT_EQ(c.globals->wait_for_next_click_timer, t0 + 0.02f);

        // 0.01 s later the click is dropped: no sound, the lock stands.
        c.run.frames(2);
        click();
        EXPECT_EQ(c.soundsOf(pc.object), pc.sound ? 1 : 0);
        EXPECT_FLOAT_EQ(b->nextClickAllowed(), t0 + pc.lock);

        // Once the lock has passed, the next click counts again.
        c.run.runUntil([&] { return c.now() > t0 + pc.lock; }, 400);
        // Read again after the wait: the new lock must count from this click. With a lock of 0.02
        // s, a click at t1 = 0.53 would give 0.55, whatever the first click had set.
        const float t1 = c.now();
        click();
        EXPECT_EQ(c.soundsOf(pc.object), pc.sound ? 2 : 0);
        EXPECT_FLOAT_EQ(b->nextClickAllowed(), t1 + pc.lock);
    }
}

TEST(ButtonClickPattern, AGuardDropsTheClickWholeWithoutSoundOrLock) {
    for (const PatternCase& pc : patternCases()) {
        // An empty std::function tests false, so rows without a guard are left out here.
        if (!pc.refuse) continue;
        SCOPED_TRACE(pc.object);
        Controls c(fine());
        GameButton* b = buttonOf(c, pc.object);
        pc.ready(c);
        // After ready, so that just the one flag is wrong and the refusal can be put down to it.
        // For the shuffle control the game is in play and then either paused or under a message,
        // never both.
        pc.refuse(c);
        const float waitBefore = c.globals->wait_for_next_click_timer;
        b->onClick();
        EXPECT_EQ(c.soundsOf(pc.object), 0);
        // Still the value from before any click; a lock set by a refused click would show up as
        // the current time plus the lock.
        EXPECT_EQ(b->nextClickAllowed(), 0.0f);
        EXPECT_EQ(c.globals->wait_for_next_click_timer, waitBefore);
    }
}

TEST(ButtonClickPattern, TheLockIsPerButtonButEveryPressHoldsTheGemsBack) {
    Controls c(fine());
    inPlay(c);
    auto* pause = c.component<GameButton>("button pause");
    auto* shuffle = c.component<GameButton>("button shuffle");
    // Shuffle has to go first: an accepted pause click sets the pause flag, and shuffle's guard
    // would then refuse.
    shuffle->onClick();
    pause->onClick();  // at the same time: a lock of its own
    EXPECT_EQ(c.soundsOf("button shuffle"), 1);
    EXPECT_EQ(c.soundsOf("button pause"), 1);

    // Pressed or released, the press hook sets the click-wait time, click or not.
    c.run.frames(3);
    for (bool down : {true, false}) {
        c.component<GameButton>("button settings")->onPress(down);
        EXPECT_FLOAT_EQ(c.globals->wait_for_next_click_timer, c.now() + 0.02f) << down;
    }
}

// ---- Actions ----

// The pause control slides the pause window in; its Continue slides it out.
void pauseAndContinue(Controls& c) {
    // Needs a game in play with no message open, or the pause control's guard drops the click and
    // the checks below fail.
    c.click("button pause");
    EXPECT_TRUE(c.globals->pause);
    EXPECT_TRUE(c.slidIn("Pause Window"));
    // The clicks go through the pointer, so the window needs time to arrive before its Continue
    // control can be hit.
    c.run.frames(40);
    c.click("button continue");
    EXPECT_FALSE(c.globals->pause);
    EXPECT_TRUE(c.slidOut("Pause Window"));
}

TEST(ButtonActions, PauseAndContinueSlideThePauseWindowAndAStageMessageBlocksPause) {
    Controls c;
    c.play();
    pauseAndContinue(c);

    // The pause control itself toggles: the second accepted click slides it out.
    c.run.frames(40);
    c.click("button pause");
    // Three default frames are 0.05 s, enough for the pause control's 0.02 s lock to run out;
    // without them the second click would be dropped and the game would stay paused.
    c.run.frames(3);
    c.click("button pause");
    EXPECT_FALSE(c.globals->pause);
    EXPECT_TRUE(c.slidOut("Pause Window"));

    // Over a stage message it does nothing at all.
    c.run.frames(40);
    c.globals->messagebox_active = true;
    // The flag is set by hand while the window stays out. An accepted click would toggle the flag
    // back to false, so a flag that is still true shows that the action did not run.
    c.globals->pause = true;
    const int sounds = c.soundsOf("button pause");
    c.click("button pause");
    EXPECT_TRUE(c.globals->pause);
    EXPECT_TRUE(c.slidOut("Pause Window"));
    EXPECT_EQ(c.soundsOf("button pause"), sounds);
}

TEST(ButtonActions, ContinueWhileNotPausedOnlyClicks) {
    Controls c(fine());
    inPlay(c);
    // This class has no guard: outside a pause the click still sounds and locks, while the pause
    // flag and the window stay as they were.
    auto* resume = c.component<GameButton>("button continue");
    resume->onClick();
    EXPECT_FALSE(c.globals->pause);
    EXPECT_EQ(c.soundsOf("button continue"), 1);
    EXPECT_TRUE(c.slidOut("Pause Window"));
    EXPECT_GT(resume->nextClickAllowed(), c.now());
}

TEST(ButtonActions, BackToTheMenuFromThePauseWindow) {
    Controls c;
    c.play();
    // Set by hand so that its reset on the way to the menu can be seen without waiting for a gem
    // to land.
    c.globals->first_gem_has_hit_ground = true;
    c.click("button pause");
    c.run.frames(40);
    c.click("button back to main menu");
    EXPECT_TRUE(c.globals->main_menu);
    EXPECT_FALSE(c.globals->first_gem_has_hit_ground);
    EXPECT_FALSE(c.main->ingame_gui_panel->activeSelf());
    auto* slide = c.component<ui::TweenPosition>("Pause Window");
    // Read in the same frame as the click's result: a window that was sliding back would still
    // have a factor above 0 here.
    EXPECT_EQ(slide->factor(), 0.0f) << "put back at its start at once, not slid";
    EXPECT_EQ(c.obj("Pause Window")->localPosition(), slide->from);
}

// The back key while paused leaves no pause window over the menu: the menu's first
// tap opens a new game's first message, and the pause window's controls, were they
// reached, could not restart or resume a game that is gone.
TEST(ButtonActions, TheBackKeyWhilePausedPutsThePauseWindowAwayAsTheMenuControlDoes) {
    Controls c;
    c.play();
    c.globals->first_gem_has_hit_ground = true;
    c.put("red", {0.0f, -3.0f})->has_hit_ground = true;  // a pile, so the stage does not end
    c.click("button pause");
    ASSERT_TRUE(c.globals->pause);
    c.run.frames(40);
    ASSERT_TRUE(c.slidIn("Pause Window"));
    const int clicks = c.soundsOf("back key click");
    c.run.keyTap(Key::Back);
    ASSERT_TRUE(c.globals->main_menu);
    EXPECT_EQ(c.soundsOf("back key click"), clicks + 1) << "the back key clicks when it acts";
    auto* slide = c.component<ui::TweenPosition>("Pause Window");
    EXPECT_EQ(slide->factor(), 0.0f);
    EXPECT_EQ(c.obj("Pause Window")->localPosition(), slide->from);

    // The pause window's controls do nothing in the menu, however they are reached.
    c.run.frames(40);
    c.component<GameButton>("button continue")->onClick();
    c.component<GameButton>("button restart stage")->onClick();
    EXPECT_TRUE(c.globals->pause);
    EXPECT_TRUE(c.globals->main_menu);
    EXPECT_FALSE(c.main->spawn);

    // Where New Game is, New Game answers (the fixture's play had put the menu aside).
    c.main->main_menu_window->setActive(true);
    c.run.frames(40);
    c.click("button new game");
    c.run.frames(40);
    EXPECT_TRUE(c.globals->messagebox_active);
    EXPECT_TRUE(c.slidIn("message window"));
    EXPECT_EQ(c.globals->current_stage, 1);
    EXPECT_FALSE(c.main->gem_pool.empty()) << "the first stage's colours are in play";
    EXPECT_FALSE(c.engine.app().quitRequested());
}

// A window sliding away takes its controls with it: a click that reaches one of them
// on the way out does nothing.
TEST(ButtonActions, AControlOnAWindowSlidingAwayDoesNotAct) {
    Controls c;
    c.play();
    c.globals->first_gem_has_hit_ground = true;
    c.put("red", {0.0f, -3.0f})->has_hit_ground = true;
    c.click("button pause");
    c.run.frames(40);
    c.click("button continue");
    ASSERT_FALSE(c.globals->pause);
    ASSERT_TRUE(c.component<ui::TweenPosition>("Pause Window")->enabled()) << "still on its way out";
    const int sounds = c.soundsOf("button restart stage");
    c.component<GameButton>("button restart stage")->onClick();
    c.component<GameButton>("button back to main menu")->onClick();
    EXPECT_EQ(c.soundsOf("button restart stage"), sounds);
    EXPECT_FALSE(c.globals->main_menu);
    EXPECT_FALSE(c.globals->pause);
}

// Behind the white fade the stage starts again from the score it began with; the
// clock runs on.
TEST(ButtonActions, RestartStagePlaysTheStageAgainFromItsStartScore) {
    Controls c;
    // The score and stage are set before NewGame so that the stage begins with them; the assertion
    // on initial_score below confirms that 900 was taken as the score to return to.
    c.globals->current_score = 900;
    c.globals->current_stage = 4;
    c.main->NewGame(false, true, false);
    c.run.frames(40);
    c.click("button messagebox ok");
    ASSERT_TRUE(c.run.runUntil([&] { return c.globals->first_gem_has_hit_ground; }, 600));
    c.run.frames(30);
    ASSERT_EQ(c.globals->initial_score, 900);
    c.globals->current_score = 1500;  // points scored in the stage
    // References to the gems now in the field, copied because live_gems itself is emptied and
    // filled again. Each one tests false once its gem has been destroyed.
    std::vector<Ref<Gem>> before(c.main->live_gems.begin(), c.main->live_gems.end());
    c.click("button pause");
    c.run.frames(40);
    // Taken before the restart, so the later comparison fails if the restart sets the clock to
    // zero.
    const float clock = c.globals->level_playing_timer;
    c.click("button restart stage");
    EXPECT_FALSE(c.globals->pause);
    EXPECT_TRUE(c.slidOut("Pause Window"));
    // The reset happens behind the white plane, so score, stage and field are looked at when the
    // fade turns and not right after the click. The score must have gone from 1500 back to 900,
    // not to 0.
    ASSERT_TRUE(c.run.runUntil([&] { return c.main->fade_white_plane_out; }, 60)) << "the fade turns at full white";
    EXPECT_EQ(c.globals->current_score, 900);
    EXPECT_EQ(c.globals->current_stage, 4);
    EXPECT_FALSE(c.globals->messagebox_active) << "no message the second time";
    for (const auto& g : before) EXPECT_FALSE(g) << "the old field is gone";
    EXPECT_GT(c.globals->level_playing_timer, clock) << "the clock is not set back";
    // The fade has to finish as well; the flag going false again marks its end.
    ASSERT_TRUE(c.run.runUntil([&] { return !c.main->fade_white_plane_out; }, 60));
    ASSERT_TRUE(c.run.runUntil([&] { return c.main->live_gems.size() >= 3; }, 300)) << "a new fill falls";
}

TEST(ButtonActions, SettingsOpenAndCloseAndPushTheConfirmationAway) {
    Controls c;
    c.run.frames(40);
    c.component<ui::TweenPosition>("New Game Confirmation Window")->playForward();
    // The confirmation covers the menu's controls; only the settings' action reaches it.
    c.component<GameButton>("button settings")->onClick();
    EXPECT_TRUE(c.slidIn("settings window"));
    EXPECT_TRUE(c.slidOut("New Game Confirmation Window"));
    c.run.frames(40);
    c.click("button close settings");
    EXPECT_TRUE(c.slidOut("settings window"));

    // The other way out of the same window: its own No control, this time clicked through the
    // pointer once the slide has finished.
    c.run.frames(40);
    c.component<ui::TweenPosition>("New Game Confirmation Window")->playForward();
    c.run.frames(40);
    c.click("button confirm new game no");
    EXPECT_TRUE(c.slidOut("New Game Confirmation Window"));
}

TEST(ButtonActions, ConfirmationOkOverwritesTheSavedGame) {
    Controls c;
    // The saved records and the live values all start away from their reset values, so each reset
    // below has something to change.
    c.globals->saveScore(4200);
    c.globals->saveCurrentStage(7);
    c.globals->current_score = 4200;
    c.globals->level_score = 300;
    c.globals->current_stage = 7;
    c.run.frames(40);
    c.component<ui::TweenPosition>("New Game Confirmation Window")->playForward();
    c.run.frames(40);
    c.click("button confirm new game ok");
    EXPECT_EQ(c.globals->loadScore(), 0);
    // The record is written anew as stage 1 and not deleted: with nothing saved, loadCurrentStage
    // gives -1.
    EXPECT_EQ(c.globals->loadCurrentStage(), 1);
    EXPECT_EQ(c.globals->current_score, 0);
    EXPECT_EQ(c.globals->level_score, 0);
    EXPECT_EQ(c.globals->current_stage, 1);
}

// New Game asks first only over a saved game that loads whole; otherwise, and
// after the confirmation's OK, the stage-1 welcome shows at once.
TEST(ButtonActions, NewGameAsksOnlyOverASavedGameAndItsOkStartsStageOne) {
    // Each row says which records exist and whether the question must come. The edited row has
    // both records, like the last one, and yet must go straight to the welcome.
    const struct { const char* saved; bool score, stage, edited; bool asks; } table[] = {
        {"nothing", false, false, false, false},
        {"a score only", true, false, false, false},
        {"a stage only", false, true, false, false},
        {"an edited stage", true, true, true, false},
        {"both", true, true, false, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.saved);
        Controls c;
        if (row.score) c.globals->saveScore(4200);
        if (row.stage) c.globals->saveCurrentStage(7);
        // Changed after both saves, so that this row differs from the last one in this value
        // alone.
        if (row.edited) c.engine.prefs().setString("gcmd5", "0123456789ABCDEF0123456789ABCDEF");
        c.run.frames(60);
        c.click("button new game");
        c.run.frames(40);
        // Checked in each row: the window must also stay away where there is nothing worth asking
        // about.
        EXPECT_EQ(c.slidIn("New Game Confirmation Window"), row.asks);
        if (row.asks) {
            EXPECT_TRUE(c.globals->main_menu) << "the menu waits under the question";
            EXPECT_FALSE(c.globals->messagebox_active);
            c.click("button confirm new game ok");
            c.run.frames(40);
            EXPECT_EQ(c.globals->loadScore(), 0);
            EXPECT_EQ(c.globals->loadCurrentStage(), 1);
            EXPECT_TRUE(c.slidOut("New Game Confirmation Window"));
        }
        // Both ways end here, with or without the question: the menu is left, the stage is 1, the
        // score is 0 and the welcome is showing.
        EXPECT_FALSE(c.globals->main_menu);
        EXPECT_TRUE(c.globals->messagebox_active);
        EXPECT_EQ(c.globals->current_stage, 1);
        EXPECT_EQ(c.globals->current_score, 0);
        EXPECT_TRUE(c.slidIn("message window"));
        EXPECT_TRUE(c.component<ui::Label>("messagebox scrollable label")->text.starts_with("Welcome!"));
    }
}

// Continue Game shows the saved stage's message without the praise, then plays on.
TEST(ButtonActions, ContinueGameOpensTheSavedStageWithItsScore) {
    Controls c;
    c.globals->saveScore(4200);
    c.globals->saveCurrentStage(3);
    c.main->StartMainMenu();  // the menu looks at the records when it opens
    c.run.frames(60);
    // A disabled control would swallow the click and make the later checks fail for the wrong
    // reason, so the test stops here instead.
    ASSERT_TRUE(c.component<ui::Button>("button continue game")->isEnabled);
    c.click("button continue game");
    c.run.frames(40);
    EXPECT_EQ(c.globals->current_stage, 3);
    EXPECT_EQ(c.globals->current_score, 4200);
    EXPECT_EQ(c.component<ui::Label>("messagebox static label")->text, "Now let's add a few more gems.");
    c.click("button messagebox ok");
    EXPECT_FALSE(c.globals->pause);
    // Falling gems show that play has really begun; the saved score must survive that start.
    ASSERT_TRUE(c.run.runUntil([&] { return c.main->live_gems.size() >= 3; }, 300));
    EXPECT_EQ(c.globals->current_score, 4200);
}

TEST(ButtonActions, TheMakersLinksOpenOnlyFromTheMenu) {
    // clicksOutsideMenu separates the two kinds of refusal. The logo has no guard, so outside the
    // menu it still sounds and locks but opens nothing; the other two drop the click whole.
    struct Link { const char* object; const char* url; bool clicksOutsideMenu; };
    const Link links[] = {
        {"button facebook", "https://www.facebook.com/plinkoragame", false},
        {"button twitter", "https://twitter.com/plinkoragame", false},
        {"tindle logo", "https://www.facebook.com/plinkoragame", true},
    };
    for (const Link& l : links) {
        SCOPED_TRACE(l.object);
        Controls c;
        c.run.frames(60);  // faded in
        c.click(l.object);
        EXPECT_EQ(c.urls, std::vector<std::string>{l.url});

        // Lets the first click's lock run out, so that what happens to the second click depends on
        // the menu flag and not on the lock.
        c.run.frames(3);
        c.globals->main_menu = false;
        auto* b = c.component<GameButton>(l.object);
        b->onClick();
        EXPECT_EQ(c.urls.size(), 1u) << "nothing opens outside the menu";
        // The first click made one sound. Outside the menu the logo adds a second; the guarded
        // controls stay at one.
        EXPECT_EQ(c.soundsOf(l.object), l.clicksOutsideMenu ? 2 : 1);
        EXPECT_EQ(b->nextClickAllowed() > c.now(), l.clicksOutsideMenu);
    }

    // The configured address must win over the built-in one. The logo is enough to show it, since
    // it shares its address with the first control of the table.
    SceneConfig own;
    own.facebook_url = "https://example.org/ours";
    ControlsOptions o;
    o.scene = own;
    Controls c(std::move(o));
    c.run.frames(60);
    c.click("tindle logo");
    EXPECT_EQ(c.urls, std::vector<std::string>{"https://example.org/ours"}) << "the address is configuration";
}

// The logo and the social controls fade out over the bottom of the field; there
// a press reaches the gem under them, as if they were not there.
TEST(ButtonActions, TheFadedFooterLetsPressesThroughToTheGems) {
    for (const char* control : {"tindle logo", "button facebook", "button twitter"}) {
        SCOPED_TRACE(control);
        Controls c;
        c.run.frames(60);
        c.click("button new game");
        c.run.frames(40);
        c.click("button messagebox ok");
        // Without gravity the gem placed below stays under the faded control until it is pressed.
        c.engine.physics2d().setGravity({0.0f, 0.0f});
        c.run.frames(40);  // faded out
        // The middle of the control's screen rectangle, turned into a field point, puts the gem
        // exactly where a press would otherwise hit the control.
        const ui::Rect r = c.component<ui::Widget>(control)->screenRect();
        Gem* gem = c.put("blue", c.fieldPoint({r.x + r.w * 0.5f, r.y + r.h * 0.5f}));
        c.run.frames(3);
        const int sounds = c.soundsOf(control);
        c.expectPressStartsChainOf(gem);
        // No new sound and, below, no opened address: the control took no part in the press that
        // started the chain.
        EXPECT_EQ(c.soundsOf(control), sounds);
        c.run.release();
        c.run.frames(1);
        EXPECT_TRUE(c.urls.empty());
    }
}

TEST(ButtonActions, MessageOkStartsPlayOrEndsAQuickGameInTheMenu) {
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quick game" : "normal game");
        Controls c;
        inPlay(c);
        // The state a stage message leaves: paused, with the message flag set. Both have to be
        // undone by OK in a normal game.
        c.globals->pause = true;
        c.globals->messagebox_active = true;
        c.globals->quick_game = quick;
        c.globals->first_gem_has_hit_ground = true;
        c.globals->level_playing_timer = 42.0f;
        auto* slide = c.component<ui::TweenPosition>("message window");
        slide->playForward();
        // The OK control is clicked through the pointer, so the window must have slid in first.
        c.run.frames(40);
        c.click("button messagebox ok");
        EXPECT_FALSE(c.globals->messagebox_active);
        // The clock was at 42 s. It may have run again for a frame or two since its reset, so the
        // check allows up to 0.05 s and does not ask for exactly 0.
        EXPECT_LT(c.globals->level_playing_timer, 0.05f);
        if (quick) {
            EXPECT_TRUE(c.globals->main_menu);
            EXPECT_FALSE(c.globals->first_gem_has_hit_ground);
            EXPECT_EQ(slide->factor(), 0.0f) << "back at its start at once";
        } else {
            EXPECT_FALSE(c.globals->pause);
            EXPECT_FALSE(c.globals->main_menu);
            EXPECT_TRUE(c.slidOut("message window"));
        }
    }
}

// The quick game ends with its closing message; its OK leads back to the menu
// with no message pending, so the next game shows its welcome and its pause and
// stir controls answer.
TEST(ButtonActions, AfterAQuickGamesClosingMessageTheNextGamesControlsWork) {
    Controls c;
    c.run.frames(60);
    c.click("button quick game");
    ASSERT_TRUE(c.run.runUntil([&] { return c.globals->first_gem_has_hit_ground; }, 600));
    // The field emptied as if every gem were played away.
    c.main->spawn = false;
    for (auto& g : c.main->live_gems)
        if (g) c.engine.destroy(g->owner());
    // Spawning is stopped first, or new gems would refill the field. Then the objects are
    // destroyed and the list is cleared, since an empty list with spawning off is what this test
    // presents as a cleared field.
    c.main->live_gems.clear();
    ASSERT_TRUE(c.run.runUntil([&] { return c.globals->messagebox_active; }, 10));
    EXPECT_TRUE(c.globals->quick_game);
    EXPECT_TRUE(c.component<ui::Label>("messagebox static label")->text.starts_with("Stage cleared!\n\nYour score: "));
    c.run.frames(40);
    c.click("button messagebox ok");
    EXPECT_TRUE(c.globals->main_menu);
    EXPECT_FALSE(c.globals->messagebox_active);
    EXPECT_FALSE(c.globals->quick_game);
    // -1 means that no stage is on record.
    EXPECT_EQ(c.globals->loadCurrentStage(), -1) << "a quick game saves nothing";

    c.run.frames(60);
    c.click("button new game");
    c.run.frames(40);
    EXPECT_TRUE(c.globals->messagebox_active) << "the welcome of stage 1";
    c.click("button messagebox ok");
    ASSERT_TRUE(c.run.runUntil([&] { return c.globals->first_gem_has_hit_ground; }, 600));
    pauseAndContinue(c);
    c.run.frames(40);
    // Cleared first, because a gem may already be allowed to sound; only then does a true value
    // after the click prove the stir.
    for (auto& g : c.main->live_gems) g->collision_sound_allowed = false;
    const int sounds = c.soundsOf("button shuffle");
    c.click("button shuffle");
    EXPECT_EQ(c.soundsOf("button shuffle"), sounds + 1);
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(c.main->live_gems.empty());
    for (auto& g : c.main->live_gems) EXPECT_TRUE(g->collision_sound_allowed) << "stirred";
}

TEST(ButtonActions, QuickGameSetsItsStageColoursPaceAndAFreshClock) {
    Controls c;
    c.run.frames(40);
    // A stage played before leaves its clock behind; the quick game must not take it over.
    c.globals->level_playing_timer = 75.0f;
    // No state is set by hand here: stage, colours, limit and pace all have to come from this one
    // click.
    c.click("button quick game");
    EXPECT_TRUE(c.globals->quick_game);
    EXPECT_EQ(c.globals->current_stage, 101);
    for (GameObject* t : {c.main->gem_blue.get(), c.main->gem_green.get(), c.main->gem_pink.get(),
                          c.main->gem_purple.get(), c.main->gem_red.get(), c.main->gem_yellow.get(),
                          c.main->gem_orange.get()})
        EXPECT_TRUE(t->activeSelf()) << t->name();
    EXPECT_EQ(c.main->max_gems, 60);
    EXPECT_FLOAT_EQ(c.main->timer_spawn_accelerator_live_value, 1.2425f);
    EXPECT_LT(c.globals->level_playing_timer, 0.05f);
}

TEST(ButtonActions, WithoutTheGameServiceTheLargeBackControlTakesTheLeaderboardsPlace) {
    for (bool signedOut : {false, true}) {
        SCOPED_TRACE(signedOut ? "no service" : "service");
        ControlsOptions o;
        // The desktop platform stands for a device without the game service; the assertion on
        // leaderboards_available below confirms that premise before any control is looked at.
        if (signedOut) o.platform = PlatformKind::Desktop;
        Controls c(std::move(o));
        c.run.frames(2);
        ASSERT_EQ(c.globals->leaderboards_available, !signedOut);
        // The three controls share one place: either the leaderboard and the normal back control
        // are active, or the large back control alone.
        EXPECT_EQ(c.obj("button highscore")->activeSelf(), !signedOut);
        EXPECT_EQ(c.obj("button back to main menu")->activeSelf(), !signedOut);
        EXPECT_EQ(c.obj("button back to main menu large")->activeSelf(), signedOut);
        // The large one is a real back control.
        if (signedOut) { EXPECT_TRUE(c.component<GameButton>("button back to main menu large")->started()); }
    }
}

TEST(ButtonActions, TheServiceScreensOpenFromTheirControls) {
    Controls c(fine());
    c.component<GameButton>("button achievements")->onClick();
    // The window is looked up after two frames and not straight after the click, which leaves room
    // for it to be created.
    c.run.frames(2);
    EXPECT_TRUE(c.engine.find("Achievements Window"));
    for (const char* board : {"button leaderboards", "button highscore"}) {
        c.run.frames(10);
        c.component<GameButton>(board)->onClick();
        c.run.frames(2);
        EXPECT_TRUE(c.engine.find("Leaderboard Window")) << board;
    }
}

TEST(ButtonCaptions, GermanForDeAndEnglishForAnyOtherLanguage) {
    struct Caption { const char* label; const char* en; const char* de; };
    const Caption captions[] = {
        {"button back to main menu label", "Main Menu", "Hauptmenu"},
        {"button back to main menu large label", "Main Menu", "Hauptmenu"},
        {"button confirm new game no label", "No!", "Nein!"},
        {"button continue label", "Continue", "Weiterspielen"},
        {"button continue game label", "Continue Game", "Weiterspielen"},
        {"button new game label", "New Game", "Neues Spiel"},
        {"button quick game label", "Quick Game", "Schnelles Spiel"},
        {"button restart stage label", "Restart Stage", "Level neu starten"},
    };
    // French stands for any language without captions of its own and must fall back to English.
    for (const char* lang : {"en", "de", "fr"}) {
        ControlsOptions o;
        o.language = lang;
        o.platform = PlatformKind::Desktop;  // no service: the large back control starts too
        Controls c(std::move(o));
        c.run.frames(2);
        for (const Caption& cap : captions)
            EXPECT_EQ(c.component<ui::Label>(cap.label)->text, std::string(lang) == "de" ? cap.de : cap.en)
                << lang << ": " << cap.label;
    }
}

// English forced on a German system: every caption of the scene is English, the
// controls' own and the new-game question among them, whatever order the start
// hooks ran in.
TEST(ButtonCaptions, ForcedEnglishOnAGermanSystemLeavesNoGermanCaption) {
    for (PlatformKind platform : {PlatformKind::Android, PlatformKind::Desktop}) {
        ControlsOptions o;
        o.language = "de";
        o.platform = platform;
        o.scene.force_english_language = true;
        Controls c(std::move(o));
        c.run.frames(2);
        ASSERT_EQ(c.globals->current_language, "EN");
        int captions = 0;
        for (GameObject* root : c.engine.roots())
            root->walk(
                [&](GameObject& obj) {
                    for (auto* cap : obj.getComponents<LocalizedCaption>()) {
                        ++captions;
                        EXPECT_EQ(obj.getComponent<ui::Label>()->text, cap->text_EN) << obj.name();
                    }
                });
        EXPECT_GT(captions, 15);
        const char* german[] = {"Neues Spiel", "Weiterspielen", "Schnelles Spiel", "Musik", "Hauptmenu", "Nein!",
                                "Möchtest du", "Optionen", "Level neu starten", "Bestenliste"};
        for (GameObject* root : c.engine.roots())
            root->walk(
                [&](GameObject& obj) {
                    if (auto* l = obj.getComponent<ui::Label>()) {
                        for (const char* de : german)
                            EXPECT_EQ(l->text.find(de), std::string::npos) << obj.name() << ": " << l->text;
                    }
                });
        EXPECT_EQ(c.component<ui::Label>("confirmation question")->text,
                  "Do you really want to discard your current game and start a new one?");
    }
}

// The settings' switch asks the window for full screen and tells what the window
// really is, in both languages, whoever changed it.
TEST(ButtonActions, TheFullScreenSwitchAsksTheWindowAndTellsWhatItIs) {
    for (const char* lang : {"en", "de"}) {
        ControlsOptions o;
        o.language = lang;
        Controls c(std::move(o));
        const bool de = std::string(lang) == "de";
        c.run.frames(40);  // the menu has slid in
        c.click("button settings");
        c.run.frames(40);
        auto* caption = c.component<ui::Label>("button fullscreen label");
        EXPECT_EQ(caption->text, de ? "Vollbild: Aus" : "Full Screen: Off");
        c.click("button fullscreen");
        EXPECT_EQ(c.engine.screen().takeFullscreenRequest(), 1);
        EXPECT_EQ(caption->text, de ? "Vollbild: Aus" : "Full Screen: Off") << "until the window has changed";
        c.engine.screen().setFullscreen(true);  // as the window reports it
        c.run.frames(1);
        EXPECT_EQ(caption->text, de ? "Vollbild: An" : "Full Screen: On");
        c.run.frames(3);
        c.click("button fullscreen");
        EXPECT_EQ(c.engine.screen().takeFullscreenRequest(), 0);
        EXPECT_EQ(c.soundsOf("button fullscreen"), 2);
    }
}

// A caption that shrinks to fit takes the others of its row down with it.
TEST(ButtonCaptions, EachRowOfControlsShowsOneTextSize) {
    const std::vector<std::vector<const char*>> rows = {
        {"button achievements label", "button leaderboards label", "button settings label"},
        {"button new game label", "button continue game label", "button quick game label"},
        {"button continue label", "button restart stage label", "button back to main menu label",
         "button highscore label"},
    };
    for (const char* lang : {"en", "de"}) {
        ControlsOptions o;
        o.language = lang;
        Controls c(std::move(o));
        c.run.frames(2);
        for (const auto& row : rows) {
            std::vector<float> sizes;
            for (const char* name : row) sizes.push_back(c.component<ui::Label>(name)->layout().fontSize);
            for (float s : sizes) EXPECT_FLOAT_EQ(s, sizes.front()) << lang << ": " << row.front();
        }
    }
}

// ---- The stir and the shake ----

// Gems hanging in the air, apart, with no gravity: only the stir moves them.
struct StirField {
    Controls c;
    std::vector<Gem*> gems;
    // Gravity goes before play starts so that nothing begins to fall. The four gems then hang at x
    // = -2.4, -0.8, 0.8 and 2.4, all at height 2, with blue and red in turn so that no neighbours
    // match.
    StirField() {
        c.engine.physics2d().setGravity({0.0f, 0.0f});
        c.play();
        for (int i = 0; i < 4; ++i) gems.push_back(c.put(i % 2 ? "red" : "blue", {-2.4f + 1.6f * float(i), 2.0f}));
        c.run.frames(1);
        for (Gem* g : gems) g->collision_sound_allowed = false;
    }
    // The tests' sign that a stir took place: it allows the collision sound of each gem, and the
    // field starts with all of them silenced. A single gem left out makes this false.
    bool allMaySound() {
        for (Gem* g : gems)
            if (!g->collision_sound_allowed) return false;
        return true;
    }
    // Call it before looking for another stir, or the flags of the last one are taken for the new
    // one.
    void silence() {
        for (Gem* g : gems) g->collision_sound_allowed = false;
    }
};

TEST(ButtonRestartStir, PushesAndSpinsEveryLiveGemWithXDrawnBeforeY) {
    StirField f;
    // A copy of the generator's state, not a reference: putting it back later makes it give the
    // same numbers as it gave the stir.
    const Random before = f.c.globals->random;
    f.c.click("button shuffle");
    EXPECT_TRUE(f.allMaySound());

    // The same draws again, in the stir's order: x then y for each gem in list order.
    const Random after = f.c.globals->random;
    f.c.globals->random = before;
    for (Gem* g : f.gems) {
        const int x = f.c.globals->getRandomInteger(-250, 250);
        const int y = f.c.globals->getRandomInteger(0, 150);
        auto* body = g->gameObject().getComponent<RigidBody2D>();
        EXPECT_GT(body->angularVelocity(), 0.0f) << g->gameObject().name();
        const Vec2 v = body->velocity();
        // Only the direction is compared, not the strength: a draw of -120 must send the gem to
        // the left. A draw of 0 gives no direction, so it is skipped.
        if (x != 0) { EXPECT_EQ(v.x > 0.0f, x > 0) << g->gameObject().name() << " x " << x; }
        if (y != 0) { EXPECT_GT(v.y, 0.0f) << g->gameObject().name(); }
    }
    // Both generators give the same next number if the replay used as many draws as the stir:
    // eight for four gems. An extra draw in the stir would set them apart. The copy is needed
    // because drawing changes the state and after is const.
    EXPECT_EQ(f.c.globals->random.range(0, 1 << 30), Random(after).range(0, 1 << 30))
        << "two draws per gem, no more";
}

// A stir ends the chain under a finger that is still down, as if it were lifted.
TEST(ButtonRestartStir, EndsAChainBeingBuiltWhileTheFingerStaysDown) {
    const struct { const char* how; std::function<void(Controls&)> stir; } ways[] = {
        // The click hook straight: a click through the pointer lifts the finger itself.
        {"click", [](Controls& c) { c.component<GameButton>("button shuffle")->onClick(); }},
        {"shake", [](Controls& c) { c.run.shake({3.0f, 0.0f, 0.0f}); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        StirField f;
        f.c.run.frames(10);
        // The press goes on the first gem and is held, so that the stir comes while a chain is
        // being built; the two assertions below confirm it.
        f.c.run.press(f.c.screenOf(f.gems[0]));
        f.c.run.frames(1);
        ASSERT_TRUE(f.c.main->chain_in_progress);
        ASSERT_TRUE(f.c.main->mouse_down);
        w.stir(f.c);
        // The stir only asks for the finger to count as lifted; the controller acts on that in its
        // next frame. There the chain goes on to be resolved although the pointer is still down.
        f.c.run.frames(1);
        EXPECT_FALSE(f.c.main->mouse_down);
        EXPECT_TRUE(f.c.main->resolve_chain);
        EXPECT_FALSE(f.c.main->simulate_button_up) << "taken by the controller's next frame";
        f.c.run.release();
        f.c.run.frames(1);
    }
}

// The reading counts by the length of the whole vector, gravity included. A device lying still
// reads 1, and in the last row no single axis reaches 2, yet the length is the root of 5.5 and the
// shake is taken.
TEST(ButtonRestartShake, TakesReadingsStrictlyAboveTwoAtMostEveryTenthOfASecond) {
    const struct { Vec3 a; bool taken; } table[] = {
        {{2.0f, 0.0f, 0.0f}, false},             // exactly 2.0
        {{0.0f, 0.0f, -1.0f}, false},            // lying still
        {{2.001f, 0.0f, 0.0f}, true},
        {{1.5f, 1.5f, -1.0f}, true},             // about 2.35
    };
    for (const auto& r : table) {
        // A new field per row, so the 0.1 s limit after a taken shake cannot hide the next
        // reading.
        StirField f;
        f.c.run.shake(r.a);
        f.c.run.frames(1);
        EXPECT_EQ(f.allMaySound(), r.taken) << glm::length(r.a);
        // A taken shake does two things, the stir and the orientation lock, and a reading that is
        // not taken must do neither.
        EXPECT_EQ(!f.c.engine.screen().autoRotation(), r.taken) << glm::length(r.a);
    }

    // Rate: one shake per 0.1 s at most; a reading in between is dropped.
    StirField f;
    const Vec3 strong(2.5f, 0.0f, -1.0f);
    f.c.run.shake(strong);
    f.c.run.frames(1);
    const float first = f.c.now();
    EXPECT_TRUE(f.allMaySound());
    // Silenced again, so the next check sees the second shake and not what the first one left.
    f.silence();
    f.c.run.frames(2);
    f.c.run.shake(strong);
    f.c.run.frames(1);
    EXPECT_FALSE(f.allMaySound()) << "0.05 s after the last shake";
    // The limit counts from the last shake that was taken; the dropped one at 0.05 s must not push
    // it further out.
    f.c.run.runUntil([&] { return f.c.now() > first + 0.1f; }, 20);
    f.c.run.shake(strong);
    f.c.run.frames(1);
    EXPECT_TRUE(f.allMaySound()) << "past 0.1 s";
}

TEST(ButtonRestartShake, HoldsTheShakesOrientationUntilThreeSecondsAfterTheLastShakeThenRotatesOnce) {
    StirField f;
    Screen& screen = f.c.engine.screen();
    // Landscape first, so that the orientation held by the lock differs from the portrait shape
    // the screen is given later.
    screen.resize(960, 540);  // a landscape window
    ASSERT_EQ(screen.orientation(), Orientation::LandscapeLeft);
    f.c.run.shake({3.0f, 0.0f, 0.0f});
    f.c.run.frames(1);
    const float first = f.c.now();
    EXPECT_FALSE(screen.autoRotation());
    screen.resize(540, 960);  // the device turns: the lock holds
    EXPECT_EQ(screen.orientation(), Orientation::LandscapeLeft);

    // A second shake a second later extends the lock to 3 s after it.
    f.c.run.runUntil([&] { return f.c.now() > first + 1.0f; }, 200);
    f.c.run.shake({3.0f, 0.0f, 0.0f});
    f.c.run.frames(1);
    const float second = f.c.now();
    // About 3.2 s after the first shake but only 2.2 s after the second: a lock that counted from
    // the first would already be gone.
    f.c.run.runUntil([&] { return f.c.now() > first + 3.2f; }, 400);
    EXPECT_FALSE(screen.autoRotation()) << "past 3 s after the first, within 3 s of the second";
    f.c.run.runUntil([&] { return f.c.now() > second + 3.0f; }, 400);
    // One more frame, so that an update runs with the time past the limit and can release the
    // lock.
    f.c.run.frames(1);
    EXPECT_TRUE(screen.autoRotation());
    // Once released, the screen follows the shape it was given during the lock, 540 by 960.
    EXPECT_EQ(screen.orientation(), Orientation::Portrait);

    // Once: a lock set afterwards by anyone else stays.
    screen.setOrientation(Orientation::PortraitUpsideDown);
    f.c.run.frames(10);
    EXPECT_EQ(screen.orientation(), Orientation::PortraitUpsideDown);
}

TEST(ButtonRestartShake, NoShakeWhilePausedButARunningLockStillEnds) {
    StirField f;
    f.c.globals->pause = true;
    f.c.run.shake({3.0f, 0.0f, 0.0f});
    f.c.run.frames(1);
    EXPECT_FALSE(f.allMaySound());
    // The refused shake must not take the orientation lock either.
    EXPECT_TRUE(f.c.engine.screen().autoRotation());

    f.c.globals->pause = false;
    f.c.run.shake({3.0f, 0.0f, 0.0f});
    f.c.run.frames(1);
    const float shaken = f.c.now();
    ASSERT_FALSE(f.c.engine.screen().autoRotation());
    // Paused only after the lock has been taken: the pause stops new shakes, but the release has
    // to go on being checked, or the screen would stay locked for as long as the pause lasts.
    f.c.globals->pause = true;
    f.c.run.runUntil([&] { return f.c.now() > shaken + 3.0f; }, 400);
    f.c.run.frames(1);
    EXPECT_TRUE(f.c.engine.screen().autoRotation());
}

TEST(ButtonRestartShake, AClickStirsWithoutLockingTheOrientation) {
    StirField f;
    f.c.click("button shuffle");
    EXPECT_TRUE(f.allMaySound());
    f.c.run.frames(5);
    EXPECT_TRUE(f.c.engine.screen().autoRotation());
    // Nor while paused or over a message.
    for (auto block : {&GlobalObjects::pause, &GlobalObjects::messagebox_active}) {
        // Lets the lock of the last accepted click run out; otherwise the click below could be
        // dropped for that reason and the guard would go untested.
        f.c.run.frames(3);
        f.c.play();
        f.silence();
        f.c.globals->*block = true;
        f.c.component<GameButton>("button shuffle")->onClick();
        EXPECT_FALSE(f.allMaySound());
        // Cleared again so that the next round is refused by its own flag only.
        f.c.globals->*block = false;
    }
}

TEST(ScreenOrientation, FollowsTheShapeUntilLocked) {
    // A screen on its own, without an engine or a scene: the orientation depends only on its size
    // and on the lock.
    Screen s;
    EXPECT_TRUE(s.autoRotation());
    EXPECT_EQ(s.orientation(), Orientation::Portrait);
    s.resize(1280, 720);
    EXPECT_EQ(s.orientation(), Orientation::LandscapeLeft);
    s.resize(720, 720);
    EXPECT_EQ(s.orientation(), Orientation::Portrait) << "a square is not wider than tall";
    // Any fixed orientation is a lock, even one that does not fit the shape: the square screen now
    // reports landscape.
    s.setOrientation(Orientation::LandscapeRight);
    EXPECT_FALSE(s.autoRotation());
    EXPECT_EQ(s.orientation(), Orientation::LandscapeRight);
    // Gives up the lock, and the orientation comes from the current shape again: 720 by 720 counts
    // as portrait.
    s.setOrientation(Orientation::AutoRotation);
    EXPECT_TRUE(s.autoRotation());
    EXPECT_EQ(s.orientation(), Orientation::Portrait);
}

}  // namespace
}  // namespace plk
