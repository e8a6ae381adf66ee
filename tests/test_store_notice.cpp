// The notice on the screen while progress is not saved: a second game beside a
// running one, a saved game from a newer version or one that cannot be used;
// none while saving works. (Saving that fails: with the failing disk's tests.)
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/prefs.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/widget.h"
#include "scene/game_scene.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"
#include "tests/test_support.h"
#include "ui/store_notice.h"

using namespace plk;
namespace fs = std::filesystem;

namespace {

// One running game built around a given store, with the notice added to its scene. The runner is
// constructed from a reference to the engine, so the engine is declared first: members are
// destroyed in reverse order and the runner goes before what it refers to.
struct Game {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessRunner> run;
    StoreNotice* notice = nullptr;
    explicit Game(std::unique_ptr<Preferences> prefs, const std::string& language = "en") {
        EngineConfig c = test::withGameAssets();
        c.prefs = std::move(prefs);
        c.systemLanguage = language;
        engine = std::make_unique<Engine>(std::move(c));
        run = std::make_unique<HeadlessRunner>(*engine);
        buildGameScene(*engine, {});
        notice = StoreNotice::addTo(*engine);
        // The tests read the label as it stands after these two frames; nothing steps the game
        // again.
        run->frames(2);
    }
    ui::Label* label() {
        GameObject* o = engine->find("store notice text");
        return o ? o->getComponent<ui::Label>() : nullptr;
    }
    // The text on the screen, "" when the notice is not showing.
    std::string shown() {
        ui::Label* l = label();
        // A missing object, a missing label and a label hidden by itself or by a parent all read
        // as "", so a test expecting "" checks separately that the notice was made.
        return l && l->owner()->activeInHierarchy() ? l->text : "";
    }
};

struct StoreNoticeTest : ::testing::Test {
    test::TempDir dir{"plk-notice"};
    // Built from dir, so it must stay declared after it. This is only a path; no file exists until
    // a test opens a store there.
    fs::path file = dir.path / "player.sqlite";
};

TEST_F(StoreNoticeTest, NothingShowsWhileSavingWorks) {
    Game game(Preferences::openFile(file.string()));
    ASSERT_NE(game.notice, nullptr);
    EXPECT_EQ(game.shown(), "");
    Game inMemory(Preferences::inMemory());
    EXPECT_EQ(inMemory.shown(), "") << "a store in memory that nobody asked to save";
}

TEST_F(StoreNoticeTest, ASecondGameBesideARunningOneSaysSoInTheGamesLanguage) {
    // Held until the test ends, so both games below open the folder while it is in use.
    auto first = Preferences::openFile(file.string());
    Game english(Preferences::openFile(file.string()));
    EXPECT_NE(english.shown().find("already running with this data folder"), std::string::npos) << english.shown();
    Game german(Preferences::openFile(file.string()), "de");
    EXPECT_NE(german.shown().find("läuft schon mit diesem Datenordner"), std::string::npos) << german.shown();
    ui::Label* l = english.label();
    ASSERT_NE(l, nullptr);
    // Long text could run off the screen: the label may not start at a negative y, and its right
    // end gets one unit of tolerance for rounding.
    const ui::Rect r = l->screenRect();
    EXPECT_GE(r.y, 0.0f);
    EXPECT_LE(r.x + r.w, float(english.engine->screen().width()) + 1.0f) << "on the screen";
}

TEST_F(StoreNoticeTest, ASavedGameThatCannotBeUsedSaysWhy) {
    { Preferences::openFile(file.string())->setInt("stage", 2); }
    // The temporary store above is gone by the end of its statement, so the file is closed here.
    // SQLite keeps its write-ahead log under this name, and a folder now occupies it.
    fs::create_directory(file.string() + "-wal");
    Game game(Preferences::openFile(file.string()));
    EXPECT_NE(game.shown().find("player.sqlite-wal beside it is not a file"), std::string::npos) << game.shown();
    // Cleared so that the second half meets only the version number as an obstacle.
    fs::remove(file.string() + "-wal");

    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // SQLite keeps user_version in the database file and leaves its meaning to the application; 9
    // has to stay above the version the game itself writes.
    sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Game newer(Preferences::openFile(file.string()));
    EXPECT_NE(newer.shown().find("newer version"), std::string::npos) << newer.shown();
}

}  // namespace
