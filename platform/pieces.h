#pragma once
// The shatter's pieces as one system of arrays. A burst of a thousand short-lived
// triangles is debris, not rigid-body simulation: each piece is a triangle with a
// fitted sphere that flies in a straight line, without gravity, and changes its
// velocity only where it touches a piece of another burst (found in a uniform
// grid, resolved with one elastic impulse). A piece's scene object names it and
// follows it; the piece goes when its object is destroyed.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/mesh.h"
#include "platform/object.h"

namespace plk {

class Pieces {
public:
    // What one piece is, for drawing and for tests. Corners are world offsets
    // from `position`; `normal` is the facet's world normal, unit length.
    struct View {
        GameObject* object = nullptr;
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        Vec3 corners[3]{};
        Vec2 uv[3]{};
        Vec3 normal{0.0f, 0.0f, 1.0f};
        Vec3 sphereCenter{0.0f};  // world
        float radius = 0.0f;
        std::uint32_t burst = 0;
        const Material* material = nullptr;
    };

    Pieces() = default;
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;

    // A new burst whose pieces are drawn with `materials` (by index) and never touch each other.
    std::uint32_t beginBurst(std::vector<std::shared_ptr<Material>> materials);
    // One piece of `burst`: the triangle of `local` corners in `object`'s space,
    // placed, turned and scaled as the object is now; `normals` per corner in the
    // same space. The object must be at the scene's root; it moves with the piece.
    void add(std::uint32_t burst, GameObject& object, std::uint16_t material, const Vec3 local[3],
             const Vec3 normals[3], const Vec2 uv[3], Vec3 velocity);

    // One step: pieces whose object has gone leave, contacts between bursts change
    // velocities, and every piece and its object move on.
    void step(float dt);
    // Lets go of pieces whose object has gone; drawing calls it, as objects go
    // after the last step of a frame.
    void sweep();

    // The pieces held: those whose object went since the last step or sweep count still.
    std::size_t size() const { return pos_.size(); }
    bool empty() const { return pos_.empty(); }
    // Pairs of pieces of different bursts that touched in the last step.
    int contacts() const { return contacts_; }
    // Grows whenever a piece comes, goes or moves: drawing compares it.
    std::uint64_t version() const { return version_; }

    // The pieces of each burst lie together, bursts in the order they began:
    // fn(first, end, materials) for every burst with pieces.
    template <class Fn>
    void forEachBurst(Fn&& fn) const {
        std::size_t i = 0;
        while (i < burst_.size()) {
            std::size_t j = i + 1;
            while (j < burst_.size() && burst_[j] == burst_[i]) ++j;
            fn(i, j);
            i = j;
        }
    }
    View view(std::size_t i) const;
    // The piece that `object` names, if it is one.
    std::optional<View> find(const GameObject& object) const;

    // Raw arrays for the drawing loop.
    const Vec3& position(std::size_t i) const { return pos_[i]; }
    const Vec3* corners(std::size_t i) const { return &corner_[3 * i]; }
    const Vec3& normal(std::size_t i) const { return normal_[i]; }
    const Material* material(std::size_t i) const;

private:
    struct Burst {
        std::vector<std::shared_ptr<Material>> materials;
    };
    void removeGone();
    void collide();
    // The steps of collide(): the pieces whose sphere may touch another burst's box
    // (grid_.pick); those sorted by cell into grid_'s copies; the knocks between them.
    void pickNearOtherBursts();
    void sortPickedByCell(float cellsPerUnit);
    void knockSortedPairs();

    // One entry per piece in each array.
    std::vector<Vec3> pos_, vel_, center_;  // center_: sphere centre, offset from pos_
    std::vector<float> radius_;
    std::vector<Vec3> corner_;  // three per piece, offsets from pos_
    std::vector<Vec2> uv_;      // three per piece
    std::vector<Vec3> normal_;
    std::vector<std::uint32_t> burst_;
    std::vector<std::uint16_t> material_;
    std::vector<GameObject*> object_;
    std::vector<std::weak_ptr<GameObject>> alive_;

    std::deque<Burst> bursts_;  // by id - firstBurst_; the front goes once its pieces have
    std::uint32_t firstBurst_ = 1;
    // The contact search's working storage, kept from step to step: each piece's
    // cell, and sorted by cell the pieces' spheres, velocities and bursts.
    struct Run {  // pieces of one burst that lie together, and their box in turned axes
        std::uint32_t burst = 0;
        float u0 = 1e30f, u1 = -1e30f, v0 = 1e30f, v1 = -1e30f;
    };
    struct Grid {
        std::vector<Run> runs;
        std::vector<std::uint32_t> pick;  // the pieces that may touch another burst's
        std::vector<std::int32_t> cx, cy, scratch;
        std::vector<std::uint32_t> key, order, tmp, cell, skip, burst;
        std::vector<float> x, y, z, r, vx, vy, vz;
        std::vector<float> u, v, reach;  // each piece in the turned axes, and its reach there
    };
    Grid grid_;
    int contacts_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace plk
