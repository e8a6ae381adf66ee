/*
 * Builds a seeded game session for tests and takes it down again. The driver steps the game one
 * frame at a time through the runner and takes screenshots through the offscreen display.
 */
#include "tests/automation_session.h"

#include <gtest/gtest.h>

#include <ostream>

#include "app/game_services_backend.h"
#include "platform/engine.h"
#include "platform/headless/offscreen_display.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/prefs.h"
#include "state/config.h"
#include "tests/game_engine_config.h"

namespace plk::test {

AutomationSession::AutomationSession(std::uint64_t seed, int width, int height) {
    GameConfig game;
    game.seed = seed;
    game.language = "en";

    EngineConfig c = withGameAssets(dir() + "/player.sqlite");
    c.audio = std::make_unique<RecordingAudioDevice>();
    c.seed = seed;
    c.screenWidth = width;
    c.screenHeight = height;
    engine_ = std::make_unique<Engine>(std::move(c));
    setGameConfig(*engine_, game);
    makeGameServices(*engine_);
    runner_ = std::make_unique<HeadlessRunner>(*engine_);

    DisplayConfig dc;
    dc.width = width;
    dc.height = height;
    dc.assetsDir = PLK_TEST_ASSETS_DIR;
    std::string error;
    display_ = OffscreenDisplay::create(dc, &error);
    // ASSERT macros cannot be used in a constructor, so this records the failure and goes on;
    // screenshots then return false.
    if (!display_) ADD_FAILURE() << "no offscreen display: " << error;
    if (display_) display_->attach(*engine_);

    driver_ = std::make_unique<AutomationDriver>(AutomationHost{
        *engine_, [this] { runner_->frames(1); },
        [this](const std::string& path) { return display_ && display_->screenshot(path); }, true});
    scene_ = buildGameScene(*engine_, SceneConfig{});
}

AutomationSession::~AutomationSession() {
    // The driver goes first, as its callbacks use the runner and display; the engine goes last,
    // since the others were set up on it.
    driver_.reset();
    display_.reset();
    runner_.reset();
    engine_.reset();
}

}  // namespace plk::test
