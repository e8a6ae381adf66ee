#include "state/global_objects.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/app.h"
#include "platform/camera.h"
#include "platform/physics3d.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/services/services_slot.h"
#include "state/click_wait.h"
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

// Returns whether the ray hit, and the depth of the hit that decided in `plane`.
bool placeOnHits(Physics3D& physics, const Ray& ray, GameObject* wall, Vec3 (*place)(Vec3 own, Vec3 hit),
                 float& plane) {
    if (!wall) return false;
    bool hit_any = false;
    // Every hit on the mouse collider moves the wall, so the last one decides.
    for (const RaycastHit& hit : physics.raycastAll(ray, 100.0f))
        if (hit.object && hit.object->name() == "mouse collider") {
            wall->setPosition(place(wall->position(), hit.point));
            plane = hit.point.z;
            hit_any = true;
        }
    return hit_any;
}

// The field's shape: a portrait screen gives its own, a landscape one a portrait
// field in its middle (backdrop at the sides), a very tall one a field wide enough
// for the gems, shown from further back.
constexpr float kWidestField = 3.0f / 4.0f, kNarrowestField = 9.0f / 20.0f;
// The spawn points stand where a field up to this wide (a 9:16 screen) wants
// them; a wider field spreads them out.
constexpr float kSpawnFieldWidth = 7.5f;
// A gem's half width and a little more: spawn points keep this off the walls.
constexpr float kSpawnWallMargin = 0.6f;
// No corner of the field lies further than this from the view: a gem's pointer
// ray reaches 100 units. A screen so tall that the view would have to move back
// further widens the view's angle instead.
constexpr float kFarthestRay = 90.0f;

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
    Preferences& prefs = this->prefs();
    if (!prefs.hasKey(key)) return 1.0f;
    const float v = prefs.getFloat(key, 1.0f);
    if (std::isfinite(v) && v >= 0.0f && v <= 1.0f) return v;
    const float safe = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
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

    const PlatformKind platform = app().platform();
    leaderboards_available =
        platform == PlatformKind::Android || platform == PlatformKind::IPhone || platform == PlatformKind::Editor;

    const std::string& language =
        gameConfig(engine()).language.empty() ? app().systemLanguage() : gameConfig(engine()).language;
    current_language = "EN";
    if (isGerman(language)) current_language = "DE";

    AndroidAuthenticate();
}

std::string GlobalObjects::setupScreenResolution() {
    Camera* camera = mainCamera();
    if (!camera) return screen_resolution;
    // The walls are placed from where the scene put the camera; a view moved back
    // for another shape returns first.
    if (!camera_home_known_) {
        camera_home_known_ = true;
        camera_home_ = camera->gameObject().position();
        camera_home_size_ = camera->orthographicSize;
        camera_home_fov_ = camera->fieldOfView;
    }
    camera->gameObject().setPosition(camera_home_);
    camera->orthographicSize = camera_home_size_;
    camera->fieldOfView = camera_home_fov_;
    const int sw = screen().width(), sh = screen().height();
    const float w = static_cast<float>(sw);
    const float h = static_cast<float>(sh);
    // The field's edges on screen, centred; outside the screen when it is narrower
    // than the narrowest field.
    const float fw = std::clamp(w, kNarrowestField * h, kWidestField * h);
    const float x0 = 0.5f * (w - fw), x1 = 0.5f * (w + fw);
    const Scene objects = scene();
    GameObject* left = objects.find("gem container left");
    GameObject* right = objects.find("gem container right");
    GameObject* bottom = objects.find("gem container bottom");
    float plane = 0.0f;
    bool hits = placeOnHits(physics3d(), camera->screenPointToRay({x0, h}), left,
                            [](Vec3 own, Vec3 hit) { return Vec3(hit.x + 0.1f, own.y, own.z); }, plane);
    hits &= placeOnHits(physics3d(), camera->screenPointToRay({x1, h}), right,
                        [](Vec3 own, Vec3 hit) { return Vec3(hit.x - 0.1f, own.y, own.z); }, plane);
    hits &= placeOnHits(physics3d(), camera->screenPointToRay({x1, 0.0f}), bottom,
                        [](Vec3 own, Vec3 hit) { return Vec3(own.x, hit.y - 0.3f, own.z); }, plane);
    // Only a field measured whole is followed by the view.
    if (hits) {
        field_.known = true;
        field_.left = left->position().x - 0.1f;
        field_.right = right->position().x + 0.1f;
        field_.bottom = bottom->position().y + 0.3f;
        field_.top = field_.bottom + (field_.right - field_.left) * h / std::max(1.0f, fw);
        field_.plane = plane;
        field_.width = sw;
        field_.height = sh;
        placeSpawnPoints();
    }
    camera_fitted_width_ = camera_fitted_height_ = 0;
    fitCameraToField();
    return screen_resolution;
}

// As the scene spreads them over a 9:16 field, further apart over a wider one,
// and never nearer a wall than a gem is wide: a gem spawned there falls into
// the container.
void GlobalObjects::placeSpawnPoints() {
    auto remember = [&](GameObject& o) {
        for (const auto& [ref, x] : spawn_home_x_)
            if (ref.get() == &o) return;
        spawn_home_x_.emplace_back(ObjectRef(&o), o.position().x);
    };
    for (const char* root : {"gem spawn points", "level 1 spawn points"})
        for (GameObject* r : scene().findAll(root, /*includeInactive=*/true))
            r->walk([&](GameObject& o) { if (&o != r) remember(o); }, /*visitInactive=*/true);
    const float centre = camera_home_.x;
    const float scale = std::max(1.0f, (field_.right - field_.left) / kSpawnFieldWidth);
    const float lo = field_.left + 0.1f + kSpawnWallMargin, hi = field_.right - 0.1f - kSpawnWallMargin;
    for (const auto& [ref, x] : spawn_home_x_) {
        GameObject* o = ref.get();
        if (!o) continue;
        Vec3 p = o->position();
        p.x = lo < hi ? std::clamp(centre + (x - centre) * scale, lo, hi) : 0.5f * (lo + hi);
        o->setPosition(p);
    }
}

bool GlobalObjects::fieldIsEmpty() {
    for (GameObject* live : scene().findAll("live gems", /*includeInactive=*/true))
        for (GameObject* gem : live->children())
            if (!gem->isDestroyed()) return false;
    return true;
}

// The whole field in view, its floor on the bottom edge, centred across: the
// screen's spare width or height shows the backdrop.
void GlobalObjects::fitCameraToField() {
    Camera* camera = mainCamera();
    const int sw = screen().width(), sh = screen().height();
    if (!camera || !field_.known || !camera_home_known_ || sw <= 0 || sh <= 0) return;
    if (sw == camera_fitted_width_ && sh == camera_fitted_height_) return;
    camera_fitted_width_ = sw;
    camera_fitted_height_ = sh;
    const float aspect = float(sw) / float(sh);
    const float halfH = std::max(0.5f * (field_.top - field_.bottom), 0.5f * (field_.right - field_.left) / aspect);
    const float homeDistance = field_.plane - camera_home_.z;
    Vec3 p(0.5f * (field_.left + field_.right), field_.bottom + halfH, camera_home_.z);
    float fov = camera_home_fov_ > 0.0f && camera_home_fov_ < 180.0f ? camera_home_fov_ : 60.0f;
    if (camera->orthographic) {
        camera->orthographicSize = halfH;
    } else {
        float distance = halfH / std::tan(glm::radians(fov) * 0.5f);
        // The floor's corners are the furthest: halfH below the view, half the field aside.
        const float halfW = 0.5f * (field_.right - field_.left);
        const float aside = halfH * halfH + halfW * halfW;
        if (distance * distance + aside > kFarthestRay * kFarthestRay) {
            distance = std::sqrt(std::max(kFarthestRay * kFarthestRay - aside, 25.0f));
            fov = glm::degrees(2.0f * std::atan(halfH / distance));
        }
        p.z = field_.plane - (homeDistance < 0.0f ? -distance : distance);
    }
    camera->fieldOfView = fov;
    // The shape the walls were fitted to sees them from where the scene put the
    // camera, to the last bit.
    if (glm::length(p - camera_home_) < 1e-4f && std::abs(camera->orthographicSize - camera_home_size_) < 1e-4f &&
        std::abs(fov - camera_home_fov_) < 1e-4f) {
        p = camera_home_;
        camera->orthographicSize = camera_home_size_;
        camera->fieldOfView = camera_home_fov_;
    }
    if (p != camera->gameObject().position()) camera->gameObject().setPosition(p);
}

void GlobalObjects::onLateFrame() {
    if (!field_.known) return;
    const Screen& screen = this->screen();
    if (screen.width() == field_.width && screen.height() == field_.height &&
        camera_fitted_width_ == field_.width && camera_fitted_height_ == field_.height)
        return;
    // Between stages and in the menus the walls follow the screen; with gems in
    // the container they stay, and the view follows them.
    if ((screen.width() != field_.width || screen.height() != field_.height) && fieldIsEmpty())
        setupScreenResolution();
    else
        fitCameraToField();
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

void GlobalObjects::WaitForNextClick() { wait_for_next_click_timer = gameTime() + kClickWait; }

// ---- Signed records ----

void GlobalObjects::saveScore(int score) { records::writeScore(prefs(), score); }

int GlobalObjects::loadScore() {
    const auto r = records::readScore(prefs());
    return r.state == records::RecordState::Valid ? r.value : -1;
}

void GlobalObjects::saveCurrentStage(int stage) { records::writeStage(prefs(), stage); }

int GlobalObjects::loadCurrentStage() {
    const auto r = records::readStage(prefs());
    if (r.raised) records::sayRaised(engine(), "stage", r.why);
    return r.state == records::RecordState::Valid ? r.value : -1;
}

void GlobalObjects::saveOverallPlayingTime(float time) { records::writePlayTime(prefs(), time); }

float GlobalObjects::loadOverallPlayingTime() {
    const auto r = records::readPlayTime(prefs());
    if (r.raised) records::sayRaised(engine(), "play time", r.why);
    return r.state == records::RecordState::Valid ? r.value : 0.0f;
}

void GlobalObjects::saveOverallGemsCollected(int gems) { records::writeGems(prefs(), gems); }

int GlobalObjects::loadOverallGemsCollected() {
    const auto r = records::readGems(prefs());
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
    const Scene objects(e);
    const auto found = objects.findAll("global_game_object", /*includeInactive=*/true);
    // The first of the name that holds the state, else the first of the name.
    auto holder = std::find_if(found.begin(), found.end(), [](GameObject* o) { return o->getComponent<GlobalObjects>(); });
    GameObject* object = holder != found.end() ? *holder
                         : found.empty()      ? objects.createObject("global_game_object")
                                              : found.front();
    object->markSurviveSceneLoads();
    GlobalObjects* globals = object->getComponent<GlobalObjects>();
    // An object of that name without the component gets one, so no caller is left without state.
    if (!globals) globals = object->addComponent<GlobalObjects>();
    return globals;
}

GlobalObjects* findGlobalObjects(Engine& e) { return Scene(e).firstActive<GlobalObjects>(); }

}  // namespace plk
