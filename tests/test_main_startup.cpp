// The controller's start-up and the links the scene gives it, the main menu and the back key.
#include <gtest/gtest.h>

#include <memory>

#include "game/main.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics2d.h"
#include "platform/camera.h"
#include "platform/prefs.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/texture.h"
#include "platform/toolkit/widget.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/panel.h"
#include "scene/game_scene.h"
#include "scene/scene_wiring.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"
#include "ui/floating_messages.h"

using namespace plk;

namespace {

EngineConfig config(PlatformKind platform = PlatformKind::Android, const char* lang = "en", int w = 540,
                    int h = 960) {
    EngineConfig c = test::withGameAssets();
    c.platform = platform;
    c.systemLanguage = lang;
    c.screenWidth = w;
    c.screenHeight = h;
    return c;
}

// The engine is declared first because the runner is bound to it. Building the scene runs no
// frame, so a test can still write preferences, saved records or globals between the constructor
// and start(), and the controller meets them in its first frame.
struct Game {
    Engine engine;
    HeadlessRunner run{engine};
    GameScene scene;
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;

    explicit Game(EngineConfig c = config(), SceneConfig sc = {}) : engine(std::move(c)) {
        scene = buildGameScene(engine, sc);
        main = scene.main;
        globals = findOrCreateGlobalObjects(engine);
    }
    void start() { run.frames(1); }
    AudioSource* music(const char* name) { return engine.find(name)->getComponent<AudioSource>(); }
    // The name must belong to at least one object, since front() needs a match.
    GameObject* obj(const char* name) { return engine.findAll(name).front(); }
    // The world x of a screen point on the field's plane.
    float worldX(float px, float py) {
        // A point on the ray has z = origin.z + t * direction.z, which is 0 at t = -origin.z /
        // direction.z. With an origin at z = -10 and a direction of z = 2, t is 5 and -10 + 5 * 2
        // = 0. The ray must not run parallel to the plane, or the division has no answer.
        Ray r = engine.mainCamera()->screenPointToRay({px, py});
        return r.at(-r.origin.z / r.direction.z).x;
    }
    float worldY(float px, float py) {
        Ray r = engine.mainCamera()->screenPointToRay({px, py});
        return r.at(-r.origin.z / r.direction.z).y;
    }
};

}  // namespace

TEST(Startup, FitsTheWallsToTheScreenForEveryAspect) {
    // Width over height is 0.5625, 0.75 and 0.45 here. The expected places are worked out anew
    // from the camera for each size, so the test holds no wall positions of its own: the side
    // walls belong 0.1 inside the screen's edges, the bottom one 0.3 below its lower edge.
    for (auto [w, h] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{1080, 2400}}) {
        Game g(config(PlatformKind::Android, "en", w, h));
        g.start();
        EXPECT_NEAR(g.obj("gem container left")->position().x, g.worldX(0, float(h)) + 0.1f, 1e-3) << w << "x" << h;
        EXPECT_NEAR(g.obj("gem container right")->position().x, g.worldX(float(w), float(h)) - 0.1f, 1e-3);
        EXPECT_NEAR(g.obj("gem container bottom")->position().y, g.worldY(float(w), 0) - 0.3f, 1e-3);
        EXPECT_TRUE(g.globals->main_menu) << "the menu opens after the walls are fitted";
    }
}

TEST(Startup, RegistersLoadsTheLifetimeCountersAndOpensTheMenu) {
    Game g;
    // Both counters are saved before the first frame, because it is the start-up that has to load
    // them into the overall fields checked below.
    g.globals->saveOverallGemsCollected(1234);
    g.globals->saveOverallPlayingTime(4321.5f);
    g.start();
    EXPECT_EQ(g.globals->main.get(), g.main);
    EXPECT_EQ(g.main->global_game_object.get(), g.globals->owner());
    EXPECT_EQ(g.globals->overall_gems_collected, 1234);
    EXPECT_FLOAT_EQ(g.globals->overall_playing_time, 4321.5f);
    EXPECT_TRUE(g.main->white_plane);
    EXPECT_TRUE(g.main->audio);

    EXPECT_TRUE(g.globals->pause);
    EXPECT_TRUE(g.globals->main_menu);
    EXPECT_FALSE(g.globals->quick_game);
    EXPECT_EQ(g.globals->current_score, 0);
    EXPECT_EQ(g.globals->current_stage, 1);
    EXPECT_FALSE(g.main->spawn);
    for (auto* t : {g.main->gem_red.get(), g.main->gem_blue.get(), g.main->gem_green.get(), g.main->gem_orange.get(),
                    g.main->gem_pink.get(), g.main->gem_yellow.get(), g.main->gem_purple.get()})
        EXPECT_FALSE(t->activeSelf()) << t->name();
    EXPECT_FALSE(g.main->ingame_gui_panel->activeSelf());
    EXPECT_FALSE(g.main->initial_slash_gesture->gameObject().activeSelf());
    EXPECT_TRUE(g.music("menu")->isPlaying());
    EXPECT_FALSE(g.music("ingame")->isPlaying());

    // The windows and the logo reach their menu positions and colours.
    g.run.frames(60);
    EXPECT_NEAR(g.main->main_menu_window->localPosition().y, 0.0f, 1e-3);
    EXPECT_LT(g.main->settings_window->localPosition().y, -900.0f);
    for (auto* o : {g.main->tindle_logo.get(), g.main->button_facebook.get(), g.main->button_twitter.get()})
        EXPECT_GT(o->getComponent<ui::Widget>()->alpha(), 0.1f) << o->name();
}

TEST(Startup, CollectsOnlyActivePointsNamedExactlySpawnPoint) {
    Game g;
    g.start();
    // The loop would pass on an empty list, so the count is asserted first.
    ASSERT_EQ(g.main->spawn_points.size(), 5u);
    for (auto& p : g.main->spawn_points) {
        EXPECT_EQ(p->name(), "spawn point");
        EXPECT_TRUE(p->activeInHierarchy());
    }
    EXPECT_EQ(g.main->level_1_spawnpoints.size(), 3u);
}

TEST(Startup, TheTabletLayoutShrinksEveryTemplateOnce) {
    SceneConfig tablet;
    tablet.is_ipad = true;
    Game g(config(), tablet);
    g.start();
    // These further frames are what test the "once": a second shrinking by 0.8 would leave 0.64,
    // not 0.8.
    g.run.frames(5);
    for (auto* t : {g.main->gem_red.get(), g.main->gem_purple.get(), g.main->gem_yellow.get()})
        EXPECT_NEAR(t->localScale().x, 0.8f, 1e-6) << t->name();
    // The same template without the tablet flag keeps its full size, which shows that the 0.8
    // comes from the layout and not from the template itself.
    Game phone;
    phone.start();
    EXPECT_FLOAT_EQ(phone.main->gem_red->localScale().x, 1.0f);
}

TEST(Startup, LanguageFollowsTheSystemUnlessEnglishIsForced) {
    struct Case { const char* system; bool force; const char* expected; };
    // A language the game does not have, here French, falls back to English. The system gives its
    // code in small letters, while the game keeps it in capitals.
    for (Case c : {Case{"de", false, "DE"}, Case{"de", true, "EN"}, Case{"fr", false, "EN"}, Case{"en", false, "EN"}}) {
        SceneConfig sc;
        sc.force_english_language = c.force;
        Game g(config(PlatformKind::Android, c.system), sc);
        g.start();
        g.run.frames(1);
        EXPECT_EQ(g.globals->current_language, c.expected) << c.system << " force " << c.force;
    }
}

TEST(MainMenu, LeavesNoLiveOrChainedGemBehind) {
    Game g;
    g.start();
    // Start-up has left the template inactive. It is switched on here so that the last check can
    // show the menu switching it off again.
    g.main->gem_red->setActive(true);
    // These references are the test's own, apart from the controller's lists. Emptying the lists
    // would not clear them, so they tell whether the gems themselves are gone.
    std::vector<Ref<GameObject>> made;
    for (int i = 0; i < 6; ++i) {
        // Gems 0 to 3 go only into the live list, 4 and 5 only into the chain. No gem is in both,
        // so clearing up by way of one list alone would leave some behind.
        GameObject* clone = g.engine.clone(*g.main->gem_red, {0, float(i), 0}, identityRotation(),
                                           g.engine.find("live gems"));
        made.emplace_back(clone);
        (i < 4 ? g.main->live_gems : g.main->current_chain).emplace_back(clone->getComponent<Gem>());
    }
    g.main->spawn = true;
    // Score, stage and quick game are moved away from the menu's 0, 1 and false; otherwise the
    // checks below would pass even if nothing were reset.
    g.globals->current_score = 5000;
    g.globals->current_stage = 9;
    g.globals->quick_game = true;
    g.main->StartMainMenu();
    // The gems are looked at only after a frame has run, so the test does not ask that they vanish
    // within the call.
    g.run.frames(1);
    EXPECT_TRUE(g.main->live_gems.empty());
    EXPECT_TRUE(g.main->current_chain.empty());
    for (auto& m : made) EXPECT_FALSE(m);
    EXPECT_EQ(g.globals->current_score, 0);
    EXPECT_EQ(g.globals->current_stage, 1);
    EXPECT_FALSE(g.globals->quick_game);
    EXPECT_FALSE(g.main->gem_red->activeSelf());
}

TEST(MainMenu, ContinueIsEnabledOnlyWhenBothSavedRecordsLoad) {
    // None writes no record, Valid saves one through the globals, and Tampered saves one in the
    // same way and then spoils a preference entry.
    enum Save { None, Valid, Tampered };
    struct Case { Save stage, score; bool enabled; };
    for (Case c : {Case{None, None, false}, Case{Valid, Valid, true}, Case{Valid, None, false},
                   Case{None, Valid, false}, Case{Tampered, Valid, false}, Case{Valid, Tampered, false}}) {
        Game g;
        auto& prefs = g.engine.prefs();
        if (c.stage != None) g.globals->saveCurrentStage(7);
        if (c.score != None) g.globals->saveScore(12000);
        // The two records are spoilt differently: one entry is overwritten with a wrong value, the
        // other is removed. Either must be enough to disable Continue, though the other record is
        // valid.
        if (c.stage == Tampered) prefs.setString("gcmd5", "0");
        if (c.score == Tampered) prefs.deleteKey("tmd5");
        // The first frame opens the menu and settles the button's state, so the records have to be
        // written and spoilt before it.
        g.start();
        ASSERT_TRUE(g.main->button_main_menu_continue);
        EXPECT_EQ(g.main->button_main_menu_continue->isEnabled, c.enabled) << int(c.stage) << "/" << int(c.score);
        EXPECT_TRUE(g.main->button_main_menu_new_game->isEnabled);
    }
}

TEST(MainMenu, ShowsTheServiceControlsOnlyWhereTheServiceExists) {
    struct Case { PlatformKind platform; bool service; };
    for (Case c : {Case{PlatformKind::Android, true}, Case{PlatformKind::IPhone, true},
                   Case{PlatformKind::Desktop, false}}) {
        Game g(config(c.platform));
        g.start();
        EXPECT_EQ(g.main->button_main_menu_leaderboards_object->activeSelf(), c.service);
        EXPECT_EQ(g.main->button_main_menu_achievements_object->activeSelf(), c.service);
        // The settings control exists twice, and exactly one of the two is shown: this one beside
        // the service's controls, the centre one where there is no service.
        EXPECT_EQ(g.main->button_main_menu_settings_object->activeSelf(), c.service);
        EXPECT_EQ(g.main->button_main_menu_settings_center_object->activeSelf(), !c.service);
    }
}

TEST(MainMenu, MenuMusicStartsAtTheStoredVolumeAndTheInGameMusicStops) {
    Game g;
    g.engine.prefs().setFloat("music volume", 0.25f);
    g.start();
    // Start-up leaves this music silent, so it is started by hand to give the menu something to
    // stop. No frame runs after StartMainMenu, so the switch must be done when the call returns.
    g.music("ingame")->play();
    g.main->StartMainMenu();
    EXPECT_FALSE(g.music("ingame")->isPlaying());
    EXPECT_TRUE(g.music("menu")->isPlaying());
    EXPECT_FLOAT_EQ(g.music("menu")->volume(), 0.25f);
}

TEST(BackKey, QuitsInTheMenuAndReturnsToItOnceAGemHasLanded) {
    Game g;
    g.start();
    // Held down: nothing until it is released.
    g.run.keyDown(Key::Back);
    // The menu is open during these frames, so a key that acted on being pressed would already
    // have asked to quit.
    g.run.frames(5);
    EXPECT_FALSE(g.engine.app().quitRequested());

    // The key is still down while the state changes beneath it. What counts is the state at the
    // release: with the menu closed and a gem landed, it leads back to the menu instead of
    // quitting.
    g.globals->first_gem_has_hit_ground = true;  // a stage is being played
    g.globals->main_menu = false;
    g.globals->current_stage = 4;
    g.run.keyUp(Key::Back);
    g.run.frames(1);
    EXPECT_FALSE(g.engine.app().quitRequested());
    EXPECT_TRUE(g.globals->main_menu);
    EXPECT_FALSE(g.globals->first_gem_has_hit_ground);
    EXPECT_EQ(g.globals->current_stage, 1);

    // The release above has opened the menu again, so the same key now has its other meaning.
    g.run.keyTap(Key::Back);
    EXPECT_TRUE(g.engine.app().quitRequested()) << "the second back key quits";
}

namespace {

// Every link among the controller's fields, by its field name, through its field visitor.
struct Links {
    std::vector<std::pair<std::string, bool>> set;  // name, whether it leads somewhere
    // For a field that is a Ref this overload is the more specialised one and is chosen; every
    // other field falls to the empty one below. A list of links is not itself a Ref, so its
    // entries are not recorded.
    template <class T> void operator()(const char* name, const Ref<T>& r) { set.emplace_back(name, bool(r)); }
    template <class F> void operator()(const char*, const F&) {}
};

}  // namespace

TEST(Startup, EveryLinkOfTheControllerLeadsSomewhereOnceItHasStarted) {
    Game g;
    g.start();
    Links links;
    Main::visitFields(*g.main, links);
    // If the visitor passed over the links, the loop below would have nothing to fail on. This
    // lower bound keeps the test from passing that way.
    ASSERT_GT(links.set.size(), 30u);
    for (const auto& [name, set] : links.set) EXPECT_TRUE(set) << name;
    // The templates by colour: a swapped pair would still be non-empty.
    const std::pair<ObjectRef, const char*> gems[] = {{g.main->gem_red, "red"},       {g.main->gem_blue, "blue"},
                                                      {g.main->gem_green, "green"},   {g.main->gem_orange, "orange"},
                                                      {g.main->gem_pink, "pink"},     {g.main->gem_yellow, "yellow"},
                                                      {g.main->gem_purple, "purple"}};
    // The colour is read from the gem component on each template, so the check does not lean on
    // the objects' names.
    for (const auto& [gem, color] : gems) EXPECT_EQ(gem->getComponent<Gem>()->color, color);
    EXPECT_EQ(g.main->ingame_bonus_message_base->gameObject().name(), "ingame bonus message");
    EXPECT_EQ(g.main->messagebox_scrollable_label->gameObject().name(), "messagebox scrollable label");
}

TEST(SceneWiring, SetsFieldsByNameAndRefusesWhatDoesNotFit) {
    Engine engine;
    auto* gem = engine.createObject("a gem");
    auto* text = engine.createObject("a text")->addComponent<ui::Label>();
    auto* picture = engine.createObject("a picture")->addComponent<ui::Texture>();
    auto* main = engine.createObject("controller")->addComponent<Main>();

    SceneWiring w;
    w.set("gem_red", gem);
    w.set("messagebox_static_label", text);
    // The same object stands in the list twice, and the size of 2 checked below shows that both
    // entries are kept.
    w.set("level_1_spawnpoints", std::vector<ObjectRef>{gem, gem});
    w.set("force_english_language", true);
    w.set("pause_game_in_seconds", 2.5f);
    // Until here the values are only held by name; this call puts them into the controller's
    // fields. No scene is built and no frame runs in this test, so a filled field can only have
    // come from the wiring, and gem_blue stays empty.
    w.assignTo(*main);
    EXPECT_EQ(main->gem_red.get(), gem);
    EXPECT_EQ(main->messagebox_static_label.get(), text);
    EXPECT_EQ(main->level_1_spawnpoints.size(), 2u);
    EXPECT_TRUE(main->force_english_language);
    EXPECT_FLOAT_EQ(main->pause_game_in_seconds, 2.5f);
    EXPECT_FALSE(main->gem_blue) << "fields it was not given stay as they were";

    // The error is a piece of the message, not the whole of it. The first two cases include the
    // field's name, so the message must also say which field was at fault.
    struct Case { const char* field; SceneWiring::Value value; const char* error; };
    const Case refused[] = {
        {"gem_rde", gem, "\"gem_rde\", which is no field"},
        {"gem_red", text, "\"gem_red\" does not fit"},                  // a component for an object
        {"messagebox_static_label", picture, "does not fit"},            // a component of another class
        {"messagebox_static_label", gem, "does not fit"},                // an object for a component
        {"max_gems", 3.0f, "does not fit"},                              // a float for a whole number
        {"gemcount", true, "does not fit"},                              // a flag for a group of counters
    };
    for (const auto& c : refused) {
        // Each case has a wiring of its own with a single entry, so the error can only be about
        // that entry. The misfit shows at assignTo: set stands outside the try and has to accept
        // the value.
        SceneWiring one;
        one.set(c.field, c.value);
        try {
            one.assignTo(*main);
            ADD_FAILURE() << c.field << " was taken";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // A repeated name is refused by set itself, without waiting for assignTo. The wiring still
    // remembers gem_red although it has already been assigned, and giving the very same object
    // again makes no difference.
    EXPECT_THROW(w.set("gem_red", gem), std::logic_error) << "a field given twice";
}
