// What the automation driver's answers say of the game: clicks, objects, the
// state and its gems, events since the last ask, the game service, screenshots.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/main.h"
#include "gems/gem.h"
#include "platform/draw/picture.h"
#include "platform/engine.h"
#include "platform/headless/runner.h"
#include "platform/mesh.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/services/local_services.h"
#include "platform/services/services_slot.h"
#include "state/global_objects.h"
#include "tests/automation_session.h"

namespace plk {
namespace {

using automation::Json;
using automation::jsonText;
using automation::parseJson;
using test::AutomationSession;

// Counts the clicks the toolkit hands to its object.
class ClickCounter : public Component {
    PLK_COMPONENT(ClickCounter)
public:
    int clicks = 0;
    void onClick() override { ++clicks; }
};

TEST(Automation, ClickTapsTheWidgetsCentreAndSaysWhatItHit) {
    AutomationSession s;
    s.ask(R"({"cmd": "frames", "n": 40})");  // the menu has slid in
    auto* counter = s.engine().find("button new game")->addComponent<ClickCounter>();

    Json r = s.ask(R"({"cmd": "click", "name": "button new game"})");
    ASSERT_EQ(r["ok"], true) << jsonText(r);
    EXPECT_EQ(r["hit"], "button new game");
    EXPECT_EQ(r["frame"], 42) << "press, one frame, release, one frame";
    EXPECT_EQ(counter->clicks, 1);

    // The caption has no hit area of its own: the tap lands on its button.
    r = s.ask(R"({"cmd": "click", "name": "button new game label"})");
    EXPECT_EQ(r["hit"], "button new game");
    EXPECT_EQ(counter->clicks, 2);

    Json o = s.ask(R"({"cmd": "object", "name": "button new game"})");
    const Json& rect = o["rect"];
    EXPECT_FLOAT_EQ(float(o["screen"][0].asDouble()), float(rect["x"].asDouble()) + float(rect["w"].asDouble()) / 2);
    EXPECT_NEAR(float(rect["w"].asDouble()), 330.0f, 0.5f) << "540 x 960 pixels show the design at its own size";
}

TEST(Automation, ObjectDescribesWidgetsWorldObjectsAndEveryNamesake) {
    AutomationSession s;
    s.ask(R"({"cmd": "frames", "n": 2})");
    Json label = s.ask(R"({"cmd": "object", "name": "tagline"})");
    EXPECT_EQ(label["text"], "Swipe. Chain. Shatter.");
    EXPECT_NEAR(float(label["alpha"].asDouble()), 0.85f, 1e-5);
    EXPECT_EQ(label["components"], parseJson(R"(["Label", "LocalizedCaption"])"));

    // A world object is seen through the main camera: a spawn point above the
    // centre of the field is at the screen's horizontal centre.
    Json cam = s.ask(R"({"cmd": "object", "name": "Main Camera"})");
    EXPECT_EQ(cam["rect"], nullptr);
    EXPECT_EQ(cam["text"], nullptr);
    EXPECT_EQ(cam["position"], parseJson("[0.0, 0.0, -11.0]"));

    Json points = s.ask(R"({"cmd": "object", "name": "spawn point", "all": true})");
    ASSERT_EQ(points["objects"].size(), 6u) << "five in use and one in the inactive spare group";
    EXPECT_NEAR(float(points["objects"][2]["screen"][0].asDouble()), 270.0f, 0.01f);
    EXPECT_EQ(points["objects"][5]["active"], true);
    EXPECT_EQ(points["objects"][5]["active_in_hierarchy"], false);
    EXPECT_EQ(s.ask(R"({"cmd": "object", "name": "spawn point"})")["position"], points["objects"][0]["position"]);
}

TEST(Automation, StateReportsTheGameAndGemsByIdsThatAreNeverReused) {
    AutomationSession s;
    s.ask(R"({"cmd": "frames", "n": 1})");
    Json st = s.ask(R"({"cmd": "state"})");
    EXPECT_EQ(st["globals"]["main_menu"], true);
    EXPECT_EQ(st["globals"]["main"], "game controller");
    EXPECT_EQ(st["main"]["max_gems"], 60);
    EXPECT_EQ(st["main"]["gemcount"]["count_many"], 0);
    EXPECT_EQ(st["gems"], Json::array());

    // Three gems put on the field the way the spawner does, the second one glowing in a chain.
    Main& m = s.main();
    GameObject* red = m.gem_red.get();
    auto spawn = [&](float x) {
        GameObject* g = s.engine().clone(*red, Vec3(x, 0.0f, 0.0f), identityRotation(), s.engine().find("live gems"));
        g->setActive(true);
        m.live_gems.emplace_back(g->getComponent<Gem>());
        return g;
    };
    GameObject* a = spawn(-1.0f);
    GameObject* b = spawn(0.0f);
    b->getComponent<MeshRenderer>()->materials().front()->setFloat("_GlowStrength", 0.5f);
    m.current_chain.emplace_back(b->getComponent<Gem>());
    s.ask(R"({"cmd": "frames", "n": 1})");
    s.engine().destroy(a);
    std::erase_if(m.live_gems, [](const Ref<Gem>& g) { return !g; });
    s.ask(R"({"cmd": "frames", "n": 1})");
    spawn(1.0f);
    s.ask(R"({"cmd": "frames", "n": 1})");

    st = s.ask(R"({"cmd": "state"})");
    ASSERT_EQ(st["gems"].size(), 2u);
    EXPECT_EQ(st["gems"][0]["id"], 2);
    EXPECT_EQ(st["gems"][1]["id"], 3) << "a new gem never takes the id of a destroyed one";
    EXPECT_EQ(st["gems"][0]["color"], "red");
    EXPECT_EQ(st["gems"][0]["glow"], 0.5);
    EXPECT_EQ(st["gems"][1]["glow"], 0.0);
    EXPECT_NEAR(float(st["gems"][0]["screen"][0].asDouble()), 270.0f, 0.01f);
    EXPECT_EQ(st["chain"], Json::array({2}));
    EXPECT_EQ(s.ask(R"({"cmd": "object", "name": "gem red", "all": true})")["objects"][1]["gem_id"], 2)
        << "the template comes first and has no id";

    // A gem asked for by its own name answers the request's id and its own, both.
    b->setName("the glowing one");
    Json one = s.ask(R"({"cmd": "object", "name": "the glowing one", "id": "ask 9"})");
    EXPECT_EQ(one["id"], "ask 9");
    EXPECT_EQ(one["gem_id"], 2);
}

TEST(Automation, EventsReportWhatHappenedSinceTheLastAsk) {
    AutomationSession s;
    s.ask(R"({"cmd": "frames", "n": 1})");
    Json e = s.ask(R"({"cmd": "events"})");
    // The start-up: the menu music, and the sign-in of the shared state's create hook and of the controller's start.
    ASSERT_FALSE(e["sounds"].empty());
    EXPECT_EQ(e["sounds"][0], parseJson(R"({"source":"menu","clip":"Sound/Music/menu_loop","volume":1.0,"pitch":1.0})"));
    EXPECT_EQ(e["services"], parseJson(R"([{"kind":"sign_in","silent":false,"success":true},
                                              {"kind":"sign_in","silent":false,"success":true}])"));

    // What game code does, as it does it.
    Engine& en = s.engine();
    en.prefs().setFloat("music volume", 0.25f);
    en.prefs().setInt("custom", 3);
    en.prefs().deleteKey("custom");
    EXPECT_TRUE(en.app().openURL("https://example.org/page"));
    EXPECT_FALSE(en.app().openURL("file:///etc/passwd"));
    auto* g = findOrCreateGlobalObjects(en);
    g->showAchievements();
    g->current_stage = 20;
    g->unlockAchievement("plinkora14", "achievement_gem_boss");
    g->reportScoreToLeaderboard(1234);

    e = s.ask(R"({"cmd": "events"})");
    EXPECT_EQ(e["saves"], parseJson(R"([
        {"key":"music volume","slot":"music volume","kind":"float","value":"0.25"},
        {"key":"custom","slot":null,"kind":"int","value":"3"},
        {"key":"custom","slot":null,"kind":"int","value":null}])"));
    EXPECT_EQ(e["urls"], parseJson(R"(["https://example.org/page"])")) << "refused links are never opened";
    EXPECT_EQ(e["services"], parseJson(R"([
        {"kind":"screen","screen":"achievements","success":true},
        {"kind":"unlock","id":"achievement_gem_boss","success":true},
        {"kind":"score","leaderboard":"leaderboard_best_of_the_best","score":1234,"success":true}])"));
    EXPECT_EQ(e["quit"], false);

    Json again = s.ask(R"({"cmd": "events"})");
    EXPECT_EQ(again, parseJson(R"({"ok":true,"sounds":[],"services":[],"urls":[],"saves":[],"quit":false})"));
}

// Gem sounds and shatters, made here as the gem's own hooks make them: the select
// and contact sounds on the gem's source, the explosion on a new source of the
// camera in the frame `exploded` turns true, the pieces at the gem's place later.
TEST(Automation, EventsNameTheGemBehindEachGemSoundAndShatter) {
    AutomationSession s;
    s.ask(R"({"cmd": "frames", "n": 1})");
    s.ask(R"({"cmd": "events"})");
    Engine& en = s.engine();
    Main& m = s.main();
    auto spawn = [&](float x) {
        GameObject* g = en.clone(*m.gem_red.get(), Vec3(x, 0.0f, 0.0f), identityRotation(), en.find("live gems"));
        g->setActive(true);
        m.live_gems.emplace_back(g->getComponent<Gem>());
        return g;
    };
    // Of one colour: the play log names only their object, "gem red".
    GameObject* a = spawn(-1.0f);
    GameObject* b = spawn(1.0f);
    GameObject* c = spawn(3.0f);
    s.ask(R"({"cmd": "frames", "n": 1})");
    auto play = [&](AudioSource* source, const char* clip, float pitch) {
        source->clip = en.resources().loadClip(clip);
        source->setPitch(pitch);
        source->play();
    };
    play(b->getComponent<AudioSource>(), "Sound/Effects/magic_crystal_interface_04", 1.25f);
    play(a->getComponent<AudioSource>(), "Sound/Effects/gem_2", 1.0f);
    play(c->getComponent<AudioSource>(), "Sound/Effects/gem_2", 1.0f);  // the very same sound, another gem
    s.ask(R"({"cmd": "frames", "n": 1})");

    a->getComponent<Gem>()->exploded = true;
    play(en.find("Main Camera")->addComponent<AudioSource>(), "Sound\\Effects\\glass_plink12", 1.0f);
    s.ask(R"({"cmd": "frames", "n": 1})");
    // The split, a frame later: three pieces where the gem is, one elsewhere that is nobody's.
    for (int i = 0; i < 3; ++i) en.createObject("Triangle " + std::to_string(i))->setPosition(a->position());
    en.createObject("Triangle 0")->setPosition({2.0f, 2.0f, 0.0f});
    s.ask(R"({"cmd": "frames", "n": 1})");
    // More pieces there later are not a second shatter.
    en.createObject("Triangle 9")->setPosition(a->position());
    s.ask(R"({"cmd": "frames", "n": 1})");

    Json e = s.ask(R"({"cmd": "events"})");
    EXPECT_EQ(e["gems"], parseJson(R"([
        {"gem":2,"kind":"select","clip":"Sound/Effects/magic_crystal_interface_04","pitch":1.25},
        {"gem":1,"kind":"contact","clip":"Sound/Effects/gem_2","pitch":1.0},
        {"gem":3,"kind":"contact","clip":"Sound/Effects/gem_2","pitch":1.0},
        {"gem":1,"kind":"explosion","clip":"Sound/Effects/glass_plink12","pitch":1.0},
        {"gem":1,"kind":"shatter","pieces":3}])"));
    ASSERT_EQ(e["sounds"].size(), 4u) << "gem sounds are still sounds";
    EXPECT_EQ(e["sounds"][3]["source"], "Main Camera");
    auto keys = [](const Json& j) {
        std::vector<std::string> out;
        for (const Json::Member& member : j.members()) out.push_back(member.key);
        return out;
    };
    EXPECT_EQ(keys(e), (std::vector<std::string>{"ok", "sounds", "gems", "services", "urls", "saves", "quit"}));
    EXPECT_FALSE(s.ask(R"({"cmd": "events"})").contains("gems")) << "no gem news, no list";
}

TEST(Automation, SignedRecordsAreReportedByTheirSlot) {
    AutomationSession s;
    s.ask(R"({"cmd": "frames", "n": 1})");
    s.ask(R"({"cmd": "events"})");
    findOrCreateGlobalObjects(s.engine())->saveScore(500);
    Json saves = s.ask(R"({"cmd": "events"})")["saves"];
    ASSERT_EQ(saves.size(), 2u);
    std::set<std::string> slots{saves[0]["slot"].asString(), saves[1]["slot"].asString()};
    EXPECT_EQ(slots, (std::set<std::string>{"score", "score signature"}));
}

// The driver wraps the game-services client while it runs; the very same client
// comes back afterwards with the sign-in it had.
TEST(Automation, TheRealGameServiceClientComesBackSignedInWhenTheDriverEnds) {
    {
        Engine engine;
        HeadlessRunner runner(engine);
        auto& slot = services::ServicesSlot::of(engine);
        auto& before = slot.client();
        before.authenticate(nullptr, false);
        before.activate();
        {
            AutomationDriver driver(AutomationHost{engine, [&] { runner.frames(1); }, nullptr, true});
            auto& during = slot.client();
            EXPECT_EQ(dynamic_cast<services::LocalGameServices*>(&during), nullptr) << "the driver's stand-in";
            EXPECT_TRUE(during.isAuthenticated());
            EXPECT_TRUE(slot.social().localUser().authenticated());
        }
        auto* after = dynamic_cast<services::LocalGameServices*>(&slot.client());
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after, &before) << "wrapped, not rebuilt";
        EXPECT_TRUE(after->isAuthenticated());
        EXPECT_EQ(slot.social().activePlatform(), after);
    }
}

TEST(Automation, AHeadlessScreenshotIsAPngOfTheScreensSize) {
    AutomationSession s(7, 360, 640);
    s.ask(R"({"cmd": "frames", "n": 3})");
    const std::string path = s.dir() + "/shot.png";
    Json r = s.ask(jsonText(Json{{"cmd", "screenshot"}, {"path", path}}));
    ASSERT_EQ(r["ok"], true) << jsonText(r);
    auto png = loadPng(path);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 360);
    EXPECT_EQ(png->height, 640);

    Json bad = s.ask(jsonText(Json{{"cmd", "screenshot"}, {"path", s.dir() + "/no/such/folder/shot.png"}}));
    EXPECT_EQ(bad["ok"], false);
    EXPECT_EQ(s.ask(R"({"cmd": "frames", "n": 1})")["frame"], 4);
}

}  // namespace
}  // namespace plk
