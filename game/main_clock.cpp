#include "game/main.h"

#include <iostream>
#include <string>

#include "gems/gem.h"
#include "platform/physics2d.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/toolkit/texture.h"
#include "state/config.h"
#include "state/global_objects.h"
#include "state/gpgs_ids.h"
#include "state/saturating.h"

namespace plk {

namespace {

constexpr float kSettleSeconds = 2.0f;       // a gem this young still holds the stage end back
constexpr float kFadeRate = 7.0f;            // white plane alpha per second
constexpr float kEffectSeconds = 5.0f;
constexpr float kTimeBonusLimit = 90.0f;
constexpr int kTimeBonusPerSecond = 222;

// Requests the achievement under both of its identifiers.
void unlock(GlobalObjects& g, const std::string& id) {
    g.unlockAchievement(std::string(GPGSIds::gameCenterId(id)), id);
}

// The achievement of the highest table row whose bound `value` reaches, if any.
struct Tier {
    long long from;
    const std::string* id;
};
// The rows must ascend by `from`, because the scan starts at the last row and stops at the first
// hit. With 25000 gems collected, the 1000000 and 100000 rows fail, the 20000 row is requested and
// the 5000 row is never looked at.
template <std::size_t N>
void unlockTier(GlobalObjects& g, long long value, const Tier (&tiers)[N]) {
    for (std::size_t i = N; i-- > 0;)
        if (value >= tiers[i].from) {
            unlock(g, *tiers[i].id);
            return;
        }
}

}  // namespace

void Main::stepPlayClock() {
    if (!globals->pause) globals->level_playing_timer += time().deltaTime();
}

void Main::stepSpawning() {
    if (!spawn || globals->pause) return;
    if (initial_spawn && static_cast<int>(live_gems.size()) >= max_gems) {
        initial_spawn = false;
        timer_spawn_accelerator = timer_spawn_accelerator_live_value;
    }
    const float now = gameTime();
    // A delay of whole frames (0.05 s is three) falls due exactly on a frame, and
    // float rounding of the absolute time would then decide, differently an hour
    // into the run than a second in: within a millisecond counts as not yet due.
    constexpr float kDueTolerance = 1e-3f;
    if (timer_spawn >= now - kDueTolerance) return;
    if (static_cast<int>(live_gems.size()) < max_gems) spawnGem();
    // A whole number of hundredths from a to 2a; at a day the bounds pass 2^24,
    // so they are truncated from double and drawn in 64 bits.
    const double a = timer_spawn_accelerator;
    const int lo = static_cast<int>(a * 100.0);
    const int hi = static_cast<int>(a * 200.0);
    const int k = globals->getRandomInteger(lo, hi);
    timer_spawn = static_cast<float>(double(now) + double(k) / 100.0);
}

void Main::spawnGem() {
    const auto& points = globals->current_stage == 1 ? level_1_spawnpoints : spawn_points;
    if (gem_pool.empty() || points.empty()) return;
    GameObject* source = gem_pool[globals->getRandomInteger(0, int(gem_pool.size()) - 1)].get();
    GameObject* point = points[globals->getRandomInteger(0, int(points.size()) - 1)].get();
    if (!source || !point) return;
    GameObject* clone = scene().clone(*source, point->position(), source->rotation(), scene().find("live gems"));
    if (auto* body = clone->getComponent<RigidBody2D>()) body->setKinematic(false);
    if (auto* gem = clone->getComponent<Gem>()) live_gems.emplace_back(gem);
}

void Main::stepRestartFade() {
    if (!white_plane) return;
    const float dt = time().deltaTime();
    if (fade_white_plane_in) {
        if (white_plane->alpha() < 1.0f) {
            white_plane->setAlpha(white_plane->alpha() + kFadeRate * dt);
        } else {
            // Behind full white: the same stage again with the score it began with.
            clearField();
            globals->current_score = globals->initial_score;
            NewGame(false, false, false);
            fade_white_plane_in = false;
            fade_white_plane_out = true;
        }
    }
    if (fade_white_plane_out) {
        if (white_plane->alpha() > 0.0f) white_plane->setAlpha(white_plane->alpha() - kFadeRate * dt);
        else fade_white_plane_out = false;
    }
}

void Main::stepStageEnd() {
    // Before the first landing an empty field means a stage that has just begun, not one that is
    // cleared.
    if (!globals->first_gem_has_hit_ground) return;
    // Cleared: nothing has landed, and whatever is still in the air is old enough
    // to have fallen out of the container.
    const float settled = gameTime() - kSettleSeconds;
    // Here lifetime is compared as a moment on the game clock, not as an age: at time 50 a gem
    // marked 48.5 still holds the stage open, while one marked 47 does not unless it has landed.
    // Entries whose gem is gone are passed over.
    for (const auto& g : live_gems)
        if (g && (g->has_hit_ground || g->lifetime > settled)) return;
    endStage();
}

void Main::endStage() {
    clearField();
    if (explosion) {
        GameObject* effect = scene().clone(*explosion);
        if (auto* source = effect->getComponent<AudioSource>()) source->setVolume(globals->sound_volume);
        scene().destroy(effect, kEffectSeconds);
    }
    // The time bonus counts whole seconds under ninety, from stage 20 on.
    const float played = globals->level_playing_timer;
    if (globals->current_stage >= 20 && played <= kTimeBonusLimit) {
        const int bonus = (static_cast<int>(kTimeBonusLimit) - static_cast<int>(played)) * kTimeBonusPerSecond;
        if (bonus > 0) {
            addSaturating(globals->current_score, bonus);
            if (time_bonus) {
                time_bonus->gameObject().setActive(true);
                time_bonus->value = bonus;
            }
        }
    }
    requestStageEndAchievements();

    const int finished = globals->current_stage;
    globals->first_gem_has_hit_ground = false;
    globals->pause = true;
    addSaturating(globals->current_stage, 1);
    NewGame(false, true, false);

    const std::string note = globals->quick_game ? "Quickgame finished!" : "Level finished: " + std::to_string(finished);
    globals->sendAnalyticsData(note);
    if (gameConfig(engine()).verbose) std::cerr << "[analytics] " << note << '\n';
    if (globals->quick_game) return;
    globals->reportScoreToLeaderboard(globals->current_score);
    run_playing_time += played;
    globals->saveCurrentStage(globals->current_stage);
    globals->saveScore(globals->current_score);
    globals->saveOverallGemsCollected(globals->overall_gems_collected);
    globals->saveOverallPlayingTime(globals->overall_playing_time + run_playing_time);
}

void Main::requestStageEndAchievements() {
    GlobalObjects& g = *globals;
    const int stage = g.current_stage;
    if (stage >= 20 || g.quick_game) {
        const float t = g.level_playing_timer;
        const bool later = stage >= 100;
        // The tightest limit is tested first, so a stage finished in 25 seconds requests the 30
        // achievement and not the 60 one as well.
        if (t <= 30.0f)
            unlock(g, later ? GPGSIds::achievement_speedy_slasher_30 : GPGSIds::achievement_swift_swiper_30);
        else if (t <= 60.0f)
            unlock(g, later ? GPGSIds::achievement_speedy_slasher_60 : GPGSIds::achievement_swift_swiper_60);
        else if (t <= 120.0f && stage >= 101)
            unlock(g, GPGSIds::achievement_speedy_slasher_120);
    }
    const Tier gems[] = {{5000, &GPGSIds::achievement_gem_gatherer},
                         {20000, &GPGSIds::achievement_gem_stasher},
                         {100000, &GPGSIds::achievement_gem_accumulator},
                         {1000000, &GPGSIds::achievement_gem_hoarder}};
    unlockTier(g, g.overall_gems_collected, gems);
    const std::pair<int, const std::string*> stages[] = {{20, &GPGSIds::achievement_sightseer},
                                                        {30, &GPGSIds::achievement_explorer},
                                                        {50, &GPGSIds::achievement_adventurer},
                                                        {100, &GPGSIds::achievement_voyager},
                                                        {200, &GPGSIds::achievement_navigator}};
    // Tested for equality, so each is requested on finishing exactly that stage.
    for (auto [at, id] : stages)
        if (stage == at) unlock(g, *id);
    const Tier scores[] = {{100000, &GPGSIds::achievement_points_appreciator},
                           {250000, &GPGSIds::achievement_points_aficionado},
                           {500000, &GPGSIds::achievement_points_specialist},
                           {1000000, &GPGSIds::achievement_points_expert},
                           {3000000, &GPGSIds::achievement_points_savant}};
    unlockTier(g, g.current_score, scores);
    // Every play-time line that holds, each on its own.
    const float total = g.overall_playing_time + g.session_time;
    const std::pair<float, const std::string*> hours[] = {{1800.0f, &GPGSIds::achievement_apprentice_player},
                                                         {3600.0f, &GPGSIds::achievement_determined_player},
                                                         {18000.0f, &GPGSIds::achievement_professional_player},
                                                         {86400.0f, &GPGSIds::achievement_ultimate_fan}};
    for (auto [above, id] : hours)
        if (total > above) unlock(g, *id);
}

void Main::stepSessionClock() { globals->session_time = time().realtimeSinceStartup(); }

}  // namespace plk
