#include "scene/gem_meshes.h"

#include "platform/extensions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace plk {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRadius = 0.46f;  // half the largest extent of every cut

// How the crown is faceted: brilliant (triangular kites and stars) or step (terraces).
enum class Style { Brilliant, Step };

struct Cut {
    std::vector<Vec2> girdle;  // outline around the origin, in order
    Style style;
};

class Builder {
public:
    explicit Builder(Mesh& m) : m_(m) { m_.submeshes.assign(2, {}); }

    // One flat facet. The winding is turned so the facet faces away from the
    // girdle plane: crown facets look towards -z, pavilion facets towards +z.
    void facet(int sub, Vec3 a, Vec3 b, Vec3 c) {
        Vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        if (len < 1e-7f) return;  // degenerate
        n /= len;
        bool wantFront = sub == 0;
        if ((n.z < 0.0f) != wantFront) { std::swap(b, c); n = -n; }
        auto base = static_cast<std::uint32_t>(m_.positions.size());
        for (Vec3 p : {a, b, c}) {
            m_.positions.push_back(p);
            m_.normals.push_back(n);
            m_.uv.emplace_back(p.x + 0.5f, p.y + 0.5f);  // the unit square around the gem
        }
        auto& idx = m_.submeshes[sub];
        idx.insert(idx.end(), {base, base + 1, base + 2});
    }

private:
    Mesh& m_;
};

std::vector<Vec3> ring(const std::vector<Vec2>& outline, float scale, float z) {
    std::vector<Vec3> r;
    for (Vec2 p : outline) r.emplace_back(p * scale, z);
    return r;
}

// The ring at the middle of every outline edge.
std::vector<Vec3> midRing(const std::vector<Vec2>& outline, float scale, float z) {
    std::vector<Vec3> r;
    for (size_t i = 0; i < outline.size(); ++i) {
        Vec2 m = 0.5f * (outline[i] + outline[(i + 1) % outline.size()]);
        r.emplace_back(m * scale, z);
    }
    return r;
}

// Triangles between ring a (at the outline's corners) and ring b (at its edge middles):
// b[i] sits between a[i] and a[i+1].
void antiprism(Builder& b, int sub, const std::vector<Vec3>& a, const std::vector<Vec3>& m) {
    size_t n = a.size();
    for (size_t i = 0; i < n; ++i) {
        b.facet(sub, a[i], a[(i + 1) % n], m[i]);
        b.facet(sub, m[(i + n - 1) % n], m[i], a[i]);
    }
}

// Flat terraces between two rings at the same corners.
void terrace(Builder& b, int sub, const std::vector<Vec3>& outer, const std::vector<Vec3>& inner) {
    size_t n = outer.size();
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        b.facet(sub, outer[i], outer[j], inner[j]);
        b.facet(sub, outer[i], inner[j], inner[i]);
    }
}

void fan(Builder& b, int sub, const std::vector<Vec3>& r, Vec3 centre) {
    for (size_t i = 0; i < r.size(); ++i) b.facet(sub, r[i], r[(i + 1) % r.size()], centre);
}

Mesh build(const Cut& cut, std::string name) {
    Mesh m;
    m.name = std::move(name);
    Builder b(m);
    const auto& g = cut.girdle;
    auto girdle = ring(g, 1.0f, 0.0f);
    if (cut.style == Style::Brilliant) {
        auto mid = midRing(g, 0.80f, -0.10f);
        auto table = ring(g, 0.52f, -0.18f);
        antiprism(b, 0, girdle, mid);
        // Kites between the middle ring and the table ring: the table ring sits at the
        // corners again, so the roles of the two rings are swapped.
        size_t n = g.size();
        for (size_t i = 0; i < n; ++i) {
            b.facet(0, mid[(i + n - 1) % n], mid[i], table[i]);
            b.facet(0, table[i], table[(i + 1) % n], mid[i]);
        }
        fan(b, 0, table, Vec3(0.0f, 0.0f, -0.18f));
        auto lower = midRing(g, 0.55f, 0.22f);
        antiprism(b, 1, girdle, lower);
        for (size_t i = 0; i < n; ++i) b.facet(1, lower[(i + n - 1) % n], lower[i], Vec3(0.0f, 0.0f, 0.38f));
    } else {
        auto s1 = ring(g, 0.84f, -0.07f);
        auto s2 = ring(g, 0.68f, -0.13f);
        auto table = ring(g, 0.54f, -0.17f);
        terrace(b, 0, girdle, s1);
        terrace(b, 0, s1, s2);
        terrace(b, 0, s2, table);
        fan(b, 0, table, Vec3(0.0f, 0.0f, -0.17f));
        auto p1 = ring(g, 0.70f, 0.14f);
        auto p2 = ring(g, 0.38f, 0.27f);
        terrace(b, 1, girdle, p1);
        terrace(b, 1, p1, p2);
        fan(b, 1, p2, Vec3(0.0f, 0.0f, 0.34f));
    }
    return m;
}

std::vector<Vec2> regular(int n, float radius, float startDeg) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        float a = glm::radians(startDeg) + 2.0f * kPi * float(i) / float(n);
        pts.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return pts;
}

// Moves an outline so `centre` is at the origin and scales it so its farthest
// corner lies just past kRadius (the collider's circle).
std::vector<Vec2> fit(std::vector<Vec2> pts, Vec2 centre) {
    float far = 0.0f;
    for (Vec2 p : pts) far = std::max(far, glm::length(p - centre));
    for (Vec2& p : pts) p = (p - centre) * (1.04f * kRadius / far);
    return pts;
}

std::vector<Vec2> heart() {
    std::vector<Vec2> pts;
    const int n = 24;
    for (int i = 0; i < n; ++i) {
        float t = 2.0f * kPi * float(i) / float(n);
        float s = std::sin(t);
        pts.emplace_back(16.0f * s * s * s,
                         13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t));
    }
    // Centred on the smallest circle around it (on its axis, where the tip and the
    // lobes are equally far out), so the heart is as large as any cut of the same reach.
    float lo = -17.0f, hi = 12.0f;
    auto reach = [&](float y) {
        float far = 0.0f;
        for (Vec2 p : pts) far = std::max(far, glm::length(p - Vec2(0.0f, y)));
        return far;
    };
    for (int i = 0; i < 60; ++i) {
        const float a = lo + (hi - lo) / 3.0f, b = hi - (hi - lo) / 3.0f;
        if (reach(a) < reach(b)) hi = b;
        else lo = a;
    }
    return fit(pts, Vec2(0.0f, 0.5f * (lo + hi)));
}

std::vector<Vec2> emerald() {
    const float w = 0.43f, h = 0.30f, c = 0.14f;  // half width, half height, corner cut
    return {{w, -h + c}, {w, h - c}, {w - c, h}, {-w + c, h}, {-w, h - c}, {-w, -h + c}, {-w + c, -h}, {w - c, -h}};
}

std::vector<Vec2> princess() {
    // A square stood on its corner, with a facet break in the middle of each side.
    std::vector<Vec2> pts;
    auto corners = regular(4, kRadius, 90.0f);
    for (int i = 0; i < 4; ++i) {
        pts.push_back(corners[i]);
        pts.push_back(0.5f * (corners[i] + corners[(i + 1) % 4]));
    }
    return pts;
}

std::vector<Vec2> trillion() {
    // A triangle with gently bowed sides.
    std::vector<Vec2> pts;
    auto corners = regular(3, 1.0f, 90.0f);
    for (int i = 0; i < 3; ++i) {
        Vec2 a = corners[i], b = corners[(i + 1) % 3];
        for (int k = 0; k < 3; ++k) {
            float t = float(k) / 3.0f;
            Vec2 p = glm::mix(a, b, t);
            float bow = 0.12f * std::sin(kPi * t);
            pts.push_back(p * (1.0f + bow));
        }
    }
    return fit(pts, Vec2(0.0f));
}

std::vector<Vec2> marquise() {
    // Two circular arcs meeting in points at the top and the bottom.
    std::vector<Vec2> pts;
    const int perSide = 8;
    const float halfLen = kRadius, halfWidth = 0.29f;
    // Circle through (0, ±halfLen) and (halfWidth, 0), centred on the x axis at -d.
    float d = (halfLen * halfLen - halfWidth * halfWidth) / (2.0f * halfWidth);
    float r = d + halfWidth;
    float a0 = std::atan2(halfLen, d);
    for (int side = 0; side < 2; ++side) {
        float sign = side == 0 ? 1.0f : -1.0f;
        for (int i = 0; i < perSide; ++i) {
            float a = -a0 + 2.0f * a0 * float(i) / float(perSide);
            pts.emplace_back(sign * (r * std::cos(a) - d), sign * r * std::sin(a));
        }
    }
    return pts;
}

// How far each cut reaches from its centre in the world (gemReach). Two gems touching
// tip to tip are 2 x reach apart, and the join rule takes neighbours below 1.0, so
// a reach of 0.486 lets every pair that looks touching (within 2 px, 0.026 units)
// join. The long and pointed cuts are larger: side by side they are narrow, and
// with a gap between them that a player sees (12 px is 0.16 units) their centres
// would still be within 1.0. What they lose, a few tip-to-tip pairs that look
// touching and will not join, is measured with the rest by bench_touching.
constexpr std::pair<std::string_view, float> kReach[] = {
    {"red", 0.50f},     // heart: shorter than it is wide
    {"blue", 0.486f},   // round brilliant
    {"green", 0.50f},   // emerald: two thirds as high as wide
    {"orange", 0.486f}, // hexagon
    {"pink", 0.55f},    // princess on its corner: its sides lie at 0.7 of its reach
    {"yellow", 0.52f},  // trillion: its sides lie at 0.6 of its reach
    {"purple", 0.60f},  // marquise: little more than half as wide as long
};

Cut cutFor(std::string_view word) {
    if (word == "red") return {heart(), Style::Brilliant};
    if (word == "green") return {emerald(), Style::Step};
    if (word == "orange") return {regular(6, kRadius, 90.0f), Style::Brilliant};
    if (word == "pink") return {princess(), Style::Brilliant};
    if (word == "yellow") return {trillion(), Style::Brilliant};
    if (word == "purple") return {marquise(), Style::Step};
    return {regular(16, kRadius, 0.0f), Style::Brilliant};  // "blue" and anything else
}

}  // namespace

float gemReach(std::string_view colorWord) {
    for (auto [word, reach] : kReach)
        if (word == colorWord) return reach;
    return kReach[1].second;
}

Mesh buildGemMesh(std::string_view colorWord) {
    Mesh m = build(cutFor(colorWord), "gem " + std::string(colorWord));
    // Built about kRadius across, then brought to its size in the world.
    const float k = gemReach(colorWord) / meshReach(m);
    for (Vec3& p : m.positions) p *= k;
    return m;
}

namespace {
// The engine's gem meshes, one per colour word, made when first asked for.
struct GemMeshes {
    explicit GemMeshes(Engine&) {}
    std::map<std::string, std::shared_ptr<Mesh>, std::less<>> byWord;
};
}  // namespace

std::shared_ptr<Mesh> sharedGemMesh(Engine& engine, std::string_view colorWord) {
    auto& cache = extension<GemMeshes>(engine).byWord;
    auto it = cache.find(colorWord);
    if (it == cache.end())
        it = cache.emplace(std::string(colorWord), std::make_shared<Mesh>(buildGemMesh(colorWord))).first;
    return it->second;
}

namespace {

float cross2(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Andrew's monotone chain; collinear and repeated points are dropped.
std::vector<Vec2> convexHull(std::vector<Vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) return {};
    std::vector<Vec2> hull(2 * pts.size());
    size_t k = 0;
    constexpr float kFlat = 1e-7f;  // twice the area of a triangle counted as a line
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross2(hull[k - 2], hull[k - 1], pts[i]) <= kFlat) --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross2(hull[k - 2], hull[k - 1], pts[i]) <= kFlat) --k;
        hull[k++] = pts[i];
    }
    hull.resize(k - 1);
    if (hull.size() < 3) return {};
    return hull;
}

// Where the lines a->b and d->c meet, when that is past b and past c: the corner
// that replaces the edge b-c once a-b and c-d are extended.
std::optional<Vec2> extendedCorner(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const Vec2 u = b - a, v = c - d;
    const float den = u.x * v.y - u.y * v.x;
    if (std::abs(den) < 1e-12f) return std::nullopt;  // parallel: they never meet
    const Vec2 w = d - a;
    const float t = (w.x * v.y - w.y * v.x) / den;
    const float s = (w.x * u.y - w.y * u.x) / den;
    if (t <= 1.0f || s <= 1.0f) return std::nullopt;
    return a + u * t;
}

// Drops the edge whose removal adds the least area, by extending its neighbours
// over it; false when no edge can go (four corners or fewer can be left so).
bool dropCheapestEdge(std::vector<Vec2>& hull) {
    const size_t n = hull.size();
    size_t best = n;
    float bestArea = std::numeric_limits<float>::max();
    Vec2 bestCorner{0.0f};
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = hull[(i + n - 1) % n], b = hull[i], c = hull[(i + 1) % n], d = hull[(i + 2) % n];
        auto x = extendedCorner(a, b, c, d);
        if (!x) continue;
        const float added = 0.5f * std::abs(cross2(b, *x, c));
        if (added < bestArea) {
            bestArea = added;
            best = i;
            bestCorner = *x;
        }
    }
    if (best == n) return false;
    hull[best] = bestCorner;
    hull.erase(hull.begin() + static_cast<std::ptrdiff_t>((best + 1) % n));
    return true;
}

// Of the hull's edges, the `keep` whose lines bound the least area: every such
// polygon encloses the hull. Tried exhaustively, so the hull must be small.
std::vector<Vec2> bestEdgeSubset(const std::vector<Vec2>& hull, size_t keep) {
    const size_t n = hull.size();
    // corner[i][j]: where the lines of kept edges i and j meet when j is the next kept
    // one; they meet on the outside only if the hull turns by less than half a circle
    // from i to j.
    std::vector<std::vector<std::optional<Vec2>>> corner(n, std::vector<std::optional<Vec2>>(n));
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = hull[i], u = hull[(i + 1) % n] - p;
        float turned = 0.0f;
        for (size_t step = 1; step < n; ++step) {
            const size_t j = (i + step) % n;
            const Vec2 q = hull[j], v = hull[(j + 1) % n] - q;
            const Vec2 before = hull[j] - hull[(j + n - 1) % n];
            turned += std::atan2(before.x * v.y - before.y * v.x, glm::dot(before, v));
            if (turned >= kPi - 1e-4f) break;
            const float den = u.x * v.y - u.y * v.x;
            const Vec2 w = q - p;
            corner[i][j] = p + u * ((w.x * v.y - w.y * v.x) / den);
        }
    }
    std::vector<size_t> kept, bestKept;
    float bestArea = std::numeric_limits<float>::max();
    // Kept edges in order around the hull; a pair that cannot meet ends the branch.
    auto search = [&](auto& self, size_t from) -> void {
        if (kept.size() == keep) {
            if (!corner[kept.back()][kept.front()]) return;
            float total = 0.0f;
            for (size_t k = 0; k < keep; ++k) {
                const Vec2 a = *corner[kept[k]][kept[(k + 1) % keep]];
                const Vec2 b = *corner[kept[(k + 1) % keep]][kept[(k + 2) % keep]];
                total += a.x * b.y - a.y * b.x;
            }
            if (total < bestArea) {
                bestArea = total;
                bestKept = kept;
            }
            return;
        }
        for (size_t j = from; j + (keep - kept.size()) <= n; ++j) {
            if (!kept.empty() && !corner[kept.back()][j]) break;  // farther edges turn even more
            kept.push_back(j);
            self(self, j + 1);
            kept.pop_back();
        }
    };
    kept.reserve(keep);
    search(search, 0);
    std::vector<Vec2> best;
    for (size_t k = 0; k < bestKept.size(); ++k) best.push_back(*corner[bestKept[k]][bestKept[(k + 1) % bestKept.size()]]);
    return best;
}

}  // namespace

std::vector<Vec2> outlineHull(const Mesh& mesh, std::size_t maxPoints) {
    std::vector<Vec2> flat;
    flat.reserve(mesh.positions.size());
    for (Vec3 p : mesh.positions) flat.emplace_back(p.x, p.y);
    std::vector<Vec2> hull = convexHull(std::move(flat));
    maxPoints = std::max<std::size_t>(maxPoints, 3);
    if (hull.size() <= maxPoints) return hull;
    // A large hull is first thinned cheaply, then the best choice of edges is searched.
    constexpr size_t kSearched = 16;
    while (hull.size() > kSearched && dropCheapestEdge(hull)) {}
    std::vector<Vec2> best = bestEdgeSubset(hull, maxPoints);
    return best.empty() ? hull : best;
}

namespace {

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12f), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab));
}

// How far the farthest of `pts` lies outside the convex, counter-clockwise polygon.
float reachOutside(const std::vector<Vec2>& poly, const std::vector<Vec2>& pts) {
    float out = 0.0f;
    for (Vec2 p : pts) {
        bool inside = true;
        for (size_t i = 0; i < poly.size() && inside; ++i) inside = cross2(poly[i], poly[(i + 1) % poly.size()], p) >= 0.0f;
        if (inside) continue;
        float d = std::numeric_limits<float>::max();
        for (size_t i = 0; i < poly.size(); ++i) d = std::min(d, segmentDistance(p, poly[i], poly[(i + 1) % poly.size()]));
        out = std::max(out, d);
    }
    return out;
}

}  // namespace

std::vector<Vec2> colliderOutline(const Mesh& mesh, float allowedOut, std::size_t maxPoints) {
    const std::vector<Vec2> cut = outlineHull(mesh, maxPoints);
    if (allowedOut <= 0.0f || cut.empty()) return cut;
    const std::vector<Vec2> exact = outlineHull(mesh, std::numeric_limits<std::size_t>::max());
    if (exact.size() <= cut.size()) return cut;  // nothing was cut off: the hull is the outline
    // Shrinking about the middle only ever lets more of the outline out, so halve the step.
    float lo = 0.8f, hi = 1.0f;
    auto scaled = [&](float k) {
        std::vector<Vec2> poly = cut;
        for (Vec2& p : poly) p *= k;
        return poly;
    };
    for (int i = 0; i < 30; ++i) {
        const float mid = 0.5f * (lo + hi);
        if (reachOutside(scaled(mid), exact) <= allowedOut) hi = mid;
        else lo = mid;
    }
    return scaled(hi);
}

float meshReach(const Mesh& mesh) {
    float reach = 0.0f;
    for (Vec3 p : mesh.positions) reach = std::max(reach, glm::length(Vec2(p)));
    return reach;
}

Color gemColor(std::string_view w) {
    if (w == "red") return {0.92f, 0.14f, 0.22f, 1.0f};
    if (w == "blue") return {0.16f, 0.42f, 0.96f, 1.0f};
    if (w == "green") return {0.12f, 0.76f, 0.36f, 1.0f};
    if (w == "orange") return {1.00f, 0.55f, 0.10f, 1.0f};
    if (w == "pink") return {1.00f, 0.46f, 0.76f, 1.0f};
    if (w == "yellow") return {1.00f, 0.86f, 0.16f, 1.0f};
    if (w == "purple") return {0.62f, 0.28f, 0.92f, 1.0f};
    return Color(1.0f);
}

std::vector<std::shared_ptr<Material>> gemMaterials(std::string_view colorWord) {
    Color c = gemColor(colorWord);
    auto crown = std::make_shared<Material>();
    crown->name = "gem " + std::string(colorWord) + " crown";
    crown->color = c;
    crown->setFloat("_GlowStrength", 0.0f);
    auto pavilion = std::make_shared<Material>(*crown);
    pavilion->name = "gem " + std::string(colorWord) + " pavilion";
    pavilion->color = Color(Vec3(c) * 0.7f, c.a);
    return {crown, pavilion};
}

}  // namespace plk
