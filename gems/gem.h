#pragma once
// The component on every gem of the field and on the seven templates it is cloned
// from. The fields are what the controller, the spawner and the stir read and write.
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/math.h"
#include "platform/mesh.h"
#include "platform/object.h"
#include "platform/task.h"

namespace plk {

class GlobalObjects;

class Gem : public Component {
    PLK_COMPONENT(Gem)
public:
    Ref<GameObject> global_game_object;
    Ref<GameObject> collider_container_object;
    Ref<GameObject> last_gem_collider_object;

    bool disappear = false;
    bool glow = false;
    bool glow_up = false;
    bool glow_down = false;
    bool select_sound_allowed = true;
    bool collision_sound_allowed = true;
    bool has_hit_ground = false;
    bool exploded = false;
    float lifetime = 0.0f;
    float disappear_timer = 0.0f;
    float collision_timer = 0.0f;
    float next_glow_value = 0.0f;
    // The colour word; each template carries its own and clones inherit it.
    std::string color;
    std::shared_ptr<Material> normal_mat, glow_mat;
    Ref<AudioSource> audio;
    ClipTable audio_clips;

    // The pointer tests; `position` is the pointer's screen point in pixels.
    void checkForButtonDown(Vec3 position);
    void checkForButtonUp(Vec3 position);
    void checkForMouseOver(Vec3 position);
    // The shatter: a new stepped task bound to this gem, not yet started.
    Task SplitMesh();

    void onStart() override;
    void onFrame() override;
    void onPhysics() override;
    void onContactBegin(const Contact2D& contact) override;

private:
    Ref<GlobalObjects> globals;

    // How many colliders under the pointer at `position` are this gem's own.
    int pointerHits(Vec3 position);
    float glowStrength();
    void setGlowStrength(float g);
    // The select sound and the glow of a gem that has just joined the chain.
    void playSelectSound();
    void glowAsSelected();
    void animateGlow();
    void freezeWhilePaused();
    void removeAndExplode();
    void explode();
};

}  // namespace plk
