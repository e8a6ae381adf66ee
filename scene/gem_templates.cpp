#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gems/gem.h"
#include "gems/gem_collider.h"
#include "gems/gem_spawner.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/mesh.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"
#include "scene/gem_meshes.h"
#include "scene/scene_pieces.h"

namespace plk {

namespace {

// Holds the kept templates still where they are, touching nothing. A template in
// play runs the hooks of a gem: its own freeze makes it dynamic whenever play runs,
// and resting on anything would be a contact, which silences an old gem for good.
// Every clone copies its template's fields and body, so after every physics step
// the template is put back as it was built: kinematic, unmoved, at rest. During a
// step it may fall a few thousandths of a unit, in empty space.
class GemPoolKeeper : public Component {
    PLK_COMPONENT(GemPoolKeeper)
public:
    void keep(GameObject* t) { kept_.push_back({Ref<GameObject>(t), t->localPosition(), t->localRotation()}); }

    // After each step, before its contacts are told and before anything is cloned.
    void hold() {
        for (auto& k : kept_) {
            GameObject* t = k.object.get();
            if (!t) continue;
            if (auto* body = t->getComponent<RigidBody2D>()) {
                if (!body->isKinematic()) body->setKinematic(true);
                body->setVelocity(Vec2(0.0f));
                body->setAngularVelocity(0.0f);
            }
            if (t->localPosition() != k.position) t->setLocalPosition(k.position);
            if (t->localRotation() != k.rotation) t->setLocalRotation(k.rotation);
        }
    }

private:
    struct Kept {
        Ref<GameObject> object;
        Vec3 position;
        Quat rotation;
    };
    std::vector<Kept> kept_;
};

// A pixel of the 540 x 960 picture on the field's plane, in world units: the camera
// sees 2 x 11 x tan(30 deg) units over 960 pixels.
constexpr float kOnePixel = 12.70f / 960.0f;

GameObject* gemTemplate(SceneBuilder& b, GameObject* pool, const std::string& colorWord, int index) {
    auto* o = b.object("gem " + colorWord, pool, {float(index) * 2.0f, 0.0f, 0.0f});
    auto* gem = o->addComponent<Gem>();
    gem->color = colorWord;
    auto* filter = o->addComponent<MeshFilter>();
    filter->sharedMesh = sharedGemMesh(b.engine, colorWord);
    auto* renderer = o->addComponent<MeshRenderer>();
    renderer->setMaterials(gemMaterials(colorWord));
    o->addComponent<AudioSource>();
    // Templates stay still where they are kept (see GemPoolKeeper); the controller's
    // spawner makes each clone it puts on the field dynamic.
    auto* body = o->addComponent<RigidBody2D>();
    body->setKinematic(true);
    // The cut's own outline, so the pile tumbles and interlocks like faceted stones
    // instead of rolling and stacking like coins. A round or curved cut has more
    // corners than a collider takes: cut down to eight, the polygon stands out past
    // the drawn outline (up to 3 px), and gems that touch would show a gap. Drawn in
    // until the outline reaches 1 px past it, touching gems look touching, and two
    // resting gems (Box2D keeps them about a pixel apart) overlap by a pixel at most.
    auto* outline = o->addComponent<PolygonCollider2D>();
    outline->setPoints(colliderOutline(*filter->sharedMesh, 0.5f * kOnePixel));
    // Polished stones slip on each other. With more grip, two gems leaning on others
    // hold a narrow gap between their flat sides, too narrow for any gem to fill: there
    // the eye sees a gap while their centres are close enough to join. Slipping, they
    // close it: 0.15 leaves a third fewer such gaps than 0.35 did. Less grip leaves
    // fewer still, but then a gem landing between two on the floor pushes them apart.
    outline->setFriction(0.15f);
    outline->setRestitution(0.15f);
    // What the pointer hits: all of a round cut, all but the tips of a long one.
    auto* hit = b.object("hit collider", o);
    hit->addComponent<SphereCollider3D>()->radius = 0.95f * gemReach(colorWord);
    // Collider pieces, grouped.
    auto* pieces = b.object("colliders", o);
    for (int i = 0; i < 3; ++i) {
        float a = glm::radians(90.0f + 120.0f * float(i));
        b.object("collider piece", pieces, {0.22f * std::cos(a), 0.22f * std::sin(a), 0.0f})->addComponent<GemCollider>();
    }
    return o;
}

}  // namespace

void buildGemTemplates(SceneBuilder& b) {
    auto* pool = b.object("gem pool", nullptr, {0.0f, 1000.0f, 0.0f});
    int i = 0;
    std::vector<GameObject*> templates;
    for (auto word : kGemColorWords) {
        const std::string colorWord(word);
        templates.push_back(gemTemplate(b, pool, colorWord, i++));
        b.wiring.set("gem_" + colorWord, templates.back());
    }
    // Nothing is under the kept templates: they hang in empty space, far above the
    // field and out of the camera's sight, and the keeper holds them there.
    auto* keeper = pool->addComponent<GemPoolKeeper>();
    for (auto* t : templates) keeper->keep(t);
    b.engine.addSystem(FramePhase::AfterPhysicsStep, [held = Ref<GemPoolKeeper>(keeper)] {
        if (GemPoolKeeper* k = held.get()) k->hold();
    });
    b.object("live gems", nullptr);

    // Keys "1" to "4" pour the first four colours in from above the container.
    auto* spawner = b.object("keyboard gem spawner", nullptr, {0.0f, 12.0f, 0.0f})->addComponent<GemSpawner>();
    spawner->gem1 = templates[0];
    spawner->gem2 = templates[1];
    spawner->gem3 = templates[2];
    spawner->gem4 = templates[3];

    // Spawn points above the top edge; two decoys that are not collected.
    auto* spawnRoot = b.object("gem spawn points", nullptr);
    for (float x : {-2.4f, -1.2f, 0.0f, 1.2f, 2.4f}) b.object("spawn point", spawnRoot, {x, 7.6f, 0.0f});
    b.object("spawn point (spare)", spawnRoot, {0.0f, 9.0f, 0.0f});
    auto* spare = b.object("spare spawn points", spawnRoot);
    spare->setActive(false);
    b.object("spawn point", spare, {0.0f, 9.0f, 0.0f});
    auto* firstStage = b.object("level 1 spawn points", nullptr);
    std::vector<ObjectRef> level1;
    for (float x : {-0.6f, 0.0f, 0.6f}) level1.emplace_back(b.object("level 1 spawn point", firstStage, {x, 7.6f, 0.0f}));
    b.wiring.set("level_1_spawnpoints", std::move(level1));
}

}  // namespace plk
