#include "gems/gem.h"

#include <algorithm>

#include "gems/play_field.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/toolkit/texture.h"
#include "state/global_objects.h"
#include "state/saturating.h"

namespace plk {

namespace {

constexpr const char* kGlowStrength = "_GlowStrength";
constexpr float kRayLength = 100.0f;
constexpr float kJoinDistance = 1.0f;
constexpr float kWakeDistance = 2.0f;
constexpr float kGlowRate = 0.2f;         // per second of physics time
constexpr float kSelectedGlow = 0.05f;
constexpr float kQuietAfter = 5.0f;       // seconds of life
constexpr float kGoneAfter = 5.0f;        // seconds after the explosion

// The six clips, in the order they are loaded.
constexpr std::pair<const char*, const char*> kClips[] = {
    {"gem 1", "Sound/Effects/gem_1"},
    {"gem 2", "Sound/Effects/gem_2"},
    {"remove gem", "Sound/Effects/success_playful_22"},
    {"crystal effect 1", "Sound/Effects/magic_crystal_interface_04"},
    {"crystal effect 2", "Sound/Effects/magic_crystal_interface_29"},
    {"crystal effect 3", "Sound/Effects/magic_crystal_interface_42"},
};

// "gem 1" or "gem 2" with equal chance, drawn at a scale of 1000.
std::string contactClipKey(Random& random) { return "gem " + std::to_string(random.range(1000, 3000) / 1000); }

ClipPtr clipOf(const ClipTable& table, const std::string& key) {
    auto it = table.find(key);
    return it == table.end() ? nullptr : it->second;
}

float planarDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a) - Vec2(b)); }

}  // namespace

void Gem::onStart() {
    GlobalObjects* shared = findOrCreateGlobalObjects(engine());
    globals = shared;
    global_game_object = shared->owner();
    lifetime = gameTime();
    // The walk keeps the last object that matches, so the group of collider pieces
    // is what stays here when the gem has one.
    gameObject().walk([this](GameObject& o) {
        if (o.name() == "colliders") collider_container_object = &o;
    });
    audio = gameObject().getComponent<AudioSource>();
    for (auto [key, path] : kClips) audio_clips[key] = resources().loadClip(path);
    if (audio) audio->clip = clipOf(audio_clips, contactClipKey(shared->random));
}

void Gem::onFrame() {
    if (!globals) return;
    Input& in = input();
    if (in.pointerWentDown()) checkForButtonDown(in.pointerPosition3());
    if (in.pointerWentUp()) checkForButtonUp(in.pointerPosition3());
    if (disappear) removeAndExplode();
}

void Gem::onPhysics() {
    if (!globals) return;
    if (glow) animateGlow();
    freezeWhilePaused();
    checkForMouseOver(input().pointerPosition3());
}

int Gem::pointerHits(Vec3 position) {
    Camera* camera = mainCamera();
    if (!camera) return 0;
    const Ray ray = camera->screenPointToRay(Vec2(position));
    int hits = 0;
    for (const RaycastHit& hit : physics3d().raycastAll(ray, kRayLength))
        if (hit.object && hit.object->parent() == owner()) ++hits;
    return hits;
}

float Gem::glowStrength() {
    auto* renderer = gameObject().getComponent<MeshRenderer>();
    return renderer ? renderer->material().getFloat(kGlowStrength) : 0.0f;
}

void Gem::setGlowStrength(float g) {
    if (auto* renderer = gameObject().getComponent<MeshRenderer>()) renderer->material().setFloat(kGlowStrength, g);
}

void Gem::playSelectSound() {
    PlayField* main = globals->main.get<PlayField>();
    if (!audio || !main) return;
    audio->setVolume(globals->sound_volume);
    audio->setPitch(main->gem_select_audio_pitch);
    audio->clip = clipOf(audio_clips, "crystal effect 1");
    audio->play();
}

void Gem::glowAsSelected() {
    setGlowStrength(kSelectedGlow);
    glow = true;
}

void Gem::checkForButtonDown(Vec3 position) {
    if (!globals) return;
    PlayField* main = globals->main.get<PlayField>();
    if (!main) return;
    // A control of the interface took this press.
    if (globals->wait_for_next_click_timer > gameTime()) return;
    if (globals->pause || disappear) return;
    // Any press that gets this far hides the swipe hint, on a gem or not.
    if (main->initial_slash_gesture && main->initial_slash_gesture->gameObject().activeSelf())
        main->initial_slash_gesture->gameObject().setActive(false);
    // Another gem already took this press.
    if (main->mouse_down) return;
    const int hits = pointerHits(position);
    for (int i = 0; i < hits; ++i) {
        if (main->chain_in_progress) continue;
        main->gem_select_audio_pitch = 1.0f;
        playSelectSound();
        main->chain_in_progress = true;
        main->current_chain_color = color;
        main->current_chain.emplace_back(this);
        glowAsSelected();
        main->mouse_down = true;
    }
}

void Gem::checkForButtonUp(Vec3) {
    if (!globals || globals->pause) return;
    if (PlayField* main = globals->main.get<PlayField>()) main->mouse_down = false;
}

void Gem::checkForMouseOver(Vec3 position) {
    // A gem that has gone (its shards fly, its object stays 5 s) joins nothing.
    if (!globals || globals->pause || disappear || exploded) return;
    PlayField* main = globals->main.get<PlayField>();
    if (!main) return;
    const int hits = pointerHits(position);
    for (int i = 0; i < hits; ++i) {
        auto& chain = main->current_chain;
        if (!main->mouse_down || !main->chain_in_progress || chain.empty()) continue;
        if (std::find(chain.begin(), chain.end(), Ref<Gem>(this)) != chain.end()) continue;
        // Next to any gem of the chain, so a swipe may branch; other colours are passed over.
        const Vec3 here = gameObject().position();
        for (std::size_t k = 0; k < chain.size(); ++k) {
            Gem* member = chain[k].get();
            if (!member) continue;
            if (color != main->current_chain_color || !select_sound_allowed) continue;
            if (glm::distance(member->gameObject().position(), here) >= kJoinDistance) continue;
            playSelectSound();
            select_sound_allowed = false;
            chain.emplace_back(this);
            glowAsSelected();
            return;
        }
    }
}

void Gem::animateGlow() {
    // Both comparisons use the strength as it was when the step began.
    const float g = glowStrength();
    const float dt = time().deltaTime();
    if (!glow_up && !glow_down) {
        const auto k = globals->random.range(5000, 11000) / 1000;
        next_glow_value = 1.0f / float(k);
        if (g < next_glow_value) glow_up = true;
        else glow_down = true;
    }
    if (glow_up) {
        if (g < next_glow_value) {
            setGlowStrength(g + kGlowRate * dt);
        } else {
            next_glow_value = 0.0f;
            glow_up = false;
        }
    }
    if (glow_down) {
        if (g > next_glow_value) {
            setGlowStrength(g - kGlowRate * dt);
        } else {
            next_glow_value = 0.0f;
            glow_down = false;
        }
    }
}

void Gem::freezeWhilePaused() {
    // Kinematic keeps the velocity aside, so the pile moves on as it was after a pause.
    auto* body = gameObject().getComponent<RigidBody2D>();
    if (!body) return;
    if (globals->pause && !body->isKinematic()) body->setKinematic(true);
    else if (!globals->pause && body->isKinematic()) body->setKinematic(false);
}

void Gem::onContactBegin(const Contact2D& contact) {
    // A clone made during a step has not started yet: its references are still its template's.
    if (!started() || !globals || !contact.other) return;
    if (contact.other->name() == "gem container bottom") {
        has_hit_ground = true;
        globals->first_gem_has_hit_ground = true;
    }
    // Landing spreads up the pile one contact at a time; the side walls never count.
    if (!has_hit_ground) {
        const Gem* below = contact.other->getComponent<Gem>();
        if (below && below->has_hit_ground) {
            has_hit_ground = true;
            globals->first_gem_has_hit_ground = true;
        }
    }
    // A contact sound never cuts into another sound of the gem.
    if (!audio || audio->isPlaying() || !collision_sound_allowed) return;
    audio->clip = clipOf(audio_clips, contactClipKey(globals->random));
    audio->setVolume(globals->sound_volume * 0.25f);
    audio->setPitch(1.0f);
    audio->play();
    // An old gem sounds once more, then keeps quiet until something wakes it.
    if (lifetime < gameTime() - kQuietAfter) collision_sound_allowed = false;
}

void Gem::removeAndExplode() {
    glow = false;
    if (gameTime() < disappear_timer) {
        setGlowStrength(glowStrength() + time().deltaTime());
        return;
    }
    PlayField* main = globals->main.get<PlayField>();
    if (main) {
        const Vec3 here = gameObject().position();
        // Every frame of its last seconds: a gem already awake needs no distance.
        for (auto& g : main->live_gems)
            if (Gem* other = g.get(); other && !other->collision_sound_allowed &&
                                      planarDistance(other->gameObject().position(), here) < kWakeDistance)
                other->collision_sound_allowed = true;
    }
    const bool first = !exploded;
    if (first) explode();
    auto* renderer = gameObject().getComponent<MeshRenderer>();
    if (renderer && renderer->enabled()) {
        addSaturating(globals->current_score, 10);
        addSaturating(globals->level_score, 10);
        addSaturating(globals->overall_gems_collected, 1);
    }
    if (main) std::erase(main->live_gems, Ref<Gem>(this));
    if (renderer) renderer->setEnabled(false);
    if (auto* collider = gameObject().getComponent<Collider2D>()) collider->setEnabled(false);
    // A later request would never postpone the first, so one is enough.
    if (first) scene().destroy(owner(), kGoneAfter);
    exploded = true;
}

void Gem::explode() {
    if (Camera* camera = mainCamera()) {
        auto* source = camera->gameObject().addComponent<AudioSource>();
        source->clip = resources().loadClip("Sound\\Effects\\glass_plink12");
        // The volume goes on first, so the voice never starts above the setting.
        source->setVolume(globals->sound_volume);
        source->play();
        scene().destroy(source, kGoneAfter);
    }
    startTask(SplitMesh());
}

}  // namespace plk
