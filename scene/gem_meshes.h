#pragma once
// The seven gem cuts, built in code. Each colour word has a cut of its own so that
// colours can be told apart by shape as well as by hue.
//
// A gem lies in its local x-y plane at its size in the world (gemReach), facing -z
// (towards the camera). Its origin is the centre of the smallest circle around its
// outline. Sub-mesh 0 is the crown (table and upper facets, the side that is seen),
// sub-mesh 1 the pavilion (the back). Every triangle has vertices of its own, with
// the facet's normal and a planar texture coordinate, so facets shade flat. Front
// faces wind counter-clockwise around their outward normal.
#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/mesh.h"

namespace plk {

class Engine;

inline constexpr std::array<std::string_view, 7> kGemColorWords = {
    "red", "blue", "green", "orange", "pink", "yellow", "purple"};

// How far the cut of a colour word reaches from its centre, in world units: the
// radius of the smallest circle around it. An unknown word gets the round brilliant's.
float gemReach(std::string_view colorWord);

// The cut for a colour word ("red" is a heart, "blue" a round brilliant, ...).
// An unknown word gets the round brilliant.
Mesh buildGemMesh(std::string_view colorWord);

// The same mesh, built once per colour word in an engine and shared there
// (renderers and filters copy on write, so sharing is safe).
std::shared_ptr<Mesh> sharedGemMesh(Engine& engine, std::string_view colorWord);

// A mesh's outline seen along z, as a gem's 2D collider takes it: the convex hull
// of the positions' x and y, counter-clockwise. Past `maxPoints` corners it is cut
// down by extending edges over the shortest ones, so it still encloses every
// position while adding as little area as it can. Fewer than 3 distinct points give
// an empty list.
std::vector<Vec2> outlineHull(const Mesh& mesh, std::size_t maxPoints = 8);

// The outline a gem's 2D collider takes: outlineHull's corners drawn in towards the
// middle until the mesh's outline reaches past the polygon by `allowedOut` at most
// (in the mesh's units), so the polygon strays from the outline as little on the
// outside as the cut corners make it on the inside. With `allowedOut` 0 it is
// outlineHull itself.
std::vector<Vec2> colliderOutline(const Mesh& mesh, float allowedOut, std::size_t maxPoints = 8);

// How far the mesh reaches from its origin in the x-y plane: the radius of the
// circle about the origin that holds every position.
float meshReach(const Mesh& mesh);

// The colour of a gem's crown; the pavilion is a deeper shade of it.
// An unknown word gives white.
Color gemColor(std::string_view colorWord);

// Crown and pavilion materials for a colour word, each with "_GlowStrength" at 0.
std::vector<std::shared_ptr<Material>> gemMaterials(std::string_view colorWord);

}  // namespace plk
