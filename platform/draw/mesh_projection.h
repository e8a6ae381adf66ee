#pragma once
// Turns the scene's meshes into flat-shaded screen triangles, far to near, for a
// painter's-algorithm renderer. No SDL here, so tests can check what would be drawn.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/mesh.h"
#include "platform/camera.h"

namespace plk {

class Engine;
class Pieces;

struct ScreenTriangle {
    Vec2 p[3];       // pixels from the bottom-left corner
    Color color;     // lit facet colour, straight alpha
    float depth;     // distance in front of the camera of the facet's farthest corner
    const MeshRenderer* renderer;  // null for a shatter piece
    std::uint32_t order;  // place among its renderer's triangles before sorting
};

// The fixed light of the scene: a key light from the upper left on the camera side,
// a weaker fill from the lower right, and a highlight on facets that mirror the key
// light towards the eye.
// `normal` and `toEye` are world-space unit vectors; the normal is turned to face the eye.
Color shadeFacet(const Color& base, float glow, Vec3 normal, Vec3 toEye);

// Projects frame after frame, keeping its working storage. A mesh whose object,
// shape, materials and camera are as they were reuses last frame's triangles, and
// only the meshes whose triangles changed order are sorted again: a settled pile
// is merged from the runs it had.
class MeshProjector {
public:
    // As projectMeshes below, into `out` (cleared first).
    void project(Engine& engine, const Camera& camera, std::vector<ScreenTriangle>& out);

    // Where the last projection differs from the one before it, in screen pixels:
    // the triangles of every renderer not drawn as it was (where they were and
    // where they are) and of the pieces when they moved. What is drawn as it was
    // keeps its order among itself, so nothing else of the picture changes.
    struct Box {
        bool any = false;
        Vec2 lo{0.0f}, hi{0.0f};
        void add(const ScreenTriangle& t);
        void add(const Box& b);
    };
    // The bounds of all of it, and of each part apart (a gem where it was, where it
    // is, a burst of pieces), so that far-apart changes need not be drawn as one.
    struct Changed : Box {
        std::vector<Box> parts;
        void add(const Box& b) {
            if (!b.any) return;
            Box::add(b);
            parts.push_back(b);
        }
        void clear() { any = false, parts.clear(); }
    };
    const Changed& changed() const { return changed_; }

private:
    // What a renderer's triangles were made from: equal, they are the same.
    struct Source {
        std::uint64_t shape = 0;  // the mesh and the camera's clipping
        std::uint64_t look = 0;   // the materials
        Mat4 model{1.0f};
        Mat4 view{1.0f};
        Vec3 eye{0.0f};
        bool operator==(const Source&) const = default;
        // Seen from where it was, in the shape it had: only the colours can differ.
        bool sameShapeAndPlace(const Source& o) const {
            return shape == o.shape && model == o.model && view == o.view && eye == o.eye;
        }
    };
    // What a triangle's colour is made from, besides its material.
    struct Facet {
        Vec3 normal{0.0f};
        Vec3 toEye{0.0f};
        int subMesh = 0;
    };
    struct Kept {
        std::vector<std::uint32_t> sorted;  // `order` of the run's triangles, far to near
        std::vector<ScreenTriangle> triangles;  // the sorted run, as last drawn
        std::vector<Facet> facets;  // of each of them
        Source source;
        std::uint64_t frame = 0;
    };
    struct Run {
        size_t begin, end;
        bool kept;  // copied from last frame, sorted already
        size_t facets = 0;  // projected anew: where its facets begin in `facets_`
    };
    struct Seen;
    void sortRun(std::vector<ScreenTriangle>& out, const Run& run, const Source& source);
    // The steps of a projection, in the order project() takes them.
    std::uint64_t shapeOf(const Mesh& mesh, const Camera& camera);
    static std::uint64_t lookOf(const MeshRenderer& r);
    void gatherSeen(Engine& engine, const Camera& camera, const Mat4& view, Vec3 eye);
    void noteGone();
    bool reuseKept(const Seen& seen, std::vector<ScreenTriangle>& out);
    bool recolourKept(const Seen& seen, std::vector<ScreenTriangle>& out);
    void projectRenderer(const Seen& seen, const Camera& camera, const Mat4& view, bool perspective, Vec3 eye,
                         Vec3 viewDir, std::vector<ScreenTriangle>& out);
    void notePiecesMoved();
    void mergeRuns(std::vector<ScreenTriangle>& out);
    void addChanged(const std::vector<ScreenTriangle>& list);
    void projectPieces(const Pieces& pieces, const Camera& camera, const Mat4& pm, bool perspective, Vec3 eye,
                       Vec3 viewDir, std::vector<ScreenTriangle>& out);
    // What the pieces were drawn from last frame: the same, they are where they were.
    struct PiecesSeen {
        std::uint64_t version = ~std::uint64_t(0);
        size_t count = 0;
        Mat4 view{1.0f};
        Vec3 eye{0.0f};
        float nearClip = 0.0f;
        bool orthographic = false;
        bool operator==(const PiecesSeen&) const = default;
    };
    PiecesSeen piecesLast_;
    Changed changed_;
    std::vector<Box> piecesDrawn_, piecesNow_;  // the bounds of each burst's triangles, last projected and now
    std::vector<const MeshRenderer*> before_, now_;  // sorted: the renderers drawn last time and this time

    std::vector<Source> sources_;  // of each run this frame
    // Every drawn renderer with its source, this frame and the last: when nothing
    // changed, the last frame's triangles are the answer.
    struct Seen {
        const MeshRenderer* renderer;  // null for a shatter piece
        const Mesh* mesh;
        Source source;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen_, seenLast_;
    std::vector<std::pair<const Mesh*, std::uint64_t>> meshHashes_;  // this frame's, by mesh
    std::vector<ScreenTriangle> lastOut_;
    const ScreenTriangle* lastData_ = nullptr;  // where the last answer was handed back
    std::vector<Vec3> world_, screen_;
    std::vector<std::uint8_t> done_;
    std::vector<Run> runs_, nextRuns_;
    std::vector<ScreenTriangle> scratch_;
    std::vector<Facet> facets_;  // of the runs projected anew this frame, in projection order
    std::vector<std::pair<Color, float>> colours_;  // each sub-mesh's material colour and glow
    std::unordered_map<const MeshRenderer*, Kept> kept_;
    std::uint64_t frame_ = 0;
};

// Every active mesh renderer with a mesh filter on its object, and every shatter
// piece (from both sides, one run a burst), seen through `camera`.
// Faces that turn away from the camera (front faces wind counter-clockwise around
// their outward normal) and triangles reaching behind the near plane are left out.
// Sub-mesh k is drawn with material k (the last one when there are fewer).
std::vector<ScreenTriangle> projectMeshes(Engine& engine, const Camera& camera);
// The same into `out` (cleared first), reusing its storage from frame to frame.
void projectMeshes(Engine& engine, const Camera& camera, std::vector<ScreenTriangle>& out);

}  // namespace plk
