#pragma once
// Flat vector figures for Shape widgets: each call appends its triangles, in the
// widget's local units, to a vertex list.
#include <vector>

#include "platform/toolkit/draw_list.h"

namespace plk::ui {

using Vertices = std::vector<Vertex>;

void addTriangle(Vertices& out, Vec2 a, Vec2 b, Vec2 c, Color colour);
// An axis-aligned rectangle by its bottom-left and top-right corners.
void addRect(Vertices& out, Vec2 min, Vec2 max, Color colour);
// A disc, or the part of a ring between two radii from angle `from` to `to` (radians).
void addDisc(Vertices& out, Vec2 centre, float radius, Color colour, int segments = 32);
void addArc(Vertices& out, Vec2 centre, float inner, float outer, float from, float to, Color colour,
            int segments = 16);
// A faceted gem seen from above: `sides` outer facets shaded around the light
// from the top left, a flat table in the middle.
void addFacetedGem(Vertices& out, Vec2 centre, float radius, int sides, Color base);

}  // namespace plk::ui
