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

inline std::uint32_t cellHash(std::int32_t x, std::int32_t y, std::uint32_t mask) {
    return (std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u) & mask;
}

}  // namespace

// Spheres of different bursts that overlap and close in swap the parts of their
// velocities along the line between them, as two equal masses do in an elastic
// knock; pieces that already part are left alone, so a pair knocks once.
void Pieces::collide() {
    contacts_ = 0;
    const std::size_t n = pos_.size();
    if (n < 2 || bursts_.size() < 2) return;
    float largest = 0.0f;
    for (float r : radius_) largest = std::max(largest, r);
    if (!(largest > 0.0f)) return;
    // Cells as wide as the largest sphere: touching pieces are in neighbouring cells.
    const float inv = 1.0f / (2.0f * largest);
    std::uint32_t tableSize = 64;
    while (tableSize < 2 * n) tableSize <<= 1;
    const std::uint32_t mask = tableSize - 1;
    cellStart_.assign(tableSize + 1, 0);
    cellOf_.resize(n);
    order_.resize(n);
    std::vector<Vec3>& c = scratchCentres_;
    c.resize(n);
    std::vector<std::int32_t>& cx = scratchX_;
    std::vector<std::int32_t>& cy = scratchY_;
    cx.resize(n);
    cy.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        c[i] = pos_[i] + center_[i];
        const float fx = c[i].x * inv, fy = c[i].y * inv;
        // Far-off or broken positions all go to one cell; the exact test sorts them out.
        cx[i] = std::isfinite(fx) && std::abs(fx) < 1e8f ? std::int32_t(std::floor(fx)) : 0;
        cy[i] = std::isfinite(fy) && std::abs(fy) < 1e8f ? std::int32_t(std::floor(fy)) : 0;
        cellOf_[i] = cellHash(cx[i], cy[i], mask);
        ++cellStart_[cellOf_[i] + 1];
    }
    for (std::uint32_t k = 0; k < tableSize; ++k) cellStart_[k + 1] += cellStart_[k];
    {
        std::vector<std::uint32_t>& fill = scratchFill_;
        fill.assign(cellStart_.begin(), cellStart_.end() - 1);
        for (std::size_t i = 0; i < n; ++i) order_[fill[cellOf_[i]]++] = std::uint32_t(i);  // in order within a cell
    }
    // Pieces lie in bursts, in order, and each cell lists its pieces in order: the
    // partners of a piece in a cell are the entries from the end of its run of
    // its burst on. Its own burst is mostly never even looked at, and each pair is
    // met once.
    std::vector<std::uint32_t>& burstEnd = scratchFill_;
    burstEnd.resize(n);
    forEachBurst([&](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i) burstEnd[i] = std::uint32_t(end);
    });
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t buckets[9];
        int nb = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::uint32_t b = cellHash(cx[i] + dx, cy[i] + dy, mask);
                if (std::find(buckets, buckets + nb, b) == buckets + nb) buckets[nb++] = b;
            }
        const std::uint32_t after = burstEnd[i], bi = burst_[i];
        for (int k = 0; k < nb; ++k) {
            const std::uint32_t* first = order_.data() + cellStart_[buckets[k]];
            const std::uint32_t* end = order_.data() + cellStart_[buckets[k] + 1];
            if (first == end || end[-1] < after) continue;  // most often: only its own burst and older ones
            for (const std::uint32_t* at = first[0] >= after ? first : std::lower_bound(first, end, after); at < end;
                 ++at) {
                const std::uint32_t j = *at;
                if (burst_[j] == bi) continue;  // pieces added out of their burst's order
                const Vec3 d = c[j] - c[i];
                const float reach = radius_[i] + radius_[j];
                const float d2 = glm::dot(d, d);
                if (!(d2 < reach * reach)) continue;
                ++contacts_;
                if (d2 < 1e-12f) continue;  // one spot: no line to knock along
                const Vec3 normal = d / std::sqrt(d2);
                const float closing = glm::dot(vel_[j] - vel_[i], normal);
                if (!(closing < 0.0f)) continue;
                vel_[i] += closing * normal;
                vel_[j] -= closing * normal;
            }
        }
    }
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
