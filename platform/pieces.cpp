#include "platform/pieces.h"

#include <algorithm>
#include <cmath>

namespace plk {

std::uint32_t Pieces::beginBurst(std::vector<std::shared_ptr<Material>> materials) {
    bursts_.push_back(Burst{std::move(materials)});
    return firstBurst_ + std::uint32_t(bursts_.size() - 1);
}

void Pieces::add(std::uint32_t burst, GameObject& object, std::uint16_t material, const Vec3 local[3],
                 const Vec3 normals[3], const Vec2 uv[3], Vec3 velocity) {
    const Quat r = object.rotation();
    const Vec3 s = object.localScale();
    Vec3 off[3];
    for (int k = 0; k < 3; ++k) off[k] = r * (s * local[k]);
    // The sphere about the triangle's middle that holds all three corners.
    const Vec3 mid = (off[0] + off[1] + off[2]) / 3.0f;
    float radius = 0.0f;
    for (const Vec3& o : off) radius = std::max(radius, glm::length(o - mid));
    // Normals go as the object's transform carries them (the inverse transpose).
    const glm::mat3 m = glm::mat3_cast(r) * glm::mat3(glm::scale(Mat4(1.0f), s));
    Vec3 n = glm::transpose(glm::inverse(m)) * (normals[0] + normals[1] + normals[2]);
    if (!(glm::length(n) > 1e-12f)) n = glm::cross(off[1] - off[0], off[2] - off[0]);
    n = glm::length(n) > 1e-12f ? glm::normalize(n) : Vec3(0.0f, 0.0f, -1.0f);

    pos_.push_back(object.position());
    vel_.push_back(velocity);
    center_.push_back(mid);
    radius_.push_back(std::isfinite(radius) ? radius : 0.0f);
    corner_.insert(corner_.end(), off, off + 3);
    uv_.insert(uv_.end(), uv, uv + 3);
    normal_.push_back(n);
    burst_.push_back(burst);
    material_.push_back(material);
    object_.push_back(&object);
    alive_.push_back(object.weak_from_this());
    ++version_;
}

const Material* Pieces::material(std::size_t i) const {
    const Burst& b = bursts_[burst_[i] - firstBurst_];
    return material_[i] < b.materials.size() ? b.materials[material_[i]].get() : nullptr;
}

Pieces::View Pieces::view(std::size_t i) const {
    View v;
    v.object = object_[i];
    v.position = pos_[i];
    v.velocity = vel_[i];
    for (int k = 0; k < 3; ++k) {
        v.corners[k] = corner_[3 * i + std::size_t(k)];
        v.uv[k] = uv_[3 * i + std::size_t(k)];
    }
    v.normal = normal_[i];
    v.sphereCenter = pos_[i] + center_[i];
    v.radius = radius_[i];
    v.burst = burst_[i];
    v.material = material(i);
    return v;
}

std::optional<Pieces::View> Pieces::find(const GameObject& object) const {
    for (std::size_t i = 0; i < object_.size(); ++i)
        if (object_[i] == &object && !alive_[i].expired()) return view(i);
    return std::nullopt;
}

void Pieces::sweep() { removeGone(); }

void Pieces::removeGone() {
    // Kept in order, so each burst's pieces stay together.
    std::size_t w = 0;
    const std::size_t n = pos_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (alive_[i].expired()) continue;
        if (w != i) {
            pos_[w] = pos_[i];
            vel_[w] = vel_[i];
            center_[w] = center_[i];
            radius_[w] = radius_[i];
            for (std::size_t k = 0; k < 3; ++k) {
                corner_[3 * w + k] = corner_[3 * i + k];
                uv_[3 * w + k] = uv_[3 * i + k];
            }
            normal_[w] = normal_[i];
            burst_[w] = burst_[i];
            material_[w] = material_[i];
            object_[w] = object_[i];
            alive_[w] = std::move(alive_[i]);
        }
        ++w;
    }
    if (w != n) {
        pos_.resize(w);
        vel_.resize(w);
        center_.resize(w);
        radius_.resize(w);
        corner_.resize(3 * w);
        uv_.resize(3 * w);
        normal_.resize(w);
        burst_.resize(w);
        material_.resize(w);
        object_.resize(w);
        alive_.resize(w);
        ++version_;
    }
    // Bursts end in about the order they began: the ones before the oldest piece are done.
    const std::uint32_t oldest = burst_.empty() ? firstBurst_ + std::uint32_t(bursts_.size()) : burst_.front();
    while (!bursts_.empty() && firstBurst_ < oldest) {
        bursts_.pop_front();
        ++firstBurst_;
    }
}

namespace {

// The grid's window, in cells on each axis: wider spreads are pressed to its
// edges, which never loses a pair (nearer cells stay as near) but tests more.
constexpr std::int32_t kGridSpan = 1024;
constexpr int kRadixBits = 10;
// Past this many runs of bursts, boxing each piece against them all costs more than it saves.
constexpr std::size_t kMostRunsToBox = 24;

// The cell of a coordinate; far-off or broken ones all go to cell 0.
inline std::int32_t cellOf(float f) {
    return std::isfinite(f) && std::abs(f) < 1e8f ? std::int32_t(std::floor(f)) : 0;
}

// The window's first cell on one axis: from the lowest cell, or about the middle
// one when a few far-off pieces would stretch it.
std::int32_t windowStart(std::vector<std::int32_t>& cells, std::vector<std::int32_t>& scratch) {
    const auto [lo, hi] = std::minmax_element(cells.begin(), cells.end());
    if (std::int64_t(*hi) - *lo < kGridSpan) return *lo;
    scratch = cells;
    auto mid = scratch.begin() + std::ptrdiff_t(scratch.size() / 2);
    std::nth_element(scratch.begin(), mid, scratch.end());
    return std::int32_t(std::clamp<std::int64_t>(std::int64_t(*mid) - kGridSpan / 2, *lo, std::int64_t(*hi) - kGridSpan + 1));
}

}  // namespace

// Spheres of different bursts that overlap and close in swap the parts of their
// velocities along the line between them, as two equal masses do in an elastic
// knock; pieces that already part are left alone, so a pair knocks once.
//
// The pieces are sorted by cell, row by row, and kept in sorted copies for the
// search: a cell's neighbours to the right and in the row above are then two runs
// of the sorted list, so each pair is met once, in order through memory. Within a
// cell the pieces stay in their order, so a burst's pieces lie together there and
// are passed over in one jump.
void Pieces::collide() {
    contacts_ = 0;
    const std::size_t n = pos_.size();
    if (n < 2 || bursts_.size() < 2) return;
    float largest = 0.0f;
    bool oneBurst = true;
    for (std::size_t i = 0; i < n; ++i) {
        largest = std::max(largest, radius_[i]);
        oneBurst = oneBurst && burst_[i] == burst_[0];
    }
    if (oneBurst || !(largest > 0.0f)) return;
    pickNearOtherBursts();
    if (grid_.pick.size() < 2) return;
    // Cells as wide as the largest sphere: touching pieces are in neighbouring cells.
    sortPickedByCell(1.0f / (2.0f * largest));
    knockSortedPairs();
}

void Pieces::pickNearOtherBursts() {
    const std::size_t n = pos_.size();
    Grid& g = grid_;
    // A burst flies out along the diagonal and stays a thin streak across it: in
    // the turned axes u = x - y and v = x + y, the boxes of the runs of one burst
    // leave out most pieces, which touch no other burst's box and so no piece of it.
    g.runs.clear();
    g.u.resize(n);
    g.v.resize(n);
    g.reach.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (g.runs.empty() || burst_[i] != g.runs.back().burst) g.runs.push_back({burst_[i]});
        Run& run = g.runs.back();
        const Vec3 c = pos_[i] + center_[i];
        const float reach = g.reach[i] = radius_[i] * 1.4142136f, u = g.u[i] = c.x - c.y, v = g.v[i] = c.x + c.y;
        run.u0 = std::min(run.u0, u - reach);
        run.u1 = std::max(run.u1, u + reach);
        run.v0 = std::min(run.v0, v - reach);
        run.v1 = std::max(run.v1, v + reach);
    }
    g.pick.clear();
    if (g.runs.size() > kMostRunsToBox) {
        for (std::size_t i = 0; i < n; ++i) g.pick.push_back(std::uint32_t(i));
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const float reach = g.reach[i], u = g.u[i], v = g.v[i];
            for (const Run& run : g.runs)
                // Broken positions fail every comparison and stay in: the exact test sorts them out.
                if (run.burst != burst_[i] && !(u + reach < run.u0 || u - reach > run.u1 || v + reach < run.v0 ||
                                                v - reach > run.v1)) {
                    g.pick.push_back(std::uint32_t(i));
                    break;
                }
        }
    }
}

void Pieces::sortPickedByCell(float cellsPerUnit) {
    Grid& g = grid_;
    const std::size_t m = g.pick.size();
    g.cx.resize(m);
    g.cy.resize(m);
    for (std::size_t k = 0; k < m; ++k) {
        const std::uint32_t i = g.pick[k];
        const Vec3 c = pos_[i] + center_[i];
        g.cx[k] = cellOf(c.x * cellsPerUnit);
        g.cy[k] = cellOf(c.y * cellsPerUnit);
    }
    const std::int32_t x0 = windowStart(g.cx, g.scratch), y0 = windowStart(g.cy, g.scratch);
    // Row-major keys; a stable radix sort keeps each cell's pieces in their order.
    g.key.resize(m);
    g.order.resize(m);
    g.tmp.resize(m);
    std::uint32_t width = 1, height = 1;
    for (std::size_t k = 0; k < m; ++k) {
        const auto rx = std::uint32_t(std::clamp<std::int64_t>(std::int64_t(g.cx[k]) - x0, 0, kGridSpan - 1));
        const auto ry = std::uint32_t(std::clamp<std::int64_t>(std::int64_t(g.cy[k]) - y0, 0, kGridSpan - 1));
        width = std::max(width, rx + 1);
        height = std::max(height, ry + 1);
        g.key[k] = ry << kRadixBits | rx;
        g.tmp[k] = std::uint32_t(k);
    }
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = pass * kRadixBits;
        const std::uint32_t buckets = pass == 0 ? width : height;
        std::uint32_t count[kGridSpan + 1];
        std::fill(count, count + buckets + 1, 0u);
        for (std::size_t k = 0; k < m; ++k) ++count[((g.key[g.tmp[k]] >> shift) & (kGridSpan - 1)) + 1];
        for (std::uint32_t b = 0; b < buckets; ++b) count[b + 1] += count[b];
        for (std::size_t k = 0; k < m; ++k) g.order[count[(g.key[g.tmp[k]] >> shift) & (kGridSpan - 1)]++] = g.tmp[k];
        if (pass == 0) std::swap(g.order, g.tmp);
    }
    // The sorted copies.
    g.x.resize(m);
    g.y.resize(m);
    g.z.resize(m);
    g.r.resize(m);
    g.vx.resize(m);
    g.vy.resize(m);
    g.vz.resize(m);
    g.burst.resize(m);
    g.cell.resize(m);
    g.skip.resize(m);
    for (std::size_t k = 0; k < m; ++k) {
        const std::uint32_t i = g.pick[g.order[k]];
        const Vec3 c = pos_[i] + center_[i];
        g.x[k] = c.x;
        g.y[k] = c.y;
        g.z[k] = c.z;
        g.r[k] = radius_[i];
        g.vx[k] = vel_[i].x;
        g.vy[k] = vel_[i].y;
        g.vz[k] = vel_[i].z;
        g.burst[k] = burst_[i];
        g.cell[k] = g.key[g.order[k]];
    }
    // skip[k]: the first entry after k in another burst or another cell.
    for (std::size_t k = m; k-- > 0;)
        g.skip[k] = k + 1 < m && g.cell[k + 1] == g.cell[k] && g.burst[k + 1] == g.burst[k] ? g.skip[k + 1]
                                                                                            : std::uint32_t(k + 1);

}

void Pieces::knockSortedPairs() {
    Grid& g = grid_;
    const std::uint32_t m = std::uint32_t(g.pick.size());
    const std::uint32_t* cell = g.cell.data();
    auto pairsIn = [&](std::uint32_t k, std::uint32_t from, std::uint32_t end) {
        std::uint32_t at = from;
        const std::uint32_t bk = g.burst[k];
        while (at < end) {
            if (g.burst[at] == bk) {
                at = g.skip[at];
                continue;
            }
            const float dx = g.x[at] - g.x[k], dy = g.y[at] - g.y[k], dz = g.z[at] - g.z[k];
            const float reach = g.r[k] + g.r[at];
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < reach * reach) {
                ++contacts_;
                if (d2 >= 1e-12f) {  // one spot has no line to knock along
                    const float len = std::sqrt(d2);
                    const float nx = dx / len, ny = dy / len, nz = dz / len;
                    const float closing = (g.vx[at] - g.vx[k]) * nx + (g.vy[at] - g.vy[k]) * ny + (g.vz[at] - g.vz[k]) * nz;
                    if (closing < 0.0f) {
                        g.vx[k] += closing * nx;
                        g.vy[k] += closing * ny;
                        g.vz[k] += closing * nz;
                        g.vx[at] -= closing * nx;
                        g.vy[at] -= closing * ny;
                        g.vz[at] -= closing * nz;
                    }
                }
            }
            ++at;
        }
    };
    // Two cursors into the sorted list: the end of the cell to the right in this
    // row, and the three cells below-left to below-right in the next row. Both only
    // move forward as k does.
    const std::uint32_t row = 1u << kRadixBits, col = 1u;
    std::uint32_t sameEnd = 0, upBegin = 0, upEnd = 0;
    for (std::uint32_t k = 0; k < m; ++k) {
        const std::uint32_t key = cell[k];
        const std::uint32_t x = key & (row - 1);
        const std::uint32_t rightLast = x + 1 < std::uint32_t(kGridSpan) ? key + col : key;
        if (sameEnd <= k) sameEnd = k + 1;
        while (sameEnd < m && cell[sameEnd] <= rightLast) ++sameEnd;
        pairsIn(k, k + 1, sameEnd);
        if ((key >> kRadixBits) + 1 >= std::uint32_t(kGridSpan)) continue;
        const std::uint32_t upFirst = key + row - (x > 0 ? col : 0);
        const std::uint32_t upLast = key + row + (x + 1 < std::uint32_t(kGridSpan) ? col : 0);
        if (upBegin < sameEnd) upBegin = sameEnd;
        while (upBegin < m && cell[upBegin] < upFirst) ++upBegin;
        if (upEnd < upBegin) upEnd = upBegin;
        while (upEnd < m && cell[upEnd] <= upLast) ++upEnd;
        pairsIn(k, upBegin, upEnd);
    }
    for (std::size_t k = 0; k < m; ++k) vel_[g.pick[g.order[k]]] = Vec3(g.vx[k], g.vy[k], g.vz[k]);
}

void Pieces::step(float dt) {
    removeGone();
    if (pos_.empty()) return;
    collide();
    for (std::size_t i = 0; i < pos_.size(); ++i) {
        pos_[i] += vel_[i] * dt;
        object_[i]->setPosition(pos_[i]);
    }
    ++version_;
}

}  // namespace plk
