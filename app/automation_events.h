#pragma once
// What the game did between two "events" requests of the automation driver:
// sounds played, game-service calls, links opened, preferences written, quitting,
// and what the gems did (their sounds and shatters).
#include <memory>
#include <string>
#include <vector>

#include "app/json_value.h"

namespace plk {

class Engine;
struct PlayRecord;

class AutomationRecorder {
public:
    // Starts observing. Made before the scene is built, it also sees the sign-in and
    // the saves of the start-up. Links are recorded instead of opening a browser.
    // The engine must outlive the recorder.
    explicit AutomationRecorder(Engine& engine);
    // Puts the engine's and the game service's own behaviour back.
    ~AutomationRecorder();
    AutomationRecorder(const AutomationRecorder&) = delete;
    AutomationRecorder& operator=(const AutomationRecorder&) = delete;

    // {"sounds", "gems", "services", "urls", "saves", "quit"}: everything since the
    // last take. "gems" is there only when a gem did something, so a run without
    // gems answers as it always has.
    automation::Json take();

    // The sounds started since the last call, for whoever tells which gem played
    // them; take() still reports every one.
    std::vector<PlayRecord> collectPlays();
    // One record for "gems" in the next take().
    void noteGem(automation::Json record);

    struct Log;

private:
    Engine& engine_;
    std::shared_ptr<Log> log_;
};

// What a key of the preferences store holds for the game ("tmd5" -> "score signature"),
// or null for a key the game does not use.
const char* preferenceSlot(const std::string& key);

}  // namespace plk
