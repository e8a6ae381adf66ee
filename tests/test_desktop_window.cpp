// The window by the desktop's conventions, in a real SDL window (SDL's offscreen
// video driver) with the game's scene: Alt+Enter and F11, the screenshot key and
// its folder, game controllers through SDL's virtual joystick, the first size
// from the desktop and the place kept between runs.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "app/keyboard_cursor.h"
#include "app/window_placement.h"
#include "game/main.h"
#include "platform/desktop/pictures_folder.h"
#include "platform/draw/picture.h"
#include "platform/desktop/window_display.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/prefs.h"
#include "scene/game_scene.h"
#include "tests/game_engine_config.h"
#include "tests/keyed_play.h"
#include "state/global_objects.h"
#include "tests/test_support.h"

namespace plk {
namespace {

// ---- The pictures folder, from the environment and the desktop's user-dirs ----

struct FakeEnv {
    std::map<std::string, std::string> vars;
    // The returned function answers like getenv, with null for a name that is not set. It points
    // back to this object, so the object must outlive it; a temporary lasts just to the end of the
    // full expression it is used in.
    std::function<const char*(const char*)> fn() const {
        return [this](const char* n) -> const char* {
            auto it = vars.find(n);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
};

class PicturesFolder : public ::testing::Test {
protected:
    test::TempDir tmp{"plk-pictures"};
    std::string home = tmp.path.string();
    void SetUp() override { std::filesystem::create_directories(home + "/.config"); }
    // Opening the stream empties the file, so each call replaces the previous contents. The stream
    // is a temporary and closes at the end of the statement, so the text is on disk before the
    // next lookup.
    void userDirs(const std::string& text) { std::ofstream(home + "/.config/user-dirs.dirs") << text; }
};

TEST_F(PicturesFolder, TheDesktopsNameForItDecides) {
    // The lookups below go from the weakest source to the strongest: the usual folder under the
    // home, the desktop's user-dirs file, then the variable itself.
    FakeEnv env{{{"HOME", home}}};
    EXPECT_EQ(picturesFolder(env.fn()), home + "/Pictures") << "no user-dirs: the usual folder";
    userDirs("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
             "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(picturesFolder(env.fn()), home + "/Bilder");
    userDirs("XDG_PICTURES_DIR=\"/srv/shots\"\n");
    EXPECT_EQ(picturesFolder(env.fn()), "/srv/shots");
    // Relative, or the home itself (the desktop has none): the usual folder.
    userDirs("XDG_PICTURES_DIR=\"Bilder\"\n");
    EXPECT_EQ(picturesFolder(env.fn()), home + "/Pictures");
    // With the slash at its end this is still the home folder, so the comparison cannot be on the
    // bare text alone.
    userDirs("XDG_PICTURES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(picturesFolder(env.fn()), home + "/Pictures");
    // The variable itself wins; XDG_CONFIG_HOME moves the user-dirs file.
    FakeEnv set{{{"HOME", home}, {"XDG_PICTURES_DIR", "/tmp/elsewhere"}}};
    EXPECT_EQ(picturesFolder(set.fn()), "/tmp/elsewhere");
    std::filesystem::create_directories(home + "/cfg");
    // The file under .config still names the home itself, which would lead to Pictures. Getting
    // Fotos shows that the moved file was read in its place.
    std::ofstream(home + "/cfg/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    FakeEnv moved{{{"HOME", home}, {"XDG_CONFIG_HOME", home + "/cfg"}}};
    EXPECT_EQ(picturesFolder(moved.fn()), home + "/Fotos");
    EXPECT_EQ(picturesFolder(FakeEnv{}.fn()), "") << "no home: nowhere";
}

// The same time stamp is asked for three times, with a file put in the way after each of the first
// two answers. The number added starts at 2 and rises until a free name is found.
TEST_F(PicturesFolder, AScreenshotNeverOverwritesOne) {
    EXPECT_EQ(screenshotPath(home, "20270102-174501"), home + "/plinkora-20270102-174501.png");
    std::ofstream(home + "/plinkora-20270102-174501.png") << "a picture";
    EXPECT_EQ(screenshotPath(home, "20270102-174501"), home + "/plinkora-20270102-174501-2.png");
    std::ofstream(home + "/plinkora-20270102-174501-2.png") << "another";
    EXPECT_EQ(screenshotPath(home, "20270102-174501"), home + "/plinkora-20270102-174501-3.png");
}

// ---- The placement kept in the store ----

TEST(WindowPlacementStore, WhatWasLeftComesBackAndWhatNoRunWroteIsIgnored) {
    auto prefs = Preferences::inMemory();
    EXPECT_FALSE(loadWindowPlacement(*prefs)) << "a first run keeps nothing";
    // The values are x, y, width, height, positioned and fullscreen. A negative x is an ordinary
    // place, on a monitor left of the main one, and must come back unchanged.
    saveWindowPlacement(*prefs, WindowPlacement{-30, 40, 700, 1200, true, true});
    auto back = loadWindowPlacement(*prefs);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, -30);
    EXPECT_EQ(back->y, 40);
    EXPECT_EQ(back->width, 700);
    EXPECT_EQ(back->height, 1200);
    EXPECT_TRUE(back->positioned);
    EXPECT_TRUE(back->fullscreen);

    struct Case {
        const char* key;
        int value;
        bool kept;  // the rest of the placement is still used
    };
    // Each case saves a good placement and then spoils one key. A size out of range makes the
    // whole placement useless, while a wild position or an odd fullscreen value costs just that
    // part.
    for (const Case c : {Case{"window width", 0, false}, Case{"window height", 99999, false},
                         Case{"window x", 9000000, true}, Case{"window fullscreen", 7, true}}) {
        auto p = Preferences::inMemory();
        saveWindowPlacement(*p, WindowPlacement{10, 20, 600, 900, true, false});
        p->setInt(c.key, c.value);
        auto got = loadWindowPlacement(*p);
        EXPECT_EQ(bool(got), c.kept) << c.key;
        if (got && std::string(c.key) == "window x") {
            EXPECT_FALSE(got->positioned) << "a place off every screen";
        }
        if (got && std::string(c.key) == "window fullscreen") {
            EXPECT_FALSE(got->fullscreen);
        }
    }
    auto text = Preferences::inMemory();
    // A value of the wrong type counts as no value. The good height beside it does not save a
    // placement without a width.
    text->setString("window width", "wide");
    text->setInt("window height", 900);
    EXPECT_FALSE(loadWindowPlacement(*text));
}

// ---- The window ----

bool offscreenVideoThere() {
    // SDL can list the video drivers it was built with before video is started, so this can run
    // ahead of opening a window.
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        if (!SDL_strcmp(SDL_GetVideoDriver(i), "offscreen")) return true;
    return false;
}

// An environment variable for one test, put back after.
class ScopedEnv {
public:
    // Remembers the old value before setting the new one. A null saved_ means the variable was not
    // set, and the destructor then removes it again instead of leaving it empty.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        const char* was = std::getenv(name);
        if (was) saved_ = std::make_unique<std::string>(was);
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Just the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::unique_ptr<std::string> saved_;
};

// Opens a real window without a screen and, through openGame(), runs the game's scene in it. Tests
// push SDL events or move a virtual pad, run frames, and then read the engine's input or the
// window's state.
class DesktopWindow : public ::testing::Test {
protected:
    std::unique_ptr<ScopedEnv> driver;
    std::unique_ptr<WindowDisplay> display;
    SDL_Window* window = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessRunner> run;
    std::unique_ptr<KeyboardCursor> cursor;
    Main* main = nullptr;
    test::TempDir tmp{"plk-window"};
    std::string dir = tmp.path.string();

    void SetUp() override {
        if (!offscreenVideoThere()) GTEST_SKIP() << "this SDL has no offscreen video driver";
        // SDL reads the variable when video starts, so it has to be set before a test opens its
        // window.
        driver = std::make_unique<ScopedEnv>("SDL_VIDEODRIVER", "offscreen");
    }
    // The cursor works on the engine, and the engine is attached to the display, so they go in
    // that order. After a skipped set-up the pointers are still null and resetting them does
    // nothing.
    void TearDown() override {
        cursor.reset();
        engine.reset();
        display.reset();
    }
    // The default height of 700 fits the driver's desktop of 768 rows. Without vsync the frames do
    // not wait for a screen refresh.
    static DisplayConfig config(int w = 540, int h = 700) {
        DisplayConfig dc;
        dc.width = w;
        dc.height = h;
        dc.vsync = false;
        dc.assetsDir = PLK_TEST_ASSETS_DIR;
        return dc;
    }
    // The window comes first because the engine takes its screen size from it. The display is
    // attached before the scene is built, and the cursor follows once there is a scene to steer;
    // one frame then settles the start.
    void openGame(const WindowOptions& options = {}) {
        display = WindowDisplay::open(config(), options);
        ASSERT_TRUE(display);
        window = SDL_GetWindowFromID(display->windowId());
        EngineConfig c = test::withGameAssets();
        c.audio = std::make_unique<RecordingAudioDevice>();
        c.screenWidth = display->width();
        c.screenHeight = display->height();
        engine = std::make_unique<Engine>(std::move(c));
        run = std::make_unique<HeadlessRunner>(*engine);
        display->attach(*engine);
        main = buildGameScene(*engine, {}).main;
        cursor = std::make_unique<KeyboardCursor>(*engine);
        frames(1);
    }
    // As the window's loop runs them: its events, the keyboard cursor, the frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Events are taken in before the cursor and the frame look at the input. A key pushed
            // by a test is thus seen as going down in the very next frame.
            display->pumpEvents(*engine);
            cursor->beforeFrame();
            run->frames(1);
        }
    }
    // Queues a key event as if SDL had sent it for this window. It has no effect until frames()
    // pumps the queue, and SDL_PushEvent returns 1 when the event was accepted.
    void key(SDL_Keycode k, bool down, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = display->windowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Both events wait in the queue together, so the next frame receives the press and the release
    // at once.
    void tap(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
        key(k, true, mod);
        key(k, false, mod);
    }
    Input& input() { return engine->input(); }
};

TEST_F(DesktopWindow, AltEnterAndF11SwitchFullscreenAndReturnAloneConfirms) {
    openGame();
    ASSERT_FALSE(display->fullscreen());
    tap(SDLK_RETURN, KMOD_LALT);
    frames(1);
    EXPECT_TRUE(display->fullscreen());
    // The engine may learn of the switch a frame later than the window. The comma expression runs
    // one more frame only if the first look says no.
    EXPECT_TRUE(engine->screen().fullscreen() || (frames(1), engine->screen().fullscreen()));
    EXPECT_FALSE(input().keyWentDown(Key::Confirm)) << "Alt+Enter is no Return for the game";
    // The keypad's Enter with the right Alt must do the same as the main key with the left one.
    tap(SDLK_KP_ENTER, KMOD_RALT);
    frames(2);
    EXPECT_FALSE(display->fullscreen());
    EXPECT_FALSE(engine->screen().fullscreen());
    tap(SDLK_F11);
    frames(2);
    EXPECT_TRUE(display->fullscreen());
    tap(SDLK_F11);
    frames(2);
    EXPECT_FALSE(display->fullscreen());
    // The same key without Alt has to reach the game as a confirmation and leave the window's mode
    // alone.
    key(SDLK_RETURN, true);
    frames(1);
    EXPECT_TRUE(input().keyWentDown(Key::Confirm));
    EXPECT_FALSE(display->fullscreen());
    key(SDLK_RETURN, false);
    frames(1);
}

TEST_F(DesktopWindow, F12WritesThePictureOfTheScreenIntoThePicturesFolderAndSaysWhereInOneLine) {
    openGame();
    frames(10);
    const std::string pictures = dir + "/Bilder";  // made when missing
    ScopedEnv env("XDG_PICTURES_DIR", pictures);
    // Two shots in quick succession may fall within the same second. The folder must still hold
    // one file and then two, so the second shot cannot have replaced the first.
    for (int shot = 1; shot <= 2; ++shot) {
        ::testing::internal::CaptureStderr();
        tap(SDLK_F12);
        frames(1);
        const std::string said = ::testing::internal::GetCapturedStderr();
        std::vector<std::string> files;
        for (const auto& f : std::filesystem::directory_iterator(pictures)) files.push_back(f.path().string());
        ASSERT_EQ(files.size(), size_t(shot)) << said;
        // Searching backwards from position 0 can match at the very start alone, so this tests
        // that the message begins with these words.
        EXPECT_EQ(said.rfind("plinkora: screenshot saved to " + pictures + "/plinkora-", 0), 0u) << said;
        // The first line break found must be the last character, which means there is one line and
        // it is finished.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        // Cuts the path out of the message: from where the folder's name begins up to, but
        // without, the closing line break.
        const std::string path = said.substr(said.find(pictures), said.size() - 1 - said.find(pictures));
        auto pic = loadPng(path);
        ASSERT_TRUE(pic) << path;
        EXPECT_EQ(pic->width, display->width());
        EXPECT_EQ(pic->height, display->height());
        std::set<std::uint32_t> colours;
        for (int y = 0; y < pic->height; y += 3)
            for (int x = 0; x < pic->width; x += 3) colours.insert(pic->at(x, y));
        EXPECT_GT(colours.size(), 100u) << "a blank picture";
    }
}

// SDL's virtual joystick, described as a full game controller, stands for a pad.
class VirtualPad {
public:
    VirtualPad() {
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // Shifting 1 by the count and taking away 1 sets one bit for each button. With six axes,
        // the next line gives 0x3f in the same way.
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1u;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1u;
        desc.name = "Plinkora test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    // The joystick is closed and detached before the subsystem is released. SDL counts these
    // starts and stops, so this ends just the share the constructor took.
    ~VirtualPad() {
        detach();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    bool ok() const { return joystick_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down); }
    void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
    // May be called twice: the destructor calls it again after a test has unplugged the pad, and
    // the null handle ends it at once.
    void detach() {
        if (!joystick_) return;
        // The id is read while the handle is still open. Device indices shift when controllers
        // come and go, so the loop finds the device by this id and not by the index from
        // attaching.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(DesktopWindow, AGameControllerMovesPressesGoesBackPausesAndStirsAndMayComeAndGo) {
    // The offscreen window never has the focus, and SDL drops a controller's
    // input for a game in the background.
    ScopedEnv background("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    openGame();
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    frames(3);  // the controller arrives while the game runs
    struct Case {
        SDL_GameControllerButton button;
        Key key;
    };
    // B last: the back key let go in the main menu quits the game.
    for (const Case c : {Case{SDL_CONTROLLER_BUTTON_A, Key::Press},
                         Case{SDL_CONTROLLER_BUTTON_START, Key::Pause}, Case{SDL_CONTROLLER_BUTTON_Y, Key::Stir},
                         Case{SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
                         Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
                         Case{SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up}, Case{SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down}}) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        // Each button is followed over three frames: going down in the first, held in the second,
        // and going up once it is let go.
        pad.button(c.button, true);
        frames(1);
        EXPECT_TRUE(input().keyWentDown(c.key));
        if (c.key == Key::Stir) {
            EXPECT_GT(glm::length(input().acceleration()), 2.0f) << "Y shakes as S does";
        }
        frames(1);
        EXPECT_TRUE(input().keyHeld(c.key));
        pad.button(c.button, false);
        frames(1);
        EXPECT_TRUE(input().keyWentUp(c.key));
    }
    // The left stick: its slant for the cursor, and arrow-like steps for menus.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // SDL counts a stick's vertical axis downwards, while the game's points up, so the lowest raw
    // value has to arrive as +1.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away: up
    frames(1);
    EXPECT_NEAR(input().stick().x, 1.0f, 1e-3f);
    EXPECT_NEAR(input().stick().y, 1.0f, 1e-3f);
    EXPECT_TRUE(input().keyHeld(Key::Right));
    EXPECT_TRUE(input().keyHeld(Key::Up));
    EXPECT_FALSE(input().keyHeld(Key::Left));
    // A little off the middle is the stick at rest.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);
    // 3000 of 32767 is about 0.09 of the way. That must read as exactly zero and hold no
    // direction, or a worn stick would make the cursor drift.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -3000);
    frames(1);
    EXPECT_EQ(input().stick(), Vec2(0.0f));
    EXPECT_FALSE(input().keyHeld(Key::Right));
    EXPECT_FALSE(input().keyHeld(Key::Up));
    // The d-pad and the stick holding one direction: it stays held until both let go.
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    frames(1);
    // The d-pad lets go while the stick is still fully to the left. If each source cleared the key
    // by itself, the direction would be lost here.
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    frames(1);
    EXPECT_TRUE(input().keyHeld(Key::Left));
    // Unplugged while held: everything it held is let go, and the game goes on.
    // (Stir, not A: in the menu A would press the control the focus is on.)
    pad.button(SDL_CONTROLLER_BUTTON_Y, true);
    frames(1);
    ASSERT_TRUE(input().keyHeld(Key::Stir));
    // Y is down and the stick is still left from the step before. No release is sent for either,
    // so the game has to clear both when the device disappears.
    pad.detach();
    frames(2);
    EXPECT_FALSE(input().keyHeld(Key::Stir));
    EXPECT_FALSE(input().keyHeld(Key::Left));
    EXPECT_EQ(input().stick(), Vec2(0.0f));
    // And a controller plugged in again works as the first did.
    VirtualPad again;
    // The first pad is still in scope but already detached, so this one is the sole virtual
    // controller.
    ASSERT_TRUE(again.ok());
    frames(2);
    again.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    frames(1);
    EXPECT_TRUE(input().keyWentDown(Key::Down));
    again.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    frames(1);
    again.button(SDL_CONTROLLER_BUTTON_B, true);
    frames(1);
    EXPECT_TRUE(input().keyWentDown(Key::Back));
    again.button(SDL_CONTROLLER_BUTTON_B, false);
    frames(1);
    EXPECT_TRUE(engine->app().quitRequested()) << "B is the back key: in the menu it quits";
}

// Losing the focus or being minimised is told to the game for one frame (it
// pauses play then), and lets go of whatever was held.
TEST_F(DesktopWindow, FocusLostOrMinimisedIsToldOnceAndLetsGoOfWhatWasHeld) {
    openGame();
    // Both ways of leaving run through the same steps in one game, so the second round also shows
    // that the first left nothing stuck.
    for (Uint8 away : {Uint8(SDL_WINDOWEVENT_FOCUS_LOST), Uint8(SDL_WINDOWEVENT_MINIMIZED)}) {
        key(SDLK_SPACE, true);
        key(SDLK_LEFT, true);
        frames(1);
        ASSERT_TRUE(input().keyHeld(Key::Press));
        EXPECT_FALSE(input().focusWentAway());
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = display->windowId();
        e.window.event = away;
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        frames(1);
        EXPECT_TRUE(input().focusWentAway()) << int(away);
        if (away == SDL_WINDOWEVENT_FOCUS_LOST) {
            EXPECT_FALSE(input().keyHeld(Key::Press));
            EXPECT_FALSE(input().keyHeld(Key::Left));
        }
        frames(1);
        EXPECT_FALSE(input().focusWentAway()) << "told once";
        // The event is used again with a new kind, which brings the window back before the next
        // round.
        e.window.event = SDL_WINDOWEVENT_RESTORED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        // The keys are released here although the game may have let go of them already. Otherwise
        // the next round's presses would not start from a key that is up.
        key(SDLK_SPACE, false);
        key(SDLK_LEFT, false);
        frames(2);
    }
}

// Stage 1 from its first gem to stage 2's message with a controller alone: the
// d-pad steers the drawn cursor, A held swipes.
TEST_F(DesktopWindow, StageOneIsPlayedThroughToStageTwosMessageWithAControllerAlone) {
    ScopedEnv background("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    openGame();
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    frames(3);
    // The shared play helpers run frames through this. It pumps SDL's events and moves the cursor
    // in each one; without that, the pad's buttons would never reach the game.
    auto play = [&](int n) { frames(n); };
    GlobalObjects* globals = findGlobalObjects(*engine);
    ASSERT_TRUE(globals && main);
    test::startStageOne(*main, *globals, play);
    // Translates the player's keys into pad buttons, so the same player that plays by keyboard can
    // play by controller. Keys other than these five are ignored.
    auto button = [&](Key k, bool down) {
        switch (k) {
            case Key::Left: pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, down); break;
            case Key::Right: pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, down); break;
            case Key::Up: pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, down); break;
            case Key::Down: pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, down); break;
            case Key::Press: pad.button(SDL_CONTROLLER_BUTTON_A, down); break;
            default: break;
        }
    };
    test::KeyedPlayer player{*engine, *main, *globals, play, button};
    EXPECT_TRUE(player.playUntilMessageOf(2)) << "after " << player.chains << " chains";
    EXPECT_GT(globals->current_score, 0);
}

// The offscreen driver's desktop is 1024x768.
TEST_F(DesktopWindow, TheFirstWindowTakesNineTenthsOfTheDesktopsHeightAt9To16) {
    // Video is started here to ask for the desktop's size before a window exists. SDL counts the
    // starts, so closing the windows below does not end it before the matching call at the end.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    WindowOptions first;
    // Marks the configured size as a default and not a wish, so the 540 by 700 from config() gives
    // way to a size taken from the desktop.
    first.sizeAsked = false;
    display = WindowDisplay::open(config(), first);
    ASSERT_TRUE(display);
    EXPECT_EQ(display->height(), int(0.9f * float(usable.h)));
    // With 768 usable rows the height is 691, cut down from 691.2, and the width is 691 * 9 / 16 =
    // 388. Multiplying before dividing matters in whole numbers: 9 / 16 alone would be 0.
    EXPECT_EQ(display->width(), display->height() * 9 / 16);
    display.reset();
    // A size asked for is taken as it is.
    display = WindowDisplay::open(config(400, 600));
    EXPECT_EQ(display->width(), 400);
    EXPECT_EQ(display->height(), 600);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(DesktopWindow, TheWindowOpensWhereItWasLeftUnlessThatIsOffEveryScreen) {
    WindowOptions kept;
    kept.remembered = WindowPlacement{120, 35, 540, 700, true, false};
    display = WindowDisplay::open(config(), kept);
    ASSERT_TRUE(display);
    window = SDL_GetWindowFromID(display->windowId());
    // The starting values differ from the expected ones, so a call that fills in nothing cannot
    // pass for success.
    int x = -1, y = -1;
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 35);
    // Moved and resized, it reports where it is now, to be kept.
    SDL_SetWindowPosition(window, 200, 50);
    SDL_SetWindowSize(window, 600, 720);
    // An engine without the game's scene is enough here, as just the window's place and size are
    // looked at.
    EngineConfig c;
    c.audio = std::make_unique<RecordingAudioDevice>();
    engine = std::make_unique<Engine>(std::move(c));
    display->attach(*engine);
    SDL_Delay(750);  // past the settling of the opening
    display->pumpEvents(*engine);
    WindowPlacement now = display->placement();
    EXPECT_EQ(now.x, 200);
    EXPECT_EQ(now.y, 50);
    EXPECT_EQ(now.width, 600);
    EXPECT_EQ(now.height, 720);
    EXPECT_FALSE(now.fullscreen);
    // Fullscreen is kept as such, and the window's own size with it.
    display->toggleFullscreen();
    display->pumpEvents(*engine);
    now = display->placement();
    EXPECT_TRUE(now.fullscreen);
    // The size reported is the one the window had before going fullscreen, not the desktop's.
    // Leaving fullscreen in a later run can then return to a window of 600 by 720.
    EXPECT_EQ(now.width, 600);
    EXPECT_EQ(now.height, 720);
    // The first window is closed, engine before display, so that the next opening starts afresh
    // from the remembered placement alone.
    engine.reset();
    display.reset();

    // A monitor unplugged since: the window opens on the screen, centred.
    kept.remembered = WindowPlacement{5000, 3000, 540, 700, true, false};
    display = WindowDisplay::open(config(), kept);
    ASSERT_TRUE(display);
    SDL_GetWindowPosition(SDL_GetWindowFromID(display->windowId()), &x, &y);
    SDL_Rect b;
    SDL_GetDisplayBounds(0, &b);
    EXPECT_LT(x, b.w);
    EXPECT_LT(y, b.h);
}

}  // namespace
}  // namespace plk
