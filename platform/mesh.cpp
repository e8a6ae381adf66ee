/*
 * Gives filters and renderers private copies of shared meshes and materials, and counts triangles.
 */
#include "platform/mesh.h"

namespace plk {

int Mesh::triangleCount() const {
    int n = 0;
    // Whole triangles only: 7 indices count as 2.
    for (auto& s : submeshes) n += static_cast<int>(s.size() / 3);
    return n;
}

Mesh& MeshFilter::mesh() {
    // The first call replaces the shared pointer with a copy, or with an empty mesh if there was
    // none.
    if (!ownCopy_ || !sharedMesh) {
        sharedMesh = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
        ownCopy_ = true;
    }
    return *sharedMesh;
}

MeshRenderer::MeshRenderer(const MeshRenderer& o) : Component(o) { setMaterials(o.materials_); }

Material& MeshRenderer::material() {
    if (materials_.empty()) materials_.push_back(std::make_shared<Material>());
    return *materials_.front();
}

void MeshRenderer::setMaterials(const std::vector<std::shared_ptr<Material>>& shared) {
    materials_.clear();
    // A null entry becomes a default material, so later ones keep their sub-mesh index.
    for (auto& m : shared) materials_.push_back(m ? std::make_shared<Material>(*m) : std::make_shared<Material>());
}

}  // namespace plk
