#include <cmath>
#include <memory>

#include "gems/gem_explosion.h"
#include "platform/audio.h"
#include "platform/mesh.h"
#include "platform/resources.h"
#include "scene/scene_pieces.h"

namespace plk {

namespace {

// A flat star of glassy shards facing the camera, about the container's width at
// full size: what a cleared stage bursts into.
std::shared_ptr<Mesh> burstMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "stage clear burst";
    constexpr int kRays = 24;
    const float pi = std::acos(-1.0f);
    std::vector<std::uint32_t> tris;
    for (int i = 0; i < kRays; ++i) {
        const float a0 = 2.0f * pi * float(i) / kRays, a1 = 2.0f * pi * float(i + 1) / kRays;
        const float mid = 0.5f * (a0 + a1);
        // Long and short rays alternate, so the star does not read as a wheel.
        const float tip = i % 2 ? 3.2f : 4.2f;
        const Vec3 inner0(1.1f * std::cos(a0), 1.1f * std::sin(a0), 0.0f);
        const Vec3 inner1(1.1f * std::cos(a1), 1.1f * std::sin(a1), 0.0f);
        const Vec3 outer(tip * std::cos(mid), tip * std::sin(mid), 0.0f);
        // The ray and its slice of the core, counter-clockwise seen from -z, where the camera is.
        for (const Vec3& p : {inner1, outer, inner0, inner1, inner0, Vec3(0.0f)}) {
            tris.push_back(std::uint32_t(mesh->positions.size()));
            mesh->positions.push_back(p);
            mesh->normals.push_back({0.0f, 0.0f, -1.0f});
            mesh->uv.push_back({p.x / 8.4f + 0.5f, p.y / 8.4f + 0.5f});
        }
    }
    mesh->submeshes.push_back(std::move(tris));
    return mesh;
}

}  // namespace

GameObject* buildPlayTemplates(SceneBuilder& b) {
    auto* holder = b.object("templates", nullptr);
    holder->setActive(false);
    // The stage's closing effect: the sound lives on the clone for its 5 s, the
    // burst grows to full size in about a second and goes.
    auto* explosion = b.object("explosion", holder, {0.0f, 0.0f, -0.6f});
    auto* src = explosion->addComponent<AudioSource>();
    src->clip = b.resources().loadClip("Sound/Effects/stage_clear");
    src->playOnStart = true;
    auto* burst = b.object("burst", explosion);
    burst->setLocalScale(Vec3(0.05f));
    burst->addComponent<MeshFilter>()->sharedMesh = burstMesh();
    auto material = std::make_shared<Material>();
    material->name = "stage clear burst";
    material->color = Color(1.0f, 0.78f, 0.3f, 0.9f);
    material->setFloat("_GlowStrength", 0.12f);
    burst->addComponent<MeshRenderer>()->setMaterials({material});
    burst->addComponent<GemExplosion>();
    b.wiring.set("explosion", explosion);
    b.wiring.set("bonus_message_anchor", b.object("bonus message anchor", holder));
    return holder;
}

}  // namespace plk
