/*
 * Holds the state the game shares across scenes: volumes, language, random numbers, signed records
 * and access to the game service. Creation seeds the generator, then loads the settings and starts
 * a sign-in. The record methods pass through the engine's preferences, and the service methods
 * check the sign-in state before they send or show anything. Callers get the one shared component
 * from the find functions at the end, which differ in whether they create it.
 */
#include "state/global_objects.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/services/services_slot.h"
#include "state/config.h"
#include "state/gpgs_ids.h"
#include "state/md5.h"
#include "state/records.h"

namespace plk {
namespace {

// The engine's own source may get the same --seed; this keeps the two sequences apart.
std::uint64_t sharedSeed(Engine& e) {
    // A given seed is mixed by one splitmix64 step. The step maps different seeds to different
    // results, and the same seed gives the same game sequence again; seed 0, for example, becomes
    // 0xe220a8397b1dcdaf.
    const auto& seed = gameConfig(e).seed;
    if (!seed) return Random::clockSeed();
    std::uint64_t z = *seed + 0x9e3779b97f4a7c15ull;  // splitmix64
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

bool isGerman(const std::string& code) {
    // Matches "de", "DE_at", "de-CH" and "de.UTF-8", but not "deu" or an empty code. The size
    // tests come first so that no character past the end is read.
    return code.size() >= 2 && (code[0] == 'd' || code[0] == 'D') && (code[1] == 'e' || code[1] == 'E') &&
           (code.size() == 2 || code[2] == '_' || code[2] == '-' || code[2] == '.');
}

// Moves a wall to where the ray meets the mouse collider. The wall's own position goes into place
// so that each caller can change one axis and keep the other two. Without a wall or a hit nothing
// moves.
void placeOnHits(Engine& e, const Ray& ray, GameObject* wall, Vec3 (*place)(Vec3 own, Vec3 hit)) {
    if (!wall) return;
    // Every hit on the mouse collider moves the wall, so the last one decides.
    for (const RaycastHit& hit : e.physics3d().raycastAll(ray, 100.0f))
        if (hit.object && hit.object->name() == "mouse collider") wall->setPosition(place(wall->position(), hit.point));
}

services::GameServicesClient& client(Engine& e) { return services::ServicesSlot::of(e).client(); }

// The value the service knows a GPGSIds constant by in this engine's configuration.
const std::string& serviceId(Engine& e, const std::string& id) { return serviceIds(e).valueOf(id); }

}  // namespace

GlobalObjects::GlobalObjects() = default;

// This work cannot move to the constructor: AndroidAuthenticate uses weak_from_this, which is
// empty until a shared_ptr owns the object. The configuration must be set by now, as a later one
// does not reseed the generator.
void GlobalObjects::onCreate() {
    random.seed(sharedSeed(engine()));
    Init();
}

float GlobalObjects::loadVolume(const char* key) {
    Preferences& prefs = engine().prefs();
    // A missing key means full volume and is no reason for a warning.
    if (!prefs.hasKey(key)) return 1.0f;
    const float v = prefs.getFloat(key, 1.0f);
    if (std::isfinite(v) && v >= 0.0f && v <= 1.0f) return v;
    // Finite values go to the nearer end, so 1.7 becomes 1 and -0.2 becomes 0. NaN and infinity
    // become 1; clamp alone would let NaN through. The stored value itself is left as it is.
    const float safe = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
    // One flag serves both volume keys, so only the first bad value is reported.
    if (!volume_warned_) {
        volume_warned_ = true;
        std::cerr << "plinkora: the stored \"" << key << "\" " << v << " is not a volume from 0 to 1; using "
                  << safe << '\n';
    }
    return safe;
}

void GlobalObjects::Init() {
    music_volume = loadVolume("music volume");
    sound_volume = loadVolume("sound volume");

    const PlatformKind platform = engine().app().platform();
    // This depends on the platform alone, not on the sign-in, so it can be true while the player
    // is signed out.
    leaderboards_available =
        platform == PlatformKind::Android || platform == PlatformKind::IPhone || platform == PlatformKind::Editor;

    const std::string& language =
        gameConfig(engine()).language.empty() ? engine().app().systemLanguage() : gameConfig(engine()).language;
    // Every language other than German falls back to English.
    current_language = "EN";
    if (isGerman(language)) current_language = "DE";

    AndroidAuthenticate();
}

std::string GlobalObjects::setupScreenResolution() {
    Engine& e = engine();
    const Camera* camera = e.mainCamera();
    if (!camera) return screen_resolution;
    const float w = static_cast<float>(e.screen().width());
    const float h = static_cast<float>(e.screen().height());
    // The walls are fitted with rays through three screen corners: top left, top right and bottom
    // right. Positions are computed from the hits, not added to, so repeated calls do not make the
    // walls creep.
    placeOnHits(e, camera->screenPointToRay({0.0f, h}), e.find("gem container left"),
                [](Vec3 own, Vec3 hit) { return Vec3(hit.x + 0.1f, own.y, own.z); });
    placeOnHits(e, camera->screenPointToRay({w, h}), e.find("gem container right"),
                [](Vec3 own, Vec3 hit) { return Vec3(hit.x - 0.1f, own.y, own.z); });
    // The floor's collider reaches 0.3 above its object, so a hit at y -6.35 puts the object at
    // -6.65 and the floor's top back at -6.35.
    placeOnHits(e, camera->screenPointToRay({w, 0.0f}), e.find("gem container bottom"),
                [](Vec3 own, Vec3 hit) { return Vec3(own.x, hit.y - 0.3f, own.z); });
    return screen_resolution;
}

int GlobalObjects::getRandomInteger(int min, int max) {
    // Draws on a scale of 1000 and divides back, so for 0 to 6 the value 6 owns the draws from
    // 6000 to 6999. The 64-bit type keeps the product from overflowing for large arguments.
    const std::int64_t lo = std::int64_t(min) * 1000;
    const std::int64_t hi = std::int64_t(max) * 1000 + 1000;
    // The generator refuses a range whose top is below its bottom.
    if (hi < lo) return min;
    return static_cast<int>(random.range(lo, hi) / 1000);
}

// Stores a point on the engine's clock, not a span that runs down, so another call starts the wait
// afresh.
void GlobalObjects::WaitForNextClick() { wait_for_next_click_timer = engine().time().time() + 0.02f; }

// ---- Signed records ----

void GlobalObjects::saveScore(int score) { records::writeScore(engine().prefs(), score); }

int GlobalObjects::loadScore() {
    const auto r = records::readScore(engine().prefs());
    // Any state but Valid gives -1, which a caller can tell from a real score of 0. The stage
    // below does the same.
    return r.state == records::RecordState::Valid ? r.value : -1;
}

void GlobalObjects::saveCurrentStage(int stage) { records::writeStage(engine().prefs(), stage); }

int GlobalObjects::loadCurrentStage() {
    const auto r = records::readStage(engine().prefs());
    return r.state == records::RecordState::Valid ? r.value : -1;
}

void GlobalObjects::saveOverallPlayingTime(float time) { records::writePlayTime(engine().prefs(), time); }

float GlobalObjects::loadOverallPlayingTime() {
    const auto r = records::readPlayTime(engine().prefs());
    // Running totals fall back to 0 instead of -1, so that adding to them still gives a proper
    // total.
    return r.state == records::RecordState::Valid ? r.value : 0.0f;
}

void GlobalObjects::saveOverallGemsCollected(int gems) { records::writeGems(engine().prefs(), gems); }

int GlobalObjects::loadOverallGemsCollected() {
    const auto r = records::readGems(engine().prefs());
    return r.state == records::RecordState::Valid ? r.value : 0;
}

std::string GlobalObjects::md5(const std::string& strToEncrypt) { return MD5::lowerHex(strToEncrypt); }

// ---- Game service ----

void GlobalObjects::AndroidAuthenticate() {
    services::GameServicesClient& instance = client(engine());
    // A late answer must not reach a destroyed component.
    std::weak_ptr<Component> self = weak_from_this();
    instance.authenticate(
        [self](bool success) {
            // The cast holds because self was taken from this very object.
            if (auto c = self.lock()) static_cast<GlobalObjects*>(c.get())->ProcessAuthentication(success);
        },
        /*silent=*/false);
    const services::ClientConfiguration config = services::ClientConfigurationBuilder().build();
    instance.initializeInstance(config);
    instance.setDebugLogEnabled(true);
    instance.activate();
}

void GlobalObjects::ProcessAuthentication(bool /*success*/) {}

void GlobalObjects::showLeaderboards() {
    // When signed out, this call only starts a sign-in. ProcessAuthentication does nothing with
    // the answer, so the list needs another call to open.
    if (client(engine()).isAuthenticated())
        client(engine()).showLeaderboardUI(serviceId(engine(), GPGSIds::leaderboard_best_of_the_best),
                                           services::TimeScope::AllTime, nullptr);
    else
        AndroidAuthenticate();
}

void GlobalObjects::showAchievements() {
    if (services::ServicesSlot::of(engine()).social().localUser().authenticated())
        client(engine()).showAchievementsUI(nullptr);
    else
        AndroidAuthenticate();
}

void GlobalObjects::reportScoreToLeaderboard(int score) {
    // A score reported while signed out is dropped, not kept for later.
    if (client(engine()).isAuthenticated())
        client(engine()).reportScore(static_cast<std::int64_t>(score),
                                     serviceId(engine(), GPGSIds::leaderboard_best_of_the_best), nullptr);
}

void GlobalObjects::unlockAchievement(const std::string& /*iOS_id*/, const std::string& Android_id) {
    // Below stage 20 or while signed out the unlock is dropped. The id is a GPGSIds constant,
    // which serviceId turns into the value configured for this engine.
    if (current_stage >= 20 && client(engine()).isAuthenticated())
        client(engine()).reportProgress(serviceId(engine(), Android_id), 100.0, nullptr);
}

void GlobalObjects::sendAnalyticsData(const std::string& /*message*/) {}

// ---- Find or create ----

GlobalObjects* findOrCreateGlobalObjects(Engine& e) {
    GameObject* object = nullptr;
    // Looks first for an object that already has the component, so that a bare object of the same
    // name cannot hide the existing state. Inactive objects count too, or a switched-off one would
    // lead to a second state.
    for (GameObject* o : e.findAll("global_game_object", /*includeInactive=*/true))
        if (o->getComponent<GlobalObjects>()) { object = o; break; }
    if (!object) {
        auto found = e.findAll("global_game_object", true);
        object = found.empty() ? e.createObject("global_game_object") : found.front();
    }
    object->markSurviveSceneLoads();
    GlobalObjects* globals = object->getComponent<GlobalObjects>();
    // An object of that name without the component gets one, so no caller is left without state.
    if (!globals) globals = object->addComponent<GlobalObjects>();
    return globals;
}

GlobalObjects* findGlobalObjects(Engine& e) {
    GlobalObjects* found = nullptr;
    // Finds active components only and returns null if there are none. The visit runs through all
    // of them, so the test keeps the first.
    e.forEachActive<GlobalObjects>([&](GlobalObjects& g) {
        if (!found) found = &g;
    });
    return found;
}

}  // namespace plk
