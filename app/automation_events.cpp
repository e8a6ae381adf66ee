/*
 * Gathers what the game does towards the outside, such as sounds, preference writes, opened URLs,
 * service calls and a wish to quit, until take hands it over and starts afresh. The constructor
 * hooks observers into the engine and wraps the installed game-services client, and the destructor
 * undoes both. They all write into one shared Log, which can outlive the recorder while a service
 * call is still waiting for its answer. Sounds are the exception: they are fetched from the audio
 * side by collectPlays.
 */
#include "app/automation_events.h"

#include <iostream>
#include <string>
#include <utility>

#include "app/automation_json.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/services/forwarding_services.h"
#include "platform/services/services_slot.h"
#include "state/records.h"

namespace plk {

using automation::Json;
using automation::number;

// Declared ahead because Log points to this class, while the class itself needs the complete Log.
class ObservedServices;

struct AutomationRecorder::Log {
    std::vector<PlayRecord> plays;
    Json gems = Json::array();
    Json services = Json::array();
    Json urls = Json::array();
    Json saves = Json::array();
    bool quit = false;
    ObservedServices* client = nullptr;  // while it is the engine's client
};

// Stands in for the game-services client: every call goes on to the real client,
// and what came of it is noted when the client answers.
class ObservedServices : public services::ForwardingServices {
public:
    ObservedServices(std::unique_ptr<services::GameServicesClient> inner, std::shared_ptr<AutomationRecorder::Log> log)
        : ForwardingServices(std::move(inner)), log_(std::move(log)) {}
    // Once the wrapper is gone the log must not point at it, or the recorder's destructor would
    // call release() on a dead object. The comparison leaves the pointer alone if it names another
    // wrapper.
    ~ObservedServices() override {
        if (log_->client == this) log_->client = nullptr;
    }

    void authenticate(services::Completion done, bool silent) override {
        inner().authenticate(note({{"kind", "sign_in"}, {"silent", silent}}, std::move(done)), silent);
    }
    void reportProgress(const std::string& id, double progress, services::Completion done) override {
        // At 100 or more the event becomes an "unlock" without a number; 99.5 is still "progress"
        // with its value. The call itself goes on unchanged in both cases.
        Json e = progress >= 100.0 ? Json{{"kind", "unlock"}, {"id", id}}
                                   : Json{{"kind", "progress"}, {"id", id}, {"progress", progress}};
        inner().reportProgress(id, progress, note(std::move(e), std::move(done)));
    }
    void reportScore(std::int64_t score, const std::string& board, services::Completion done) override {
        inner().reportScore(score, board, note({{"kind", "score"}, {"leaderboard", board}, {"score", score}}, std::move(done)));
    }
    void showAchievementsUI(services::Completion done) override {
        inner().showAchievementsUI(note({{"kind", "screen"}, {"screen", "achievements"}}, std::move(done)));
    }
    void showLeaderboardUI(const std::string& board, services::TimeScope scope, services::Completion done) override {
        const char* span = scope == services::TimeScope::Today  ? "today"
                           : scope == services::TimeScope::Week ? "week"
                                                                : "all_time";
        inner().showLeaderboardUI(
            board, scope,
            note({{"kind", "screen"}, {"screen", "leaderboard"}, {"leaderboard", board}, {"scope", span}}, std::move(done)));
    }

private:
    // The game's own completion (usually none) still hears the outcome.
    services::Completion note(Json event, services::Completion done) {
        // The lambda holds the log by a shared pointer, so an answer that arrives after the
        // recorder has gone still has somewhere to write. A call that is never answered leaves no
        // event. The event is stored before `done` runs, so whatever the game does in response is
        // logged after it.
        return [log = log_, event = std::move(event), done = std::move(done)](bool success) mutable {
            event["success"] = success;
            log->services.push_back(event);
            if (done) done(success);
        };
    }

    std::shared_ptr<AutomationRecorder::Log> log_;
};

namespace {

const char* kindName(PrefKind k) {
    switch (k) {
        case PrefKind::Int: return "int";
        case PrefKind::Float: return "float";
        case PrefKind::String: return "string";
    }
    // Reached only by a value outside the enumerators; without it such a value would run off the
    // end of the function.
    return "unknown";
}

// Wraps whatever client is installed, with its sign-in, presenter and state.
void observeServices(Engine& engine, const std::shared_ptr<AutomationRecorder::Log>& log) {
    auto& slot = services::ServicesSlot::of(engine);
    auto wrapper = std::make_unique<ObservedServices>(slot.take(), log);
    // The log needs the address before the move, which leaves `wrapper` empty.
    log->client = wrapper.get();
    slot.install(std::move(wrapper));
}

}  // namespace

// Gives a readable name for a known preference key, and null for others. A write to an unknown key
// is still logged, with a null "slot".
const char* preferenceSlot(const std::string& key) {
    using namespace records;
    static const std::pair<std::string_view, const char*> slots[] = {
        {kScoreKey, "score"},           {kScoreSigKey, "score signature"},
        {kStageKey, "stage"},           {kStageSigKey, "stage signature"},
        {kPlayTimeKey, "play time"},    {kPlayTimeSigKey, "play time signature"},
        {kGemsKey, "gems collected"},   {kGemsSigKey, "gems collected signature"},
        {"music volume", "music volume"}, {"sound volume", "sound volume"},
    };
    for (const auto& [k, slot] : slots)
        if (k == key) return slot;
    return nullptr;
}

AutomationRecorder::AutomationRecorder(Engine& engine) : engine_(engine), log_(std::make_shared<Log>()) {
    // The callbacks are kept by the engine's parts, so they hold the log weakly and do nothing
    // once it is gone. The raw `prefs` pointer is used only while those preferences are calling
    // the observer.
    std::weak_ptr<Log> weak = log_;
    Preferences* prefs = &engine.prefs();
    prefs->setWriteObserver([weak, prefs](const std::string& key, PrefKind kind, const std::string& text) {
        auto log = weak.lock();
        if (!log) return;
        const char* slot = preferenceSlot(key);
        // The observer runs after the change, so a key that is gone was deleted.
        log->saves.push_back(Json{{"key", key},
                                  {"slot", slot ? Json(slot) : Json(nullptr)},
                                  {"kind", kindName(kind)},
                                  {"value", prefs->hasKey(key) ? Json(text) : Json(nullptr)}});
    });
    // This opener only notes the URL and opens nothing itself, yet answers true each time.
    engine.app().setURLOpener([weak](const std::string& url) {
        if (auto log = weak.lock()) log->urls.push_back(url);
        return true;
    });
    engine.app().setQuitObserver([weak] {
        if (auto log = weak.lock()) log->quit = true;
    });
    // The wrapper gets the log as a shared pointer, unlike the callbacks above, because its
    // pending completions may need it later.
    observeServices(engine, log_);
}

AutomationRecorder::~AutomationRecorder() {
    engine_.prefs().setWriteObserver(nullptr);
    engine_.app().setURLOpener(nullptr);
    engine_.app().setQuitObserver(nullptr);
    // While the stand-in is alive it is the engine's client; the real client goes back.
    if (log_->client) services::ServicesSlot::of(engine_).install(log_->client->release());
}

// The new plays are both stored and returned, so a caller can look at them during a frame and the
// next take still reports them.
std::vector<PlayRecord> AutomationRecorder::collectPlays() {
    std::vector<PlayRecord> fresh = engine_.audio().takePlays();
    log_->plays.insert(log_->plays.end(), fresh.begin(), fresh.end());
    return fresh;
}

void AutomationRecorder::noteGem(Json record) { log_->gems.push_back(std::move(record)); }

// Plays not collected yet are fetched first, so sounds since the last collection are not missed.
// Each list is swapped for an empty one, so a second call straight afterwards gives empty lists
// and "quit" false.
Json AutomationRecorder::take() {
    collectPlays();
    Json sounds = Json::array();
    for (const PlayRecord& p : std::exchange(log_->plays, {}))
        sounds.push_back(Json{{"source", p.source}, {"clip", p.clip}, {"volume", number(p.volume)}, {"pitch", number(p.pitch)}});
    Json out{{"sounds", std::move(sounds)}};
    // "gems" is left out when there is nothing to tell, while the other keys are always present.
    // Swapping in a new array keeps the member an array for the next push_back.
    if (!log_->gems.empty()) out["gems"] = std::exchange(log_->gems, Json::array());
    out["services"] = std::exchange(log_->services, Json::array());
    out["urls"] = std::exchange(log_->urls, Json::array());
    out["saves"] = std::exchange(log_->saves, Json::array());
    out["quit"] = std::exchange(log_->quit, false);
    return out;
}

}  // namespace plk
