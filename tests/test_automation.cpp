// The automation driver on the game's own scene: the documented exchange, errors
// that leave the session going, repeatable answers, events and screenshots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/automation.h"
#include "app/json_text.h"
#include "app/game_services_backend.h"
#include "platform/services/local_services.h"
#include "platform/services/services_slot.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/headless/offscreen_display.h"
#include "platform/engine.h"
#include "platform/headless/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/mesh.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "state/global_objects.h"
#include "tests/game_engine_config.h"

namespace plk {
namespace {

using automation::Json;
using automation::jsonText;
using automation::parseJson;

// The game as `plinkora --automation --headless --seed N --lang en --data-dir <fresh>` runs it.
class Session {
public:
    explicit Session(std::uint64_t seed = 7, int width = 540, int height = 960) {
        static int runs = 0;
        dir_ = ::testing::TempDir() + "plk_automation_" + std::to_string(::getpid()) + "_" + std::to_string(runs++);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);

        GameConfig game;
        game.seed = seed;
        game.language = "en";

        EngineConfig c = test::withGameAssets();
        c.prefs = Preferences::openFile(dir_ + "/player.sqlite");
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
        if (!display_) ADD_FAILURE() << "no offscreen display: " << error;
        if (display_) display_->attach(*engine_);

        driver_ = std::make_unique<AutomationDriver>(AutomationHost{
            *engine_, [this] { runner_->frames(1); },
            [this](const std::string& path) { return display_ && display_->screenshot(path); }, true});
        scene_ = buildGameScene(*engine_, SceneConfig{});
    }
    ~Session() {
        driver_.reset();
        display_.reset();
        runner_.reset();
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::string line(const std::string& request) { return driver_->handle(request); }
    Json ask(const std::string& request) { return parseJson(line(request)); }
    Engine& engine() { return *engine_; }
    AutomationDriver& driver() { return *driver_; }
    Main& main() { return *scene_.main; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<HeadlessRunner> runner_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<AutomationDriver> driver_;
    GameScene scene_;
};

// The exchange of docs/automation.md: "> " lines are requests, "< " lines their answers.
std::vector<std::pair<std::string, std::string>> documentedExchange() {
    std::ifstream in(std::string(PLK_SOURCE_DIR) + "/docs/automation.md");
    std::vector<std::pair<std::string, std::string>> out;
    std::string l;
    bool inBlock = false, seen = false;
    while (std::getline(in, l)) {
        if (l == "<!-- exchange -->") seen = true;
        else if (seen && l.rfind("```", 0) == 0) {
            if (inBlock) break;
            inBlock = true;
        } else if (inBlock && l.rfind("> ", 0) == 0) out.emplace_back(l.substr(2), "");
        else if (inBlock && l.rfind("< ", 0) == 0 && !out.empty()) out.back().second = l.substr(2);
    }
    return out;
}

TEST(Automation, TheDocumentedExchangeGivesTheDocumentedAnswers) {
    auto exchange = documentedExchange();
    ASSERT_GE(exchange.size(), 4u) << "docs/automation.md has no exchange block";
    Session s(7);
    for (const auto& [request, answer] : exchange) EXPECT_EQ(s.line(request), answer) << "request: " << request;
    EXPECT_TRUE(s.engine().app().quitRequested()) << "the exchange quits with the back key";
}

// Every refused request answers ok: false with a reason, changes nothing, and the next one works.
TEST(Automation, RefusedRequestsAnswerWithAReasonAndTheSessionGoesOn) {
    struct Case { const char* request; const char* reason; };
    const Case cases[] = {
        {"{\"cmd\": \"frames\", \"n\": 3", "malformed request"},
        {"not json at all", "malformed request"},
        {"[\"frames\", 3]", "not a JSON object"},
        {"{\"n\": 3}", "missing \"cmd\""},
        {"{\"cmd\": 5}", "\"cmd\" must be a string"},
        {"{\"cmd\": \"jump\"}", "unknown command \"jump\""},
        {"{\"cmd\": \"frames\"}", "missing \"n\""},
        {"{\"cmd\": \"frames\", \"n\": -1}", "\"n\" must be a whole number"},
        {"{\"cmd\": \"frames\", \"n\": 1.5}", "\"n\" must be a whole number"},
        {"{\"cmd\": \"frames\", \"n\": 99999999999}", "\"n\" must be a whole number"},
        {"{\"cmd\": \"frames\", \"n\": 2, \"m\": 1}", "unknown field \"m\""},
        {"{\"cmd\": \"tap\", \"x\": 10, \"y\": 20, \"z\": 1}", "unknown field \"z\""},
        {"{\"cmd\": \"tap\", \"x\": \"10\", \"y\": 20}", "\"x\" must be a finite number"},
        {"{\"cmd\": \"tap\", \"x\": 10}", "missing \"y\""},
        {"{\"cmd\": \"swipe\", \"path\": []}", "\"path\" must be a list"},
        {"{\"cmd\": \"swipe\", \"path\": [[1, 2], [3]]}", "\"path\" must be a list"},
        {"{\"cmd\": \"swipe\", \"path\": [[1, 2]], \"frames_per_point\": 0}", "\"frames_per_point\" must be a whole number from 1"},
        {"{\"cmd\": \"key\", \"name\": \"escape\", \"action\": \"tap\"}", "unknown key \"escape\""},
        {"{\"cmd\": \"key\", \"name\": \"back\", \"action\": \"hold\"}", "\"action\" must be"},
        {"{\"cmd\": \"object\", \"name\": \"\"}", "\"name\" must be a non-empty string"},
        {"{\"cmd\": \"object\", \"name\": \"title\", \"all\": 1}", "\"all\" must be true or false"},
        {"{\"cmd\": \"screenshot\"}", "missing \"path\""},
    };
    Session s;
    for (const auto& c : cases) {
        Json r = s.ask(c.request);
        EXPECT_EQ(r["ok"], false) << c.request;
        EXPECT_NE(r.value("error", std::string()).find(c.reason), std::string::npos) << c.request << " -> " << jsonText(r);
    }
    // Not one refused request ran a frame or pressed anything.
    EXPECT_EQ(s.engine().time().frameCount(), 0u);
    EXPECT_EQ(s.ask(R"({"cmd": "frames", "n": 2})")["frame"], 2);
    EXPECT_FALSE(s.engine().input().pointerHeld());
    // A blank line is no request and gets no answer.
    EXPECT_EQ(s.line("   "), "");
}

// Numbers past what the game can take, requests that would run for ages, and a
// path the file system would cut short are refused before anything runs.
TEST(Automation, RequestsPastTheLimitsAreRefused) {
    struct Case { std::string request; const char* error; };
    const Case cases[] = {
        {R"({"cmd": "frames", "n": 1e400, "id": 1})", "malformed request: a number out of range"},
        {R"({"cmd": "tap", "x": -1e400, "y": 0})", "malformed request: a number out of range"},
        {R"({"cmd": "tap", "x": 1e300, "y": 0})", "\"x\" must be a finite number of a float's range"},
        {R"({"cmd": "shake", "x": 0, "y": 0, "z": -3.5e38})", "\"z\" must be a finite number of a float's range"},
        {R"({"cmd": "swipe", "path": [[0, 0], [1e39, 0]]})", "\"path\" must be a list of [x, y] points"},
        {R"({"cmd": "frames", "n": 2147483647})", "\"n\" must be a whole number from 0 to 3600"},
        {R"({"cmd": "frames", "n": 3601})", "\"n\" must be a whole number from 0 to 3600"},
        {R"({"cmd": "swipe", "path": [[1, 2]], "frames_per_point": 2147483647})",
         "\"frames_per_point\" must be a whole number from 1 to 3600"},
        {R"({"cmd": "swipe", "path": [[1, 2], [3, 4], [5, 6]], "frames_per_point": 1201})",
         "a swipe holds its points for at most 3600 frames in all; this one: 3 points of 1201"},
        {R"({"cmd": "screenshot", "path": "shot\u0000.png"})", "\"path\" must not hold a NUL byte"},
    };
    Session s;
    for (const auto& c : cases) {
        const std::string answer = s.line(c.request);
        Json r = parseJson(answer);
        EXPECT_EQ(r["ok"], false) << c.request;
        EXPECT_EQ(r.value("error", std::string()).find(c.error), 0u) << c.request << " -> " << answer;
        EXPECT_LT(answer.size(), 160u) << "a short reason, not the request echoed";
    }
    EXPECT_EQ(s.engine().time().frameCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists("shot")) << "nothing was written at the cut path";
    EXPECT_EQ(s.ask(R"({"cmd": "swipe", "path": [[1, 2], [3, 4]], "frames_per_point": 2})")["frame"], 5);
}

// The echoed id is copied and written recursively: nesting is bounded before parsing.
TEST(Automation, RequestsNestedTooDeeplyAreRefusedBeforeTheyAreRead) {
    auto nested = [](int levels, char open, char close) {
        const std::string inner = open == '{' ? R"({"a":0})" : "[0]";
        std::string s;
        for (int i = 1; i < levels; ++i) s += open == '{' ? std::string(R"({"a":)") : std::string(1, open);
        s += inner;
        for (int i = 1; i < levels; ++i) s += close;
        return s;
    };
    Session s;
    // The request object is a level of its own, so its id may nest 63 deep.
    for (char open : {'[', '{'}) {
        const char close = open == '[' ? ']' : '}';
        const std::string deepest = nested(AutomationDriver::kMaxNesting - 1, open, close);
        Json ok = s.ask(R"({"cmd": "release", "id": )" + deepest + "}");
        EXPECT_EQ(ok["ok"], true) << open;
        EXPECT_EQ(ok["id"], parseJson(deepest));
        for (int levels : {AutomationDriver::kMaxNesting, 100000}) {
            const std::string answer = s.line(R"({"cmd": "release", "id": )" + nested(levels, open, close) + "}");
            EXPECT_EQ(answer, R"({"ok":false,"error":"malformed request: nested deeper than 64 levels"})")
                << open << " " << levels;
        }
    }
    // Brackets inside strings are text, not nesting.
    const std::string brackets(5000, '[');
    EXPECT_EQ(s.ask(R"({"cmd": "release", "id": ")" + brackets + R"(\"]"})")["id"], brackets + "\"]");
}

// A request line is read up to its bound; what lies beyond is skipped, not kept.
TEST(Automation, LinesPastTheLengthBoundAreRefusedAndTheNextOneIsRead) {
    const std::size_t max = AutomationDriver::kMaxLineBytes;
    auto padded = [](std::size_t bytes) {
        const std::string head = R"({"cmd":"frames","n":1,"id":")", tail = R"("})";
        return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
    };
    const std::string tooLong = R"({"ok":false,"error":"malformed request: longer than 1048576 bytes"})";
    Session s;
    EXPECT_EQ(s.line(padded(max + 1)), tooLong);
    EXPECT_EQ(s.ask(padded(max))["id"].get<std::string>().size(), max - 30);

    std::istringstream in(padded(max + 1) + "\n" + padded(8 * max) + "\n" + padded(max) + "\n" +
                          R"({"cmd":"frames","n":1})");  // the last line has no newline
    std::ostringstream out;
    EXPECT_EQ(s.driver().run(in, out), 0);
    std::istringstream answers(out.str());
    std::vector<std::string> lines;
    for (std::string l; std::getline(answers, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], tooLong);
    EXPECT_EQ(lines[1], tooLong);
    EXPECT_EQ(parseJson(lines[2])["frame"], 2);
    EXPECT_EQ(lines[3], R"({"ok":true,"frame":3,"time":0.05})");
}

TEST(Automation, NamesThatDoNotExistOrCannotBeClickedAreErrors) {
    Session s;
    s.ask(R"({"cmd": "frames", "n": 2})");
    Json r = s.ask(R"({"cmd": "object", "name": "no such thing", "id": 41})");
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["exists"], false);
    EXPECT_EQ(r["id"], 41) << "the request's id comes back on errors too";
    EXPECT_EQ(s.ask(R"({"cmd": "click", "name": "no such thing"})")["ok"], false);
    using namespace std::string_literals;
    EXPECT_EQ(s.ask(R"({"cmd": "object", "name": "no\u0000thing"})")["error"], "no object named \"no\0thing\""s)
        << "the name comes back whole";
    struct Case { const char* name; const char* reason; };
    const Case unclickable[] = {
        {"Main Camera", "\"Main Camera\" is not a widget"},
        {"button pause", "\"button pause\" is not visible"},  // the HUD is inactive in the menu
        {"button continue", "its centre is off the screen"},  // the pause window waits below the screen
    };
    for (const auto& c : unclickable) {
        Json r2 = s.ask(jsonText(Json{{"cmd", "click"}, {"name", c.name}}));
        EXPECT_EQ(r2["ok"], false) << c.name;
        EXPECT_NE(r2.value("error", std::string()).find(c.reason), std::string::npos) << jsonText(r2);
    }
    EXPECT_EQ(s.engine().time().frameCount(), 2u) << "no failed click ran a frame";
    EXPECT_EQ(s.ask(R"({"cmd": "object", "name": "title"})")["text"], "Plinkora");
}

// Counts the clicks the toolkit hands to its object.
class ClickCounter : public Component {
    PLK_COMPONENT(ClickCounter)
public:
    int clicks = 0;
    void onClick() override { ++clicks; }
};

TEST(Automation, ClickTapsTheWidgetsCentreAndSaysWhatItHit) {
    Session s;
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
    EXPECT_FLOAT_EQ(o["screen"][0].get<float>(), rect["x"].get<float>() + rect["w"].get<float>() / 2);
    EXPECT_NEAR(rect["w"].get<float>(), 330.0f, 0.5f) << "540 x 960 pixels show the design at its own size";
}

TEST(Automation, ObjectDescribesWidgetsWorldObjectsAndEveryNamesake) {
    Session s;
    s.ask(R"({"cmd": "frames", "n": 2})");
    Json label = s.ask(R"({"cmd": "object", "name": "tagline"})");
    EXPECT_EQ(label["text"], "Swipe. Chain. Shatter.");
    EXPECT_NEAR(label["alpha"].get<float>(), 0.85f, 1e-5);
    EXPECT_EQ(label["components"], parseJson(R"(["Label", "LocalizedCaption"])"));

    // A world object is seen through the main camera: a spawn point above the
    // centre of the field is at the screen's horizontal centre.
    Json cam = s.ask(R"({"cmd": "object", "name": "Main Camera"})");
    EXPECT_EQ(cam["rect"], nullptr);
    EXPECT_EQ(cam["text"], nullptr);
    EXPECT_EQ(cam["position"], parseJson("[0.0, 0.0, -11.0]"));

    Json points = s.ask(R"({"cmd": "object", "name": "spawn point", "all": true})");
    ASSERT_EQ(points["objects"].size(), 6u) << "five in use and one in the inactive spare group";
    EXPECT_NEAR(points["objects"][2]["screen"][0].get<float>(), 270.0f, 0.01f);
    EXPECT_EQ(points["objects"][5]["active"], true);
    EXPECT_EQ(points["objects"][5]["active_in_hierarchy"], false);
    EXPECT_EQ(s.ask(R"({"cmd": "object", "name": "spawn point"})")["position"], points["objects"][0]["position"]);
}

TEST(Automation, StateReportsTheGameAndGemsByIdsThatAreNeverReused) {
    Session s;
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
    EXPECT_NEAR(st["gems"][0]["screen"][0].get<float>(), 270.0f, 0.01f);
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
    Session s;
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
    Session s;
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
        for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
        return out;
    };
    EXPECT_EQ(keys(e), (std::vector<std::string>{"ok", "sounds", "gems", "services", "urls", "saves", "quit"}));
    EXPECT_FALSE(s.ask(R"({"cmd": "events"})").contains("gems")) << "no gem news, no list";
}

TEST(Automation, SignedRecordsAreReportedByTheirSlot) {
    Session s;
    s.ask(R"({"cmd": "frames", "n": 1})");
    s.ask(R"({"cmd": "events"})");
    findOrCreateGlobalObjects(s.engine())->saveScore(500);
    Json saves = s.ask(R"({"cmd": "events"})")["saves"];
    ASSERT_EQ(saves.size(), 2u);
    std::set<std::string> slots{saves[0]["slot"].get<std::string>(), saves[1]["slot"].get<std::string>()};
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

// Two runs with the same seed and the same requests answer byte for byte alike.
TEST(Automation, SameSeedAndRequestsGiveTheSameBytes) {
    const std::vector<std::string> script = {
        R"({"cmd": "frames", "n": 40})",
        R"({"cmd": "click", "name": "button quick game"})",
        R"({"cmd": "frames", "n": 30})",
        R"({"cmd": "swipe", "path": [[100, 300], [200, 320], [300, 340]], "frames_per_point": 3})",
        R"({"cmd": "shake", "x": 2.5, "y": 0, "z": -1})",
        R"({"cmd": "tap", "x": 270, "y": 200})",
        R"({"cmd": "key", "name": "1", "action": "tap"})",
        R"({"cmd": "frames", "n": 30})",
        R"({"cmd": "state"})",
        R"({"cmd": "object", "name": "button new game"})",
        R"({"cmd": "events"})",
    };
    auto run = [&] {
        Session s(11);
        std::string all;
        for (const auto& r : script) all += s.line(r) + "\n";
        return all;
    };
    const std::string first = run();
    EXPECT_EQ(first, run());
}

TEST(Automation, AHeadlessScreenshotIsAPngOfTheScreensSize) {
    Session s(7, 360, 640);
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

TEST(Automation, RunAnswersEachRequestLineUntilQuit) {
    Session s;
    std::istringstream in("{\"cmd\":\"frames\",\"n\":1}\n\n{\"cmd\":\"jump\"}\r\n{\"cmd\":\"quit\"}\n"
                          "{\"cmd\":\"frames\",\"n\":1}\n");
    std::ostringstream out;
    EXPECT_EQ(s.driver().run(in, out), 0);
    EXPECT_EQ(out.str(),
              "{\"ok\":true,\"frame\":1,\"time\":0.016666668}\n"
              "{\"ok\":false,\"error\":\"unknown command \\\"jump\\\"\"}\n"
              "{\"ok\":true}\n");
    EXPECT_EQ(s.engine().time().frameCount(), 1u) << "nothing after quit is read";
}

}  // namespace
}  // namespace plk
