/*
 * Builds flat figures as plain triangle lists. Every figure ends in addTriangle, which appends
 * three vertices of its own, so figures can follow one another in the same list without any index
 * or separator. Round shapes are made of straight steps around the centre, and a step count of
 * zero or less appends nothing.
 */
#include "platform/toolkit/shapes.h"

#include <cmath>

namespace plk::ui {

void addTriangle(Vertices& out, Vec2 a, Vec2 b, Vec2 c, Color colour) {
    out.push_back({a, colour, {0, 0}});
    out.push_back({b, colour, {0, 0}});
    out.push_back({c, colour, {0, 0}});
}

void addRect(Vertices& out, Vec2 min, Vec2 max, Color colour) {
    // Both halves share the diagonal from min to max and run counter-clockwise when y points up.
    addTriangle(out, min, {max.x, min.y}, max, colour);
    addTriangle(out, min, max, {min.x, max.y}, colour);
}

void addDisc(Vertices& out, Vec2 centre, float radius, Color colour, int segments) {
    const float step = 6.2831853f / float(segments);
    for (int i = 0; i < segments; ++i) {
        const float a = step * float(i), b = step * float(i + 1);
        addTriangle(out, centre, centre + radius * Vec2(std::cos(a), std::sin(a)),
                    centre + radius * Vec2(std::cos(b), std::sin(b)), colour);
    }
}

void addArc(Vertices& out, Vec2 centre, float inner, float outer, float from, float to, Color colour, int segments) {
    const float step = (to - from) / float(segments);
    for (int i = 0; i < segments; ++i) {
        const Vec2 a(std::cos(from + step * float(i)), std::sin(from + step * float(i)));
        const Vec2 b(std::cos(from + step * float(i + 1)), std::sin(from + step * float(i + 1)));
        // Each step is a four-cornered piece, cut along the line from the inner point at a to the
        // outer point at b.
        addTriangle(out, centre + inner * a, centre + outer * a, centre + outer * b, colour);
        addTriangle(out, centre + inner * a, centre + outer * b, centre + inner * b, colour);
    }
}

void addFacetedGem(Vertices& out, Vec2 centre, float radius, int sides, Color base) {
    const float step = 6.2831853f / float(sides);
    const float table = radius * 0.55f;
    const Vec2 light = glm::normalize(Vec2(-1.0f, 1.0f));
    auto corner = [&](float r, int i) {
        // The quarter turn puts corner 0 straight above the centre.
        const float a = 1.5707963f + step * float(i);
        return centre + r * Vec2(std::cos(a), std::sin(a));
    };
    for (int i = 0; i < sides; ++i) {
        const float mid = 1.5707963f + step * (float(i) + 0.5f);
        // Facets that face the light are lighter, the far ones darker.
        const float lit = glm::dot(Vec2(std::cos(mid), std::sin(mid)), light);
        // lit runs from -1 to 1, so shade spans 0.46 to 1.10. Facets within 60 degrees of the
        // light (lit above 0.5) also get a flat 0.10 on top.
        const float shade = 0.78f + 0.32f * lit;
        // The clamp stops brightened channels at 1, while alpha passes through unshaded.
        const Color c(glm::min(Vec3(base) * shade + Vec3(lit > 0.5f ? 0.10f : 0.0f), Vec3(1.0f)), base.a);
        const Vec2 o0 = corner(radius, i), o1 = corner(radius, i + 1);
        const Vec2 t0 = corner(table, i), t1 = corner(table, i + 1);
        addTriangle(out, o0, o1, t1, c);
        addTriangle(out, o0, t1, t0, c);
        addTriangle(out, centre, t0, t1, Color(glm::min(Vec3(base) * 1.12f + Vec3(0.06f), Vec3(1.0f)), base.a));
    }
}

}  // namespace plk::ui
