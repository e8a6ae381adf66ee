#pragma once
// The game as `plinkora --automation --headless --seed N --lang en --data-dir <fresh>`
// runs it, for the automation driver's tests.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/automation.h"
#include "app/automation_json.h"
#include "app/json_text.h"
#include "scene/game_scene.h"
#include "tests/test_support.h"

namespace plk {

class Display;
class Engine;
class HeadlessRunner;
class Main;

namespace test {

class AutomationSession {
public:
    explicit AutomationSession(std::uint64_t seed = 7, int width = 540, int height = 960);
    ~AutomationSession();

    std::string line(const std::string& request) { return driver_->handle(request); }
    automation::Json ask(const std::string& request) { return automation::parseJson(line(request)); }
    Engine& engine() { return *engine_; }
    AutomationDriver& driver() { return *driver_; }
    Main& main() { return *scene_.main; }
    std::string dir() const { return dir_.path.string(); }

private:
    TempDir dir_{"plk-automation"};
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<HeadlessRunner> runner_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<AutomationDriver> driver_;
    GameScene scene_;
};

}  // namespace test
}  // namespace plk
