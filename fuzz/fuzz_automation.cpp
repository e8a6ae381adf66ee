// Request lines for the automation driver, on a headless engine with the game's
// scene built as `--automation --headless` builds it. Every request gets one line
// of JSON that says whether it worked, and no request reaches the driver's
// last-resort "internal error". Screenshots are refused here, so no input ever
// names a file that gets written.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/automation.h"
#include "app/game_services_backend.h"
#include "app/json_text.h"
#include "platform/engine.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/prefs.h"
#include "scene/game_scene.h"
#include "state/config.h"

namespace {

using namespace plk;

[[noreturn]] void fault(const char* what, std::string_view request, std::string_view answer) {
    std::fprintf(stderr, "fuzz_automation: %s\n  request: %.*s\n  answer: %.*s\n", what, int(request.size()),
                 request.data(), int(answer.size()), answer.data());
    std::abort();
}

EngineConfig engineConfig() {
    EngineConfig c;
#ifdef PLK_FUZZ_ASSETS_DIR
    c.assetsDir = PLK_FUZZ_ASSETS_DIR;
#endif
    c.prefs = Preferences::inMemory();
    c.audio = std::make_unique<RecordingAudioDevice>();
    c.seed = 7;
    return c;
}

// Frames one input may run. A request may ask for a minute of play, which finds
// nothing a few seconds do not and would make the input a hundred times dearer;
// past the budget a frame request still gets its answer, the game stands still.
constexpr int kFrameBudget = 600;

// The game as `plinkora --automation --headless --seed 7 --lang en` runs it, its store in memory.
struct Session {
    Engine engine{engineConfig()};
    HeadlessRunner runner{engine};
    std::unique_ptr<AutomationDriver> driver;
    int framesRun = 0;
    Session() {
        GameConfig game;
        game.seed = 7;
        game.language = "en";
        setGameConfig(engine, game);
        makeGameServices(engine);
        driver = std::make_unique<AutomationDriver>(
            AutomationHost{engine,
                           [this] {
                               if (framesRun < kFrameBudget) ++framesRun, runner.frames(1);
                           },
                           [](const std::string&) { return false; }, true});
        buildGameScene(engine, SceneConfig{});
    }
    ~Session() { driver.reset(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Session s;
    std::size_t start = 0;
    while (start <= input.size() && !s.driver->finished()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        const std::string answer = s.driver->handle(line);
        if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) {
            if (!answer.empty()) fault("a blank line got an answer", line, answer);
            continue;
        }
        if (answer.find('\n') != std::string::npos) fault("an answer is more than one line", line, answer);
        automation::Json json;
        try {
            json = automation::parseJson(answer);
        } catch (const std::exception&) {
            fault("an answer is not JSON", line, answer);
        }
        const automation::Json* ok = json.find("ok");
        if (!ok || !ok->isBool()) fault("an answer is not a JSON object saying whether it worked", line, answer);
        // Its own words, not a request's text echoed back.
        const automation::Json* error = json.find("error");
        if (error && error->isString() && error->asString().rfind("internal error", 0) == 0)
            fault("the driver failed inside", line, answer);
    }
    return 0;
}
