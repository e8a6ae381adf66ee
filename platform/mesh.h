#pragma once
// Meshes, materials, mesh filters and renderers. A renderer's materials are its
// own copies, so a parameter set on one renderer never shows on another.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

namespace plk {

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;                          // first texture coordinates
    std::vector<std::vector<std::uint32_t>> submeshes;  // triangle index lists
    int subMeshCount() const { return static_cast<int>(submeshes.size()); }
    int triangleCount() const;
};

struct Material {
    std::string name;
    Color color{1.0f};
    std::map<std::string, float> floats;  // named parameters such as "_GlowStrength"
    float getFloat(const std::string& key, float def = 0.0f) const {
        auto it = floats.find(key);
        return it == floats.end() ? def : it->second;
    }
    void setFloat(const std::string& key, float v) { floats[key] = v; }
};

class MeshFilter : public Component {
    PLK_COMPONENT(MeshFilter)
public:
    MeshFilter() = default;
    // A copy shares the mesh until it asks for its own.
    MeshFilter(const MeshFilter& o) : Component(o), sharedMesh(o.sharedMesh) {}
    std::shared_ptr<Mesh> sharedMesh;
    // This filter's own copy of the mesh, made on first use.
    Mesh& mesh();
private:
    bool ownCopy_ = false;
};

class MeshRenderer : public Component {
    PLK_COMPONENT(MeshRenderer)
public:
    MeshRenderer() = default;
    // A copy gets its own material copies.
    MeshRenderer(const MeshRenderer& o);

    // One material per sub-mesh; every entry is this renderer's own copy.
    std::vector<std::shared_ptr<Material>>& materials() { return materials_; }
    const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
    // The first material (made if there is none).
    Material& material();
    // Takes copies of the given materials.
    void setMaterials(const std::vector<std::shared_ptr<Material>>& shared);

private:
    std::vector<std::shared_ptr<Material>> materials_;
};

}  // namespace plk
