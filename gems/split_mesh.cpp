#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gems/gem.h"
#include "platform/mesh.h"
#include "platform/physics3d.h"
#include "platform/pieces.h"
#include "platform/random.h"
#include "platform/scene.h"

namespace plk {

namespace {

// Why a triangle made no piece. A piece is only made from a whole triangle whose
// three corners each have a position, a normal and a texture coordinate, and whose
// sub-mesh has a material: anything else would fly off as a wrong or white shard.
struct Skipped {
    int noMaterial = 0;   // triangles of a sub-mesh without a material
    int badCorner = 0;    // a corner index with no position, normal or texture coordinate
    int partial = 0;      // sub-meshes whose index list ends in part of a triangle
    bool any() const { return noMaterial + badCorner + partial > 0; }
};

bool cornerUsable(const Mesh& m, std::uint32_t v) {
    return v < m.positions.size() && v < m.normals.size() && v < m.uv.size();
}

// One line per gem at most, so a broken cut does not flood the log at every explosion.
void report(const GameObject& gem, const Skipped& s) {
    std::fprintf(stderr,
                 "plinkora: gem \"%s\" shattered without %d triangle(s) lacking a material, %d with a corner "
                 "lacking a position, normal or texture coordinate, and the loose end of %d index list(s)\n",
                 gem.name().c_str(), s.noMaterial, s.badCorner, s.partial);
}

}  // namespace

// The gem breaks into its triangles, each a piece of its own that flies off along
// the screen's diagonal and is gone within a second. This engine has no skinned
// renderer, so the split always waits one frame: the gem is still seen in the
// frame it explodes in, when its points are credited.
Task Gem::SplitMesh() {
    co_await nextFrame();

    GameObject& self = gameObject();
    const Scene objects = scene();
    Random& rng = random();
    auto* renderer = self.getComponent<MeshRenderer>();
    // Sub-mesh 0's pieces are drawn with this material, so they do not glow.
    if (renderer && !renderer->materials().empty()) renderer->materials().front()->setFloat("_GlowStrength", 0.0f);
    if (auto* collider = self.getComponent<Collider3D>()) collider->setEnabled(false);

    // Read, not copied: the gem only ever reads its mesh from here on.
    auto* filter = self.getComponent<MeshFilter>();
    const Mesh empty;
    const Mesh& source = filter && filter->sharedMesh ? *filter->sharedMesh : empty;
    const std::vector<std::shared_ptr<Material>> none;
    const auto& materials = renderer ? renderer->materials() : none;

    const Vec3 position = self.position();
    const Quat rotation = self.rotation();
    const Vec3 scale = self.localScale();
    // A gem's pieces are born in one spot; touching each other would only push
    // them off their straight streak, so one burst's pieces never meet.
    Pieces& pieces = physics3d().pieces();
    const std::uint32_t burst = pieces.beginBurst(materials);
    Skipped skipped;

    for (int s = 0; s < source.subMeshCount(); ++s) {
        const auto& indices = source.submeshes[std::size_t(s)];
        const bool hasMaterial = std::size_t(s) < materials.size() && materials[std::size_t(s)];
        if (indices.size() % 3 != 0) ++skipped.partial;
        for (std::size_t i = 0; i + 3 <= indices.size(); i += 3) {
            if (!hasMaterial) {
                ++skipped.noMaterial;
                continue;
            }
            if (!cornerUsable(source, indices[i]) || !cornerUsable(source, indices[i + 1]) ||
                !cornerUsable(source, indices[i + 2])) {
                ++skipped.badCorner;
                continue;
            }
            Vec3 corners[3], normals[3];
            Vec2 uv[3];
            for (std::size_t j = 0; j < 3; ++j) {
                const std::uint32_t v = indices[i + j];
                corners[j] = source.positions[v];
                normals[j] = source.normals[v];
                uv[j] = source.uv[v];
            }
            // The piece's object names it and stands where it flies; the piece
            // itself (its triangle, seen from both sides, its sphere and velocity)
            // lives in the pieces' arrays and goes with the object.
            GameObject* piece = objects.createObject("Triangle " + std::to_string(i / 3));
            piece->setPosition(position);
            piece->setRotation(rotation);
            piece->setLocalScale(scale);
            const float r = rng.uniform(-20.0f, 20.0f);
            pieces.add(burst, *piece, std::uint16_t(s), corners, normals, uv, Vec3(r, r, 0.0f));
            objects.destroy(piece, 0.5f + rng.uniform(0.0f, 0.5f));
        }
    }
    if (skipped.any()) report(self, skipped);

    if (renderer) renderer->setEnabled(false);
}

}  // namespace plk
