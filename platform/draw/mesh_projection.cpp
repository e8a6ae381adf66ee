#include "platform/draw/mesh_projection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine.h"
#include "platform/physics3d.h"
#include "platform/pieces.h"

namespace plk {
namespace {

const Vec3 kKeyLight = glm::normalize(Vec3(-0.45f, 0.65f, -0.62f));
const Vec3 kFillLight = glm::normalize(Vec3(0.55f, -0.35f, -0.75f));
const Vec3 kGlowTint(1.0f, 0.97f, 0.88f);

// m * (p, 1), written out: the generic product is not inlined and this runs per vertex.
inline Vec4 transform(const Mat4& m, Vec3 p) {
    return Vec4(m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
                m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
                m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2],
                m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3]);
}

// The camera's world-to-screen mapping as one matrix. It is read from the camera
// itself at four probe points, so drawing matches Camera::worldToScreenPoint exactly
// (pointer ray casts use the same camera) at the cost of one product per vertex.
// For a perspective camera the matrix gives (x * z, y * z, z), which is affine in
// the world point; for an orthographic one (x, y, z) directly.
// A point of a mesh on the screen: through the projection `pm`, divided by its
// depth when the camera has perspective.
Vec3 projectPoint(const Mat4& pm, Vec3 p, bool perspective) {
    Vec4 r = transform(pm, p);
    if (!perspective) return Vec3(r);
    float z = std::abs(r.z) < 1e-6f ? std::copysign(1e-6f, r.z) : r.z;
    return Vec3(r.x / z, r.y / z, r.z);
}

struct Projection {
    Mat4 m{1.0f};
    bool perspective = true;

    Projection(const Camera& cam, Vec3 eye, Vec3 forward) : perspective(!cam.orthographic) {
        auto f = [&](Vec3 w) {
            Vec3 s = cam.worldToScreenPoint(w);
            return perspective ? Vec3(s.x * s.z, s.y * s.z, s.z) : s;
        };
        const Vec3 base = eye + forward;
        const Vec3 f0 = f(base);
        glm::mat3 j;
        for (int i = 0; i < 3; ++i) {
            Vec3 e(0.0f);
            e[i] = 1.0f;
            j[i] = f(base + e) - f0;
        }
        m = Mat4(j);
        m[3] = Vec4(f0 - j * base, 1.0f);
    }

};

}  // namespace

Color shadeFacet(const Color& base, float glow, Vec3 normal, Vec3 toEye) {
    if (glm::dot(normal, toEye) < 0.0f) normal = -normal;
    float key = std::max(0.0f, glm::dot(normal, kKeyLight));
    float fill = std::max(0.0f, glm::dot(normal, kFillLight));
    Vec3 half = glm::normalize(kKeyLight + toEye);
    float h = std::max(0.0f, glm::dot(normal, half));
    float h4 = (h * h) * (h * h), h8 = h4 * h4;
    float shine = h8 * h8 * h8 * h4;  // h^28: a small, sharp highlight
    Vec3 c = Vec3(base) * (0.28f + 0.85f * key + 0.25f * fill) + Vec3(0.8f * shine);
    // A selection glow of 0.1 to 0.2 has to read clearly on every colour.
    // Part of the gem's own colour goes into the glow, so a glowing gem keeps its hue.
    if (std::isfinite(glow) && glow > 0.0f) c += glm::mix(kGlowTint, Vec3(base), 0.3f) * (3.0f * glow);
    c = glm::clamp(c, Vec3(0.0f), Vec3(1.0f));
    return Color(c, std::clamp(base.a, 0.0f, 1.0f));
}

std::vector<ScreenTriangle> projectMeshes(Engine& engine, const Camera& camera) {
    std::vector<ScreenTriangle> out;
    MeshProjector().project(engine, camera, out);
    return out;
}

void projectMeshes(Engine& engine, const Camera& camera, std::vector<ScreenTriangle>& out) {
    MeshProjector().project(engine, camera, out);
}

namespace {

bool fartherFirst(const ScreenTriangle& x, const ScreenTriangle& y) {
    return x.depth > y.depth || (x.depth == y.depth && x.order < y.order);
}

}  // namespace

// A run in the order its renderer had last frame is most often still in order (a
// gem that turns slowly, a wall); only a run that is not gets sorted.
void MeshProjector::sortRun(std::vector<ScreenTriangle>& out, const Run& run, const Source& source) {
    Kept& o = kept_[out[run.begin].renderer];
    o.frame = frame_;
    if (run.kept) return;
    const size_t begin = run.begin, n = run.end - run.begin;
    auto first = out.begin() + std::ptrdiff_t(begin), last = out.begin() + std::ptrdiff_t(run.end);
    bool sorted = false;
    if (o.sorted.size() == n) {
        scratch_.assign(first, last);
        bool fits = true;
        for (size_t k = 0; k < n && fits; ++k) {
            std::uint32_t at = o.sorted[k];
            fits = at < n && scratch_[at].order == at;
            if (fits) out[begin + k] = scratch_[at];
        }
        sorted = fits && std::is_sorted(first, last, fartherFirst);
        if (!fits) std::copy(scratch_.begin(), scratch_.end(), first);
    }
    if (!sorted) {
        std::sort(first, last, fartherFirst);  // the order field makes it as stable as it needs to be
        o.sorted.resize(n);
        for (size_t k = 0; k < n; ++k) o.sorted[k] = out[begin + k].order;
    }
    o.triangles.assign(first, last);
    o.facets.resize(n);
    for (size_t k = 0; k < n; ++k) o.facets[k] = facets_[run.facets + out[begin + k].order];
    o.source = source;
}

namespace {

// Word-wise mixing of raw bytes: a cheap fingerprint of a mesh's arrays.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}
std::uint64_t mixBytes(std::uint64_t h, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = mix(h, w);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + i, bytes - i);
    return mix(mix(h, tail), bytes);
}
std::uint64_t mixFloat(std::uint64_t h, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return mix(h, bits);
}

}  // namespace

void MeshProjector::Box::add(const ScreenTriangle& t) {
    const Vec2 a = glm::min(glm::min(t.p[0], t.p[1]), t.p[2]), b = glm::max(glm::max(t.p[0], t.p[1]), t.p[2]);
    lo = any ? glm::min(lo, a) : a;
    hi = any ? glm::max(hi, b) : b;
    any = true;
}

void MeshProjector::Box::add(const Box& b) {
    if (!b.any) return;
    lo = any ? glm::min(lo, b.lo) : b.lo;
    hi = any ? glm::max(hi, b.hi) : b.hi;
    any = true;
}

// Each burst of pieces is one run: its triangles seen from either side, shaded
// with their material as the gem's facets are, sorted far to near.
void MeshProjector::projectPieces(const Pieces& pieces, const Camera& camera, const Mat4& pm, bool perspective,
                                  Vec3 eye, Vec3 viewDir, std::vector<ScreenTriangle>& out) {
    if (pieces.empty()) return;
    const float nearClip = camera.nearClip;
    auto apply = [&](Vec3 p) {
        Vec4 r = transform(pm, p);
        if (!perspective) return Vec3(r);
        float z = std::abs(r.z) < 1e-6f ? std::copysign(1e-6f, r.z) : r.z;
        return Vec3(r.x / z, r.y / z, r.z);
    };
    static const Material kDefault;
    pieces.forEachBurst([&](std::size_t first, std::size_t end) {
        const size_t runStart = out.size();
        // The glow is read once a burst, not once a piece.
        const Material* lastMat = nullptr;
        float glow = 0.0f;
        Color base{1.0f};
        for (std::size_t i = first; i < end; ++i) {
            const Material* mat = pieces.material(i);
            if (!mat) mat = &kDefault;
            if (mat != lastMat) {
                lastMat = mat;
                glow = mat->getFloat("_GlowStrength");
                base = mat->color;
            }
            const Vec3 at = pieces.position(i);
            const Vec3* c = pieces.corners(i);
            const Vec3 w0 = at + c[0], w1 = at + c[1], w2 = at + c[2];
            const Vec3 s0 = apply(w0), s1 = apply(w1), s2 = apply(w2);
            if (s0.z < nearClip || s1.z < nearClip || s2.z < nearClip) continue;
            const Vec3 toEye = camera.orthographic ? -viewDir : glm::normalize(eye - (w0 + w1 + w2) / 3.0f);
            ScreenTriangle tri;
            tri.p[0] = Vec2(s0);
            tri.p[1] = Vec2(s1);
            tri.p[2] = Vec2(s2);
            tri.color = shadeFacet(base, glow, pieces.normal(i), toEye);
            tri.depth = std::max({s0.z, s1.z, s2.z});
            tri.renderer = nullptr;
            tri.order = std::uint32_t(out.size() - runStart);
            out.push_back(tri);
        }
        if (out.size() == runStart) return;
        auto first_ = out.begin() + std::ptrdiff_t(runStart);
        if (!std::is_sorted(first_, out.end(), fartherFirst)) std::sort(first_, out.end(), fartherFirst);
        runs_.push_back({runStart, out.size(), true});
        Box b;
        for (size_t k = runStart; k < out.size(); ++k) b.add(out[k]);
        piecesNow_.push_back(b);
    });
}

// What a renderer's triangles are cut from: its mesh's bytes and the clip.
std::uint64_t MeshProjector::shapeOf(const Mesh& mesh, const Camera& camera) {
    // The gems of one colour share their mesh: its bytes are read once a frame, not once a gem.
    std::uint64_t meshHash = 0;
    auto known = std::find_if(meshHashes_.begin(), meshHashes_.end(), [&](const auto& e) { return e.first == &mesh; });
    if (known != meshHashes_.end()) {
        meshHash = known->second;
    } else {
        meshHash = mixBytes(0, mesh.positions.data(), mesh.positions.size() * sizeof(Vec3));
        meshHash = mixBytes(meshHash, mesh.normals.data(), mesh.normals.size() * sizeof(Vec3));
        for (const auto& idx : mesh.submeshes) meshHash = mixBytes(meshHash, idx.data(), idx.size() * sizeof(std::uint32_t));
        meshHashes_.emplace_back(&mesh, meshHash);
    }
    std::uint64_t h = mix(mix(0, reinterpret_cast<std::uintptr_t>(&mesh)), camera.orthographic);
    h = mixFloat(h, camera.nearClip);
    return mix(h, meshHash);
}

// What they are coloured with: the materials.
std::uint64_t MeshProjector::lookOf(const MeshRenderer& r) {
    std::uint64_t h = 0;
    for (const auto& mat : r.materials()) {
        h = mix(h, reinterpret_cast<std::uintptr_t>(mat.get()));
        if (!mat) continue;
        for (int c = 0; c < 4; ++c) h = mixFloat(h, mat->color[c]);
        h = mixFloat(h, mat->getFloat("_GlowStrength"));
    }
    return h;
}

void MeshProjector::gatherSeen(Engine& engine, const Camera& camera, const Mat4& view, Vec3 eye) {
    seen_.clear();
    meshHashes_.clear();
    engine.forEachActive<MeshRenderer>([&](MeshRenderer& r) {
        auto* filter = r.gameObject().getComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh) return;
        const Mesh& mesh = *filter->sharedMesh;
        seen_.push_back({&r, &mesh, Source{shapeOf(mesh, camera), lookOf(r), r.gameObject().localToWorld(), view, eye}});
    });
}

void MeshProjector::addChanged(const std::vector<ScreenTriangle>& list) {
    Box b;
    for (const ScreenTriangle& t : list) b.add(t);
    changed_.add(b);
}

// Renderers drawn last time and gone now: where they were changes.
void MeshProjector::noteGone() {
    before_.clear();
    for (const Seen& s : seenLast_) before_.push_back(s.renderer);
    std::sort(before_.begin(), before_.end());
    now_.clear();
    for (const Seen& s : seen_) now_.push_back(s.renderer);
    std::sort(now_.begin(), now_.end());
    for (const MeshRenderer* r : before_)
        if (!std::binary_search(now_.begin(), now_.end(), r))
            if (auto it = kept_.find(r); it != kept_.end()) addChanged(it->second.triangles);
}

// A renderer made from what it was last time is drawn as it was; new to the
// picture, if it was not drawn last time.
bool MeshProjector::reuseKept(const Seen& seen, std::vector<ScreenTriangle>& out) {
    auto it = kept_.find(seen.renderer);
    if (it == kept_.end() || !(it->second.source == seen.source) || it->second.triangles.empty()) return false;
    const size_t begin = out.size();
    if (!std::binary_search(before_.begin(), before_.end(), seen.renderer)) addChanged(it->second.triangles);
    out.insert(out.end(), it->second.triangles.begin(), it->second.triangles.end());
    runs_.push_back({begin, out.size(), true});
    sources_.push_back(seen.source);
    return true;
}

// A renderer seen as it was whose materials changed (a gem that glows more as
// it goes): its triangles are where they were, in the order they were, and only
// take their new colours, the very ones a projection anew would give them.
bool MeshProjector::recolourKept(const Seen& seen, std::vector<ScreenTriangle>& out) {
    static const Material kDefault;
    auto it = kept_.find(seen.renderer);
    if (it == kept_.end()) return false;
    Kept& k = it->second;
    if (!k.source.sameShapeAndPlace(seen.source) || k.triangles.empty() || k.facets.size() != k.triangles.size())
        return false;
    const auto& mats = seen.renderer->materials();
    const int subs = seen.mesh->subMeshCount();
    colours_.resize(size_t(std::max(subs, 0)));
    for (int s = 0; s < subs; ++s) {
        const Material& mat = mats.empty() ? kDefault : *mats[std::min<size_t>(s, mats.size() - 1)];
        colours_[size_t(s)] = {mat.color, mat.getFloat("_GlowStrength")};
    }
    for (size_t i = 0; i < k.triangles.size(); ++i) {
        const Facet& f = k.facets[i];
        if (f.subMesh < 0 || f.subMesh >= subs) return false;
        const auto& [base, glow] = colours_[size_t(f.subMesh)];
        k.triangles[i].color = shadeFacet(base, glow, f.normal, f.toEye);
    }
    k.source = seen.source;
    addChanged(k.triangles);
    const size_t begin = out.size();
    out.insert(out.end(), k.triangles.begin(), k.triangles.end());
    runs_.push_back({begin, out.size(), true});
    sources_.push_back(seen.source);
    return true;
}

void MeshProjector::projectRenderer(const Seen& seen, const Camera& camera, const Mat4& view, bool perspective, Vec3 eye,
                                    Vec3 viewDir, std::vector<ScreenTriangle>& out) {
    static const Material kDefault;
    const MeshRenderer* r = seen.renderer;
    const Mesh& mesh = *seen.mesh;
    const Source& source = seen.source;
    const Mat4& m = source.model;
    const float nearClip = camera.nearClip;
    // Drawn anew: where it was goes too.
    if (auto it = kept_.find(r); it != kept_.end()) addChanged(it->second.triangles);
    const glm::mat3 m3(m);
    const float det = glm::determinant(m3);
    if (!std::isfinite(det) || std::abs(det) < 1e-12f) return;  // squashed flat: nothing to see
    const glm::mat3 inv3 = glm::inverse(m3);
    const glm::mat3 normalMat = glm::transpose(inv3);
    const Mat4 pm = view * m;
    // The facing test runs in the mesh's own space, so the vertices of faces that
    // turn away are never transformed. A mirroring scale turns the winding over.
    const Vec3 eyeLocal = inv3 * (eye - Vec3(m[3]));
    const Vec3 dirLocal = inv3 * -viewDir;
    const float flip = det < 0.0f ? -1.0f : 1.0f;
    const size_t nv = mesh.positions.size();
    auto& world = world_;
    auto& screen = screen_;
    auto& done = done_;
    world.resize(nv);
    screen.resize(nv);
    done.assign(nv, 0);
    auto place = [&](std::uint32_t i) {
        if (done[i]) return;
        done[i] = 1;
        world[i] = Vec3(transform(m, mesh.positions[i]));
        screen[i] = projectPoint(pm, mesh.positions[i], perspective);
    };
    const bool hasNormals = mesh.normals.size() == nv;
    const size_t runStart = out.size();
    const size_t facetsStart = facets_.size();
    auto& mats = r->materials();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const Material& mat = mats.empty() ? kDefault : *mats[std::min<size_t>(s, mats.size() - 1)];
        const float glow = mat.getFloat("_GlowStrength");
        const auto& idx = mesh.submeshes[s];
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            std::uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
            if (a >= nv || b >= nv || c >= nv) continue;  // a broken index list draws nothing
            const Vec3 &pa = mesh.positions[a], &pb = mesh.positions[b], &pc = mesh.positions[c];
            Vec3 g = glm::cross(pb - pa, pc - pa);
            float facing = glm::dot(g, camera.orthographic ? dirLocal : eyeLocal - pa) * flip;
            if (!(facing > 0.0f)) continue;  // faces away, or edge-on
            place(a);
            place(b);
            place(c);
            if (screen[a].z < nearClip || screen[b].z < nearClip || screen[c].z < nearClip) continue;
            Vec3 toEye = camera.orthographic ? -viewDir : glm::normalize(eye - (world[a] + world[b] + world[c]) / 3.0f);
            Vec3 n = normalMat * (hasNormals ? mesh.normals[a] + mesh.normals[b] + mesh.normals[c] : g);
            float len = glm::length(n);
            if (!(len > 1e-12f)) continue;
            ScreenTriangle tri;
            tri.p[0] = Vec2(screen[a]);
            tri.p[1] = Vec2(screen[b]);
            tri.p[2] = Vec2(screen[c]);
            const Vec3 unit = n / len;
            tri.color = shadeFacet(mat.color, glow, unit, toEye);
            facets_.push_back(Facet{unit, toEye, s});
            // Sorted by the farthest corner: a large face that reaches behind a gem
            // (a wall's inner side) goes down before the gem's facets, not among them.
            tri.depth = std::max({screen[a].z, screen[b].z, screen[c].z});
            tri.renderer = r;
            tri.order = std::uint32_t(out.size() - runStart);
            out.push_back(tri);
        }
    }
    Box now;
    for (size_t k = runStart; k < out.size(); ++k) now.add(out[k]);
    changed_.add(now);
    if (out.size() > runStart) {
        runs_.push_back({runStart, out.size(), false, facetsStart});
        sources_.push_back(source);
    } else if (auto it = kept_.find(r); it != kept_.end()) {
        it->second.triangles.clear();  // nothing of it is drawn now
    }
}

// The pieces moved, came or went: where they were and where they are.
void MeshProjector::notePiecesMoved() {
    for (const Box& b : piecesDrawn_) changed_.add(b);
    for (const Box& b : piecesNow_) changed_.add(b);
}

// Merge neighbouring runs until one is left; ties keep the earlier run first, as
// one stable sort of everything would.
void MeshProjector::mergeRuns(std::vector<ScreenTriangle>& out) {
    auto fartherOnly = [](const ScreenTriangle& x, const ScreenTriangle& y) { return x.depth > y.depth; };
    while (runs_.size() > 1) {
        scratch_.resize(out.size());
        nextRuns_.clear();
        for (size_t i = 0; i < runs_.size(); i += 2) {
            const size_t b = runs_[i].begin, m = runs_[i].end;
            const size_t e = i + 1 < runs_.size() ? runs_[i + 1].end : m;
            std::merge(out.begin() + std::ptrdiff_t(b), out.begin() + std::ptrdiff_t(m), out.begin() + std::ptrdiff_t(m),
                       out.begin() + std::ptrdiff_t(e), scratch_.begin() + std::ptrdiff_t(b), fartherOnly);
            nextRuns_.push_back({b, e, true});
        }
        out.swap(scratch_);
        runs_.swap(nextRuns_);
    }
}

void MeshProjector::project(Engine& engine, const Camera& camera, std::vector<ScreenTriangle>& out) {
    out.clear();
    runs_.clear();
    ++frame_;
    const GameObject& camObj = camera.gameObject();
    const Vec3 eye = camObj.position();
    const Vec3 viewDir = glm::normalize(camObj.rotation() * Vec3(0.0f, 0.0f, 1.0f));
    const Projection proj(camera, eye, viewDir);

    // First what every renderer would be drawn from; unchanged, the last answer stands.
    gatherSeen(engine, camera, proj.m, eye);
    // The shatter's pieces: pieces whose objects went this frame are gone already.
    Pieces& pieces = engine.physics3d().pieces();
    pieces.sweep();
    const PiecesSeen piecesNow{pieces.version(), pieces.size(), proj.m, eye, camera.nearClip, camera.orthographic};
    const bool piecesSame = piecesNow == piecesLast_;
    piecesLast_ = piecesNow;
    changed_.clear();
    if (seen_ == seenLast_ && piecesSame) {
        // Most often `out` is the very list handed back last frame, as it was.
        if (out.data() != lastData_ || out.size() != lastOut_.size()) out = lastOut_;
        lastData_ = out.data();
        return;
    }

    sources_.clear();
    facets_.clear();
    noteGone();
    for (const Seen& seen : seen_)
        if (!reuseKept(seen, out) && !recolourKept(seen, out))
            projectRenderer(seen, camera, proj.m, proj.perspective, eye, viewDir, out);
    for (size_t i = 0; i < runs_.size(); ++i) sortRun(out, runs_[i], sources_[i]);
    const size_t drawn = runs_.size();
    piecesNow_.clear();
    projectPieces(pieces, camera, proj.m, proj.perspective, eye, viewDir, out);
    if (!piecesSame) notePiecesMoved();
    piecesDrawn_.swap(piecesNow_);
    mergeRuns(out);

    seenLast_.swap(seen_);
    lastOut_ = out;
    lastData_ = out.data();
    // Renderers that are gone, or were not drawn for a while, let their order go.
    if (kept_.size() > 2 * drawn + 64)
        std::erase_if(kept_, [&](const auto& kv) { return frame_ - kv.second.frame > 60; });
}

}  // namespace plk
