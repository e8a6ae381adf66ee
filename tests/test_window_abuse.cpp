// The game in a real SDL window (SDL's offscreen video driver: a window with its
// own pixels and event queue, no screen needed) under input no player should
// send but some window system will: sizes from 1x1 to 8000x8000, minimise and
// restore with the picture lost, the focus lost halfway through a swipe, and
// tens of thousands of events in one frame.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/desktop/window_display.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"
#include "tests/live_gems.h"

namespace plk {
namespace {

bool offscreenVideoThere() {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        if (!SDL_strcmp(SDL_GetVideoDriver(i), "offscreen")) return true;
    return false;
}

// SDL's offscreen driver for this suite only; the variable is put back after.
class OffscreenVideo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* was = std::getenv("SDL_VIDEODRIVER");
        saved_ = was ? std::make_unique<std::string>(was) : nullptr;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    static void TearDownTestSuite() {
        if (saved_) setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
        saved_.reset();
    }
    void SetUp() override {
        if (!offscreenVideoThere()) GTEST_SKIP() << "this SDL has no offscreen video driver";
    }
    static std::unique_ptr<WindowDisplay> open(int w, int h, bool sayWhenFitted = false, bool fit = true) {
        DisplayConfig dc;
        dc.fitToDesktop = fit;
        dc.width = w;
        dc.height = h;
        dc.vsync = false;
        dc.sayWhenFitted = sayWhenFitted;
        dc.assetsDir = PLK_TEST_ASSETS_DIR;
        return WindowDisplay::open(dc);
    }

private:
    static inline std::unique_ptr<std::string> saved_;
};

// The window's own pixels as it shows them, in the picture's layout (RGBA, top row
// first); alpha is left out, a window shows none.
std::vector<std::uint32_t> shownPixels(SDL_Window* window) {
    std::vector<std::uint32_t> out;
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
    if (!rgba) return out;
    out.resize(size_t(rgba->w) * size_t(rgba->h));
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x)
            out[size_t(y) * size_t(rgba->w) + size_t(x)] =
                static_cast<const std::uint32_t*>(rgba->pixels)[size_t(y) * size_t(rgba->pitch / 4) + size_t(x)] | 0xffu;
    SDL_FreeSurface(rgba);
    return out;
}

std::vector<std::uint32_t> opaque(const Picture& p) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) out.push_back(p.at(x, y) | 0xffu);
    return out;
}

TEST_F(OffscreenVideo, ASizeLargerThanTheScreenShrinksToFitWithOneMessageAndNoWindowIsTooSmall) {
    ::testing::internal::CaptureStderr();
    auto big = open(3000, 3000, true);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(big);
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    EXPECT_LE(big->width(), usable.w);
    EXPECT_LE(big->height(), usable.h);
    EXPECT_EQ(big->width(), big->height()) << "the shape is kept";
    EXPECT_NE(said.find("3000x3000"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    big.reset();

    // The default size is shrunk without a word; a small one grows to the least.
    ::testing::internal::CaptureStderr();
    auto quiet = open(3000, 3000, false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    quiet.reset();
    ::testing::internal::CaptureStderr();
    auto small = open(100, 100, true);
    const std::string grown = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 320);
    EXPECT_EQ(small->height(), 480);
    EXPECT_NE(grown.find("320x480"), std::string::npos) << grown;

    // Nor can it be made smaller afterwards.
    SDL_Window* w = SDL_GetWindowFromID(small->windowId());
    ASSERT_TRUE(w);
    SDL_SetWindowSize(w, 10, 10);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    EXPECT_EQ(ww, 320);
    EXPECT_EQ(wh, 480);
}

// The game's scene in a window, unpaused, gravity off so gems stay where they are put.
class AbusedWindow : public OffscreenVideo {
protected:
    std::unique_ptr<WindowDisplay> display;
    SDL_Window* window = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessRunner> run;
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;

    void SetUp() override {
        OffscreenVideo::SetUp();
        if (IsSkipped()) return;
        display = open(540, 960, false, false);  // taller than the offscreen screen
        ASSERT_TRUE(display);
        ASSERT_EQ(display->height(), 960);
        window = SDL_GetWindowFromID(display->windowId());
        ASSERT_TRUE(window);
        EngineConfig c = test::withGameAssets();
        c.prefs = Preferences::inMemory();
        c.audio = std::make_unique<RecordingAudioDevice>();
        c.screenWidth = display->width();
        c.screenHeight = display->height();
        engine = std::make_unique<Engine>(std::move(c));
        run = std::make_unique<HeadlessRunner>(*engine);
        display->attach(*engine);
        main = buildGameScene(*engine, {}).main;
        frames(1);
        globals = findOrCreateGlobalObjects(*engine);
    }
    void TearDown() override {
        engine.reset();
        display.reset();
    }
    // Frames as the window's loop runs them: its events, then the frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            display->pumpEvents(*engine);
            run->frames(1);
        }
    }
    void push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void windowEvent(Uint8 what, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = display->windowId();
        e.window.event = what;
        e.window.data1 = data1;
        e.window.data2 = data2;
        push(e);
    }
    // Game pixels (y up) to window points (y down); the offscreen window has one pixel a point.
    void mouse(Uint32 type, Vec2 at, Uint32 state = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = display->windowId();
            e.motion.x = int(at.x);
            e.motion.y = display->height() - int(at.y);
            e.motion.state = state;
        } else {
            e.button.windowID = display->windowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = int(at.x);
            e.button.y = display->height() - int(at.y);
        }
        push(e);
    }
    Vec2 screen(const Gem* g) { return Vec2(engine->mainCamera()->worldToScreenPoint(g->gameObject().position())); }
    std::vector<Gem*> threeRedGems() {
        globals->pause = false;
        engine->physics2d().setGravity({0.0f, 0.0f});
        std::vector<Gem*> gems;
        for (int i = 0; i < 3; ++i)
            gems.push_back(test::putLiveGem(*engine, *main, "red", Vec3(0.95f * float(i - 1), -2.0f, 0.0f),
                                            "red " + std::to_string(i)));
        frames(1);
        return gems;
    }
    // What the window shows is what the frame is when drawn whole.
    void expectShowsTheWholeFrame(const char* when) {
        const std::vector<std::uint32_t> shown = shownPixels(window);
        const std::vector<std::uint32_t> whole = opaque(display->capture());
        ASSERT_EQ(shown.size(), whole.size()) << when;
        size_t differ = 0;
        for (size_t i = 0; i < shown.size(); ++i) differ += shown[i] != whole[i];
        EXPECT_EQ(differ, 0u) << when << ": pixels the window shows wrong";
    }
};

TEST_F(AbusedWindow, ResizedToOnePixelAndToEightThousandTheGameGoesOn) {
    // A window system that ignores the least size it was told.
    SDL_SetWindowMinimumSize(window, 1, 1);
    struct Size { int w, h; };
    for (Size s : {Size{1, 1}, Size{1, 960}, Size{540, 1}, Size{8000, 8000}, Size{540, 960}}) {
        SDL_SetWindowSize(window, s.w, s.h);
        windowEvent(SDL_WINDOWEVENT_RESIZED, s.w, s.h);
        const double before = engine->time().time();
        frames(3);
        EXPECT_GT(engine->time().time(), before) << s.w << "x" << s.h;
        EXPECT_EQ(display->width(), s.w);
        EXPECT_EQ(display->height(), s.h);
        EXPECT_EQ(engine->screen().width(), s.w);
        EXPECT_EQ(engine->screen().height(), s.h);
    }
    expectShowsTheWholeFrame("back at 540x960");
}

TEST_F(AbusedWindow, MinimisedTheGameRunsUndrawnAndRestoredItShowsTheWholeFrame) {
    frames(60);
    expectShowsTheWholeFrame("the menu");
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frames(1);
    EXPECT_GT(display->minFrameSeconds(), 0.0) << "a minimised window without vsync would spin";
    // The window system let go of what the window showed.
    SDL_Surface* s = SDL_GetWindowSurface(window);
    ASSERT_TRUE(s);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 255));
    const double before = engine->time().time();
    frames(30);
    EXPECT_NEAR(engine->time().time() - before, 0.5, 0.02);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_EXPOSED);
    frames(1);
    EXPECT_EQ(display->minFrameSeconds(), 0.0);
    expectShowsTheWholeFrame("restored");
}

TEST_F(AbusedWindow, FocusLostHalfwayThroughASwipeEndsTheChainAsARelease) {
    const std::vector<Gem*> gems = threeRedGems();
    const int before = globals->current_score;
    mouse(SDL_MOUSEBUTTONDOWN, screen(gems[0]));
    frames(1);
    for (size_t i = 1; i < gems.size(); ++i) {
        mouse(SDL_MOUSEMOTION, screen(gems[i]), SDL_BUTTON_LMASK);
        frames(2);
    }
    ASSERT_EQ(main->current_chain.size(), 3u);
    ASSERT_TRUE(main->mouse_down);
    // Another window takes the focus; this one never hears the button go up.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(1);
    EXPECT_FALSE(engine->input().pointerHeld());
    EXPECT_FALSE(main->mouse_down);
    EXPECT_EQ(globals->current_score - before, 600) << "the chain of three is scored as released";
    ASSERT_TRUE(run->runUntil(
        [&] {
            display->pumpEvents(*engine);
            return !main->chain_in_progress && !main->resolve_chain && main->current_chain.empty();
        },
        120))
        << "the chain is stuck";
    frames(30);
    EXPECT_EQ(globals->current_score - before, 600 + 30) << "and its gems dissolved";
    // The release that comes late, once the focus is back, changes nothing.
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    mouse(SDL_MOUSEBUTTONUP, Vec2(270.0f, 480.0f));
    const int after = globals->current_score;
    frames(5);
    EXPECT_EQ(globals->current_score, after);
    EXPECT_FALSE(main->chain_in_progress);
}

TEST_F(AbusedWindow, TensOfThousandsOfEventsInOneFrameAreTakenAndTheGameGoesOn) {
    const std::vector<Gem*> gems = threeRedGems();
    const Vec2 last(123.0f, 456.0f);
    // Presses and releases, moves, keys and size changes, more than SDL's queue
    // holds at once: what does not fit is refused by SDL, not by the game.
    int pushed = 0;
    for (int i = 0; i < 70000; ++i) {
        SDL_Event e{};
        switch (i % 5) {
            case 0:
            case 1:
                e.type = i % 2 ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
                e.button.windowID = display->windowId();
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = i % 540;
                e.button.y = i % 960;
                break;
            case 2:
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = display->windowId();
                e.motion.x = (i * 7) % 540;
                e.motion.y = (i * 13) % 960;
                e.motion.xrel = 40;
                e.motion.state = SDL_BUTTON_RMASK;  // shaking
                break;
            case 3:
                e.type = i % 2 ? SDL_KEYUP : SDL_KEYDOWN;
                e.key.keysym.sym = SDLK_2;
                break;
            case 4:
                e.type = SDL_WINDOWEVENT;
                e.window.windowID = display->windowId();
                e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
                e.window.data1 = 540;
                e.window.data2 = 960;
                break;
        }
        pushed += SDL_PushEvent(&e) == 1;
    }
    EXPECT_GT(pushed, 30000);
    frames(1);
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0) << "all taken in one frame";
    EXPECT_EQ(display->width(), 540);

    // Presses and releases on the gems by the thousand, the last a release.
    for (int i = 0; i < 30000; ++i) mouse(i % 2 ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN, screen(gems[size_t(i) % 3]));
    mouse(SDL_MOUSEMOTION, last);
    frames(1);
    EXPECT_EQ(engine->input().pointerPosition(), last);
    EXPECT_TRUE(engine->input().pointerWentDown());
    EXPECT_TRUE(engine->input().pointerWentUp());
    frames(1);
    EXPECT_FALSE(engine->input().pointerHeld());
    frames(120);
    EXPECT_FALSE(main->mouse_down);
    EXPECT_FALSE(main->chain_in_progress) << "no chain is left hanging";
    EXPECT_EQ(display->width(), 540);
    expectShowsTheWholeFrame("after the flood");
}

}  // namespace
}  // namespace plk
