// The shared state: Init (volumes, platform, language, then
// sign-in), the find-or-create step, random integers and the click wait.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "state/config.h"
#include "state/global_objects.h"

using namespace plk;

namespace {

// Exercises GlobalObjects on small engines made inside each test, so no state passes from one test
// to the next. Stored settings and the game configuration are put in place before
// findOrCreateGlobalObjects, because creating the component runs Init, which reads them. The
// random tests compare counts of many draws with the shares that truncating division gives, and
// the wall tests compare positions with the camera's geometry.
struct StateTest : ::testing::Test {};

EngineConfig engineFor(PlatformKind platform, std::string language = "en") {
    EngineConfig c;
    c.platform = platform;
    c.systemLanguage = std::move(language);
    return c;
}

TEST_F(StateTest, TheCreateHookRunsInitOnAFirstRun) {
    Engine engine;
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    // Init has run in the create hook: a first run, an English system on Android.
    EXPECT_EQ(g->music_volume, 1.0f);
    EXPECT_EQ(g->sound_volume, 1.0f);
    EXPECT_EQ(g->current_language, "EN");
    EXPECT_TRUE(g->leaderboards_available);
}

TEST_F(StateTest, InitReadsTheVolumesEveryTime) {
    struct Case {
        const char* name;
        // Fills the store before the shared object exists, so that the Init run on creation
        // already sees the values.
        std::function<void(Preferences&)> store;
        float music, sound;
    };
    // The rules these rows pin down: a missing entry, one of another type and a NaN fall back to
    // 1, a negative value becomes 0, and a value above 1 becomes 1. A stored 0 is kept and not
    // mistaken for a missing entry.
    const Case cases[] = {
        {"first run", [](Preferences&) {}, 1.0f, 1.0f},
        {"both stored", [](Preferences& p) { p.setFloat("music volume", 0.25f); p.setFloat("sound volume", 0.5f); },
         0.25f, 0.5f},
        {"silence is a volume", [](Preferences& p) { p.setFloat("music volume", 0.0f); }, 0.0f, 1.0f},
        {"only sound stored", [](Preferences& p) { p.setFloat("sound volume", 0.75f); }, 1.0f, 0.75f},
        {"stored as text", [](Preferences& p) { p.setString("music volume", "0.3"); }, 1.0f, 1.0f},
        {"above full", [](Preferences& p) { p.setFloat("music volume", 7.0f); }, 1.0f, 1.0f},
        {"below zero", [](Preferences& p) { p.setFloat("sound volume", -2.0f); }, 1.0f, 0.0f},
        {"not a number", [](Preferences& p) { p.setFloat("sound volume", std::nanf("")); }, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        c.store(engine.prefs());
        // Capturing starts before the object is made, so the output of both Init runs is counted
        // together. One line is allowed for a bad stored value and none is required for a good
        // one, hence the limit of at most one.
        testing::internal::CaptureStderr();
        GlobalObjects* g = findOrCreateGlobalObjects(engine);  // the create hook runs Init
        EXPECT_EQ(g->music_volume, c.music);
        EXPECT_EQ(g->sound_volume, c.sound);
        g->Init();  // Init again (as Main's start hook does) says nothing new
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }

    // A later Init follows what the store holds now.
    Engine engine;
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    engine.prefs().setFloat("music volume", 0.4f);
    // A value held only in memory; Init must replace it with the stored 0.4.
    g->music_volume = 0.9f;
    g->Init();
    EXPECT_EQ(g->music_volume, 0.4f);
    // With the entry gone, Init goes back to the default of 1 and does not keep the 0.4 it read
    // before.
    engine.prefs().deleteKey("music volume");
    g->Init();
    EXPECT_EQ(g->music_volume, 1.0f);
}

TEST_F(StateTest, LanguageFollowsTheSystemOrTheOverride) {
    struct Case {
        const char* system;
        const char* override_;
        const char* expected;
    };
    // A non-empty override beats the system language, and a language other than German ends as
    // "EN". Case is ignored and a region suffix is accepted, so "de_AT" gives "DE", but "des" does
    // not: sharing the first two letters is not enough.
    const Case cases[] = {
        {"de", "", "DE"}, {"fr", "", "EN"}, {"en", "", "EN"}, {"es", "", "EN"},
        {"fr", "de", "DE"}, {"de", "en", "EN"}, {"en", "DE", "DE"}, {"en", "de_AT", "DE"}, {"en", "des", "EN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " / " + c.override_);
        GameConfig config;
        config.language = c.override_;
        Engine engine(engineFor(PlatformKind::Android, c.system));
        // Has to come before the object is created, since the Init run at that moment already
        // reads the override.
        setGameConfig(engine, config);
        GlobalObjects* g = findOrCreateGlobalObjects(engine);
        EXPECT_EQ(g->current_language, c.expected);
        g->current_language = "XX";  // Init starts from "EN" every time
        g->Init();
        EXPECT_EQ(g->current_language, c.expected);
    }
}

TEST_F(StateTest, LeaderboardsAvailableByPlatform) {
    const std::map<PlatformKind, bool> cases = {{PlatformKind::Android, true},
                                                {PlatformKind::IPhone, true},
                                                {PlatformKind::Editor, true},
                                                {PlatformKind::Desktop, false}};
    for (auto [platform, expected] : cases) {
        SCOPED_TRACE(platformName(platform));
        Engine engine(engineFor(platform));
        EXPECT_EQ(findOrCreateGlobalObjects(engine)->leaderboards_available, expected);
    }
}

TEST_F(StateTest, FindOrCreateMakesOneSurvivingObject) {
    Engine engine;
    EXPECT_EQ(engine.find("global_game_object"), nullptr);
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    ASSERT_NE(g, nullptr);
    GameObject& o = g->gameObject();
    EXPECT_EQ(o.name(), "global_game_object");
    EXPECT_TRUE(o.survivesSceneLoads());
    EXPECT_EQ(findOrCreateGlobalObjects(engine), g);

    // An ordinary object as a control: its loss shows that the unload really clears the scene, so
    // the shared object's survival means something.
    engine.createObject("white plane");
    engine.unloadScene();
    EXPECT_EQ(engine.find("white plane"), nullptr);
    EXPECT_EQ(findOrCreateGlobalObjects(engine), g);
    EXPECT_EQ(engine.findAll("global_game_object").size(), 1u);
}

TEST_F(StateTest, FindOrCreateTakesTheScenesObject) {
    Engine engine;
    engine.prefs().setFloat("sound volume", 0.2f);
    // The scene made it, with scene-configured fields, and did not mark it.
    GameObject* made = engine.createObject("global_game_object");
    GlobalObjects* scene = made->addComponent<GlobalObjects>();
    // Differs from the constructed value, so finding it again below shows that the component was
    // taken over as it stood and not replaced or reset.
    scene->is_ipad = true;
    EXPECT_EQ(scene->sound_volume, 0.2f);  // its create hook ran Init at once

    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    EXPECT_EQ(g, scene);
    EXPECT_TRUE(g->is_ipad);
    EXPECT_TRUE(made->survivesSceneLoads());

    // An object of that name without the component is given one.
    Engine other;
    GameObject* bare = other.createObject("global_game_object");
    GlobalObjects* added = findOrCreateGlobalObjects(other);
    EXPECT_EQ(&added->gameObject(), bare);
    EXPECT_EQ(other.findAll("global_game_object").size(), 1u);
}

// ---- getRandomInteger ----

std::map<int, int> histogram(GlobalObjects& g, int min, int max, int draws) {
    std::map<int, int> h;
    // A missing key starts at zero, so the map's size is the number of distinct values drawn.
    // Reading h[v] later for a value that was not drawn adds it, so size checks belong before such
    // reads.
    for (int i = 0; i < draws; ++i) ++h[g.getRandomInteger(min, max)];
    return h;
}

struct RandomTest : StateTest {
    // The shared state of an engine configured with a seed.
    GlobalObjects* seeded(Engine& engine, std::uint64_t seed = 12345) {
        GameConfig config;
        config.seed = seed;
        setGameConfig(engine, config);
        return findOrCreateGlobalObjects(engine);
    }
};

TEST_F(RandomTest, ZeroToZeroIsAlwaysZero) {
    Engine engine;
    // A draw picks a number from min * 1000 up to, but not including, max * 1000 + 1000 and
    // divides it by 1000. For 0 and 0 that is 0 to 999, which gives 0 throughout.
    auto h = histogram(*seeded(engine), 0, 0, 1000);
    EXPECT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0], 1000);
}

TEST_F(RandomTest, ZeroTo150IsUniformOverEveryValue) {
    Engine engine;
    // Gives an expected count of 1000 per value, the figure the chi-square sum uses.
    const int draws = 151 * 1000;
    auto h = histogram(*seeded(engine), 0, 150, draws);
    // Fatal, because a value that was not drawn has no entry and the sum below would pass over it
    // in silence.
    ASSERT_EQ(h.size(), 151u);
    EXPECT_EQ(h.begin()->first, 0);
    EXPECT_EQ(h.rbegin()->first, 150);
    // Chi-square with 150 degrees of freedom; 220 is beyond the 99.9th percentile.
    double chi2 = 0.0;
    // A value drawn 1040 times adds 40 * 40 / 1000 = 1.6.
    for (auto [v, n] : h) chi2 += (n - 1000.0) * (n - 1000.0) / 1000.0;
    EXPECT_LT(chi2, 220.0);
}

TEST_F(RandomTest, RangeAcrossZeroFavoursZeroAsTruncationDoes) {
    Engine engine;
    // [-250000, 251000) has 501000 values: 0 gets 1999 of them, -250 only one.
    auto h = histogram(*seeded(engine), -250, 250, 501000);
    EXPECT_GE(h.begin()->first, -250);
    EXPECT_LE(h.rbegin()->first, 250);
    // There are as many draws as numbers in the range, so a result's expected count is how many
    // numbers truncate to it. For 0 these are -999 to 999.
    EXPECT_NEAR(h[0], 1999, 150);
    // Only -250000 itself gives -250, so one hit is expected; the limit leaves room for chance.
    EXPECT_LE(h[-250], 8);
    // These results come from 1000 numbers each, for example -249999 to -249000 for -249 and
    // 250000 to 250999 for 250. The tolerance is about four standard deviations, the deviation
    // being near 32.
    for (int v : {-249, -100, -1, 1, 100, 249, 250}) EXPECT_NEAR(h[v], 1000, 130) << v;
}

TEST_F(RandomTest, BoundsInTheMillionsAndAtTheEdgesOfInt) {
    Engine engine;
    GlobalObjects& g = *seeded(engine);
    int lowSeen = INT_MAX, highSeen = INT_MIN;
    for (int i = 0; i < 20000; ++i) {
        const int v = g.getRandomInteger(8640000, 17280000);
        ASSERT_GE(v, 8640000);
        ASSERT_LE(v, 17280000);
        lowSeen = std::min(lowSeen, v);
        highSeen = std::max(highSeen, v);
    }
    // Spread over the range, not bunched at one end.
    EXPECT_LT(lowSeen, 8640000 + 10000);
    EXPECT_GT(highSeen, 17280000 - 10000);

    // No product overflows, whatever the 32-bit bounds: the whole range of int is
    // drawn from evenly. Scaled in 32 bits, both ends would wrap to 0 and every draw
    // would come out the same.
    int negatives = 0;
    lowSeen = INT_MAX, highSeen = INT_MIN;
    for (int i = 0; i < 1000; ++i) {
        const int v = g.getRandomInteger(INT_MIN, INT_MAX);
        negatives += v < 0;
        lowSeen = std::min(lowSeen, v);
        highSeen = std::max(highSeen, v);
    }
    EXPECT_NEAR(negatives, 500, 80);
    EXPECT_LT(lowSeen, INT_MIN / 10 * 9);
    EXPECT_GT(highSeen, INT_MAX / 10 * 9);
    EXPECT_EQ(g.getRandomInteger(INT_MAX, INT_MAX), INT_MAX);
}

TEST_F(RandomTest, NegativeBoundsTruncateTowardZero) {
    Engine engine;
    GlobalObjects& g = *seeded(engine);
    // [-5000, -4000): only -5000 gives -5; the other 999 values truncate to -4.
    auto h = histogram(g, -5, -5, 10000);
    // About 10 of the 10000 draws should be -5. The check is an upper limit, so a run without any
    // would pass too.
    EXPECT_LE(h.size(), 2u);
    // count() is used because h[-3] would insert the key it asks about.
    EXPECT_EQ(h.count(-3), 0u);
    EXPECT_GT(h[-4], 9900);
    for (int i = 0; i < 100; ++i) {
        const int v = g.getRandomInteger(INT_MIN, INT_MIN);
        // The same truncation at the edge: only INT_MIN * 1000 itself gives INT_MIN, and the 999
        // numbers above it give INT_MIN + 1.
        ASSERT_TRUE(v == INT_MIN || v == INT_MIN + 1) << v;
    }
}

TEST_F(RandomTest, ReversedBoundsGiveTheMinimum) {
    Engine engine;
    GlobalObjects& g = *seeded(engine);
    // With max one below min the scaled range is empty: 5 and 4 give 5000 up to but not including
    // 5000. There is nothing to draw, so the minimum is returned.
    for (auto [min, max] : {std::pair{5, 4}, {0, -1}, {-3, -4}}) EXPECT_EQ(g.getRandomInteger(min, max), min);
    // hi below lo: guarded, never handed to the generator.
    for (auto [min, max] : {std::pair{5, 3}, {10, -10}, {INT_MAX, INT_MIN}}) EXPECT_EQ(g.getRandomInteger(min, max), min);
}

TEST_F(RandomTest, SeedMakesTheDrawsRepeatable) {
    std::vector<int> first, second;
    {
        Engine engine;
        for (int i = 0; i < 50; ++i) first.push_back(seeded(engine)->getRandomInteger(0, 1000000));
    }
    {
        Engine engine;
        for (int i = 0; i < 50; ++i) second.push_back(seeded(engine)->getRandomInteger(0, 1000000));
    }
    EXPECT_EQ(first, second);

    // The seed is what decides: another one gives other draws.
    std::vector<int> other;
    {
        Engine engine;
        for (int i = 0; i < 50; ++i) other.push_back(seeded(engine, 54321)->getRandomInteger(0, 1000000));
    }
    EXPECT_NE(first, other);
}

TEST_F(StateTest, WaitForNextClickIsTheTimePlusAShortWait) {
    Engine engine;
    HeadlessRunner run(engine);
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
    // Moves the clock off zero, so that a timer holding just the wait, without the current time,
    // would fail the check.
    run.frames(30);
    const float now = engine.time().time();
    g->WaitForNextClick();
    EXPECT_FLOAT_EQ(g->wait_for_next_click_timer, now + 0.02f);
}

// ---- Fitting the container to the screen ----

struct Wall {
    const char* name;
    Vec3 start;
};
// The coordinates that must stay put are mostly non-zero, so overwriting them with zero would
// show.
const Wall kWalls[] = {{"gem container left", {-3.0f, 0.5f, 0.0f}},
                       {"gem container right", {3.0f, 0.5f, 0.0f}},
                       {"gem container bottom", {0.2f, -5.0f, 0.25f}}};

// A camera 10 units in front of the field, the large "mouse collider" whose face
// is at z = -0.1, the three walls, and a nearer collider that must not count.
void buildField(Engine& e, bool orthographic) {
    GameObject* cam = e.createObject("Main Camera");
    cam->setPosition({0.0f, 0.0f, -10.0f});
    // Both the field of view and the orthographic size are set, so either projection has known
    // extents.
    auto* c = cam->addComponent<Camera>();
    c->orthographic = orthographic;
    c->fieldOfView = 60.0f;
    c->orthographicSize = 5.0f;
    // Centred on z = 0 and 0.2 deep, so the face towards the camera at z = -10 is 9.9 units away.
    auto* mouse = e.createObject("mouse collider")->addComponent<BoxCollider3D>();
    mouse->size = {1000.0f, 1000.0f, 0.2f};
    // Its face is 4.9 units from the camera. If the rays stopped there, the perspective half
    // height would come out as about 2.83 instead of 5.72.
    GameObject* decoy = e.createObject("white plane");
    decoy->setPosition({0.0f, 0.0f, -5.0f});
    decoy->addComponent<BoxCollider3D>()->size = {1000.0f, 1000.0f, 0.2f};
    for (const Wall& w : kWalls) e.createObject(w.name)->setPosition(w.start);
}

// A portrait screen's field is the screen; a landscape one keeps a 3:4 field in
// its middle, and a very tall one a 9:20 field, reaching past the screen's sides
// until the view moves back.
TEST_F(StateTest, WallsStandAtTheFieldsEdgesForEveryAspect) {
    struct Case {
        int width, height;
        bool orthographic;
        float fieldAspect;  // the field's width over its height
    };
    for (const Case& c : {Case{540, 960, false, 0.5625f}, Case{768, 1024, true, 0.75f}, Case{1200, 800, false, 0.75f},
                          Case{3840, 1080, true, 0.75f}, Case{320, 1600, false, 0.45f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EngineConfig config;
        config.screenWidth = c.width;
        config.screenHeight = c.height;
        Engine engine(std::move(config));
        buildField(engine, c.orthographic);
        GlobalObjects* g = findOrCreateGlobalObjects(engine);
        g->screen_resolution = "as the scene set it";
        EXPECT_EQ(g->setupScreenResolution(), "as the scene set it");

        // The visible half extents at the collider's face, 9.9 units from the camera.
        const float halfH = c.orthographic ? 5.0f : 9.9f * std::tan(glm::radians(30.0f));
        const float halfW = halfH * c.fieldAspect;
        const Vec3 left = engine.find("gem container left")->position();
        const Vec3 right = engine.find("gem container right")->position();
        const Vec3 bottom = engine.find("gem container bottom")->position();
        EXPECT_NEAR(left.x, -halfW + 0.1f, 1e-3f);
        EXPECT_NEAR(right.x, halfW - 0.1f, 1e-3f);
        EXPECT_NEAR(bottom.y, -halfH - 0.3f, 1e-3f);
        // Only those coordinates move.
        EXPECT_EQ(left.y, 0.5f);
        EXPECT_EQ(left.z, 0.0f);
        EXPECT_EQ(right.y, 0.5f);
        EXPECT_EQ(bottom.x, 0.2f);
        EXPECT_EQ(bottom.z, 0.25f);
        // Doing it again changes nothing.
        g->setupScreenResolution();
        EXPECT_EQ(engine.find("gem container left")->position(), left);
    }
}

TEST_F(StateTest, WallsStayWhereTheRaysMissTheMouseCollider) {
    Engine engine;
    buildField(engine, false);
    // Shrink the mouse collider to the middle of the screen: no corner ray reaches it.
    engine.find("mouse collider")->setLocalScale({0.001f, 0.001f, 1.0f});
    // The collider is now 1 unit wide and high, reaching 0.5 from the centre, while the view
    // reaches about 5.7 up and down at that depth. The corner rays still cross the nearer plane,
    // which must not stand in for the collider.
    findOrCreateGlobalObjects(engine)->setupScreenResolution();
    for (const Wall& w : kWalls) EXPECT_EQ(engine.find(w.name)->position(), w.start) << w.name;

    // No main camera: nothing moves, nothing fails.
    Engine bare;
    for (const Wall& w : kWalls) bare.createObject(w.name)->setPosition(w.start);
    findOrCreateGlobalObjects(engine)->setupScreenResolution();
    EXPECT_EQ(bare.find("gem container left")->position(), kWalls[0].start);
}

}  // namespace
