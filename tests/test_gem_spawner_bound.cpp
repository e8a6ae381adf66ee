// The keyboard spawner held down in a stage of the real scene: it pours gems in
// until the field holds the stage's maximum plus its margin, and no further.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/main.h"
#include "gems/gem.h"
#include "gems/gem_spawner.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"

using namespace plk;

namespace {

struct HeldSpawner : ::testing::Test {
    Engine engine{test::withGameAssets()};
    HeadlessRunner run{engine};
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;

    void SetUp() override {
        main = buildGameScene(engine, {}).main;
        run.frames(1);
        globals = findOrCreateGlobalObjects(engine);
        globals->current_stage = 25;
        main->NewGame(false, false, false);
        globals->pause = false;
        globals->main_menu = false;
        main->main_menu_window->setActive(false);
    }
    // Every gem the spawner made that is still there, and the controller's.
    int gemsInField() {
        int n = static_cast<int>(main->live_gems.size());
        for (GameObject* o : engine.roots())
            if (o->name() == "gem red" && !o->isDestroyed() && o->getComponent<Gem>()) ++n;
        return n;
    }
};

TEST_F(HeldSpawner, HoldingADigitKeyStopsAtTheStagesMaximumPlusTheMargin) {
    const int limit = main->max_gems + GemSpawner::kFieldMargin;
    run.keyDown(Key::Digit1);
    int most = 0, madeInTheFirstTenFrames = 0;
    for (int frame = 1; frame <= 600; ++frame) {
        run.frames(1);
        most = std::max(most, gemsInField());
        if (frame == 10) madeInTheFirstTenFrames = gemsInField() - static_cast<int>(main->live_gems.size());
    }
    run.keyUp(Key::Digit1);
    EXPECT_EQ(madeInTheFirstTenFrames, 10) << "a gem a frame while there is room";
    EXPECT_LE(most, limit);
    EXPECT_GE(most, limit - 1) << "the field does fill up to the bound";
}

}  // namespace
