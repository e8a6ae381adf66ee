// Whether gems that look touching can be chained, measured on settled piles of the
// real game at 540 x 960: for each stage asked for, 30 seeds (1 to 30) play the
// stage's set-up through its message's OK control, fill the container and let the
// pile come to rest (no gem faster than 0.05 units a second for half a second, 20 s
// at most; piles that never rest are counted and shown); then every pair of gems
// whose centres are on screen is looked at as drawn.
//
// A gem's drawn outline is its girdle (the mesh's ring at local z = 0, the widest
// part of every cut) put through the gem's world transform and the main camera's
// projection into pixels of the 540 x 960 picture. Of the rest of the mesh only the
// crown (sub-mesh 0) is drawn, the pavilion's facets facing away; its corners lie
// inside the girdle except that, seen off the screen's middle, the corners nearer
// the camera spread outwards: the heart's narrow tip and notch are drawn a little
// past its girdle. The tool reports the farthest such corner ("crown past the
// girdle"); such corners count as part of the outline in the gaps and overlaps.
// For two gems:
//   gap      the shortest distance in pixels between their outlines, 0 when they cross;
//   overlap  how far a corner of one reaches inside the other, in pixels;
//   joinable the game's join rule: the 3D distance of their centres is below 1.0.
// Figures, per stage and over all:
//   touching  of the same-colour pairs with a gap of at most 2 px, the share joinable (aim >= 95 %);
//   apart     same-colour pairs with a gap above 12 px that are joinable (aim 0);
//   overlap   the deepest overlap of any two gems (aim <= 2 px).
//
// Usage: bench_touching [--pictures DIR] [--seeds FIRST COUNT] [--list] [stage ...]
//   stages: default 1 6 21 40; seeds: default 1 to 30 (the figures are those of these)
//   --pictures DIR  saves the first pile of each stage as DIR/touching_stage_N.png
//   --list          names every same-colour pair that is apart and joinable, with where it lies, how
//                   each gem is turned and which of its sides faces the other, and every
//                   pair overlapping by more than 2 px
// Before the piles it prints each cut's own bounds: two of its narrowest sides facing
// each other still join up to 1 - 2 x (their distance from the middle) apart, and
// two of its tips 2 px apart have centres 2 x reach + 2 px apart, joinable only below
// 1.0; so whatever its size, a cut can have neither joinable pairs past 12 px nor
// touching pairs that will not join only if its sides lie at 0.864 of its reach or more
// (the round cut and the hexagon). For the others the figures depend on how piles lie.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "figure.h"
#include "game/main.h"
#include "gems/gem.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/headless/offscreen_display.h"
#include "platform/recording_audio.h"
#include "platform/headless/runner.h"
#include "platform/mesh.h"
#include "platform/physics2d.h"
#include "platform/prefs.h"
#include "platform/toolkit/draw_list.h"
#include "platform/toolkit/widget.h"
#include "scene/gem_meshes.h"
#include "scene/game_scene.h"
#include "state/config.h"
#include "state/global_objects.h"

using namespace plk;

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr int kSeeds = 30;
constexpr float kTouching = 2.0f;  // px
constexpr float kApart = 12.0f;    // px
constexpr float kJoin = 1.0f;      // world units, as the join rule

using Poly = std::vector<Vec2>;

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12f), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab));
}

bool inside(const Poly& poly, Vec2 p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

float boundaryDistance(const Poly& poly, Vec2 p) {
    float d = INFINITY;
    for (size_t i = 0; i < poly.size(); ++i) d = std::min(d, segmentDistance(p, poly[i], poly[(i + 1) % poly.size()]));
    return d;
}

bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const float d1 = cross(b - a, c - a), d2 = cross(b - a, d - a), d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// A gem's turn about z, in degrees.
float turnOf(const GameObject& o) {
    const Quat q = o.rotation();
    return glm::degrees(2.0f * std::atan2(q.z, q.w));
}

// Into [0, 360).
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    return d < 0.0f ? d + 360.0f : d;
}

struct PairLook {
    float gap = 0.0f;      // px, 0 when the outlines cross
    float overlap = 0.0f;  // px
};

// A gem as drawn: its girdle, and the crown's corners drawn past it.
struct Outline {
    Poly ring;
    std::vector<Vec2> past;
};

PairLook look(const Outline& a, const Outline& b) {
    PairLook r;
    auto reach = [&](const Outline& from, const Outline& into) {
        for (const auto* pts : {&from.ring, &from.past})
            for (Vec2 p : *pts)
                if (inside(into.ring, p)) r.overlap = std::max(r.overlap, boundaryDistance(into.ring, p));
    };
    reach(a, b);
    reach(b, a);
    bool crossing = r.overlap > 0.0f;
    for (size_t i = 0; i < a.ring.size() && !crossing; ++i)
        for (size_t j = 0; j < b.ring.size() && !crossing; ++j)
            crossing = segmentsCross(a.ring[i], a.ring[(i + 1) % a.ring.size()], b.ring[j], b.ring[(j + 1) % b.ring.size()]);
    if (crossing) return r;
    float gap = INFINITY;
    for (const auto& [from, into] : {std::pair{&a, &b}, std::pair{&b, &a}})
        for (const auto* pts : {&from->ring, &from->past})
            for (Vec2 p : *pts) gap = std::min(gap, boundaryDistance(into->ring, p));
    for (Vec2 p : a.past)
        for (Vec2 q : b.past) gap = std::min(gap, glm::length(p - q));
    r.gap = gap;
    return r;
}

struct Gauge {
    long touchingPairs = 0, touchingJoinable = 0;
    long apartJoinable = 0;
    float widestJoinable = 0.0f;   // px: the largest gap of a joinable same-colour pair
    float deepestOverlap = 0.0f;   // px
    long overlapsPast2 = 0;        // pairs overlapping by more than 2 px
    long pairs = 0;                // of gems on screen
    long gems = 0;
    float crownPast = 0.0f;        // px: the farthest crown corner drawn outside its girdle
    int piles = 0, unsettled = 0;
    std::map<int, std::pair<long, long>> bySpan;  // same-colour pairs by gap in px (0-2, 2-4, ...): joinable, all
    struct ByColour {
        long touching = 0, touchingJoinable = 0, apartJoinable = 0;
    };
    std::map<std::string, ByColour> byColour;
    void add(const Gauge& o) {
        touchingPairs += o.touchingPairs;
        touchingJoinable += o.touchingJoinable;
        apartJoinable += o.apartJoinable;
        widestJoinable = std::max(widestJoinable, o.widestJoinable);
        deepestOverlap = std::max(deepestOverlap, o.deepestOverlap);
        overlapsPast2 += o.overlapsPast2;
        pairs += o.pairs;
        gems += o.gems;
        crownPast = std::max(crownPast, o.crownPast);
        piles += o.piles;
        unsettled += o.unsettled;
        for (auto& [k, v] : o.byColour) {
            byColour[k].touching += v.touching;
            byColour[k].touchingJoinable += v.touchingJoinable;
            byColour[k].apartJoinable += v.apartJoinable;
        }
        for (auto [k, v] : o.bySpan) {
            bySpan[k].first += v.first;
            bySpan[k].second += v.second;
        }
    }
};

// The gem's drawn outline in pixels; `farthest` grows to the farthest crown corner
// drawn outside the girdle.
Outline drawnOutline(const Gem& g, const Camera& camera, float& farthest) {
    const GameObject& o = g.gameObject();
    const auto* filter = o.getComponent<MeshFilter>();
    const Mesh& mesh = *filter->sharedMesh;
    const Mat4 m = o.localToWorld();
    auto project = [&](Vec3 p) { return Vec2(camera.worldToScreenPoint(Vec3(m * Vec4(p, 1.0f)))); };
    // The girdle's corners come first in the mesh in their order round the cut (its
    // first facets join each to the next), so they are taken as they come.
    Poly ring;
    for (Vec3 p : mesh.positions)
        if (std::abs(p.z) < 1e-6f) {
            const Vec2 s = project(p);
            if (std::none_of(ring.begin(), ring.end(), [&](Vec2 q) { return glm::length(q - s) < 1e-3f; })) ring.push_back(s);
        }
    // The crown is what is drawn: the pavilion's facets turn away from the camera.
    std::vector<Vec2> past;
    for (std::uint32_t i : mesh.submeshes.front()) {
        const Vec2 s = project(mesh.positions[i]);
        if (inside(ring, s)) continue;
        farthest = std::max(farthest, boundaryDistance(ring, s));
        if (std::none_of(past.begin(), past.end(), [&](Vec2 q) { return glm::length(q - s) < 1e-3f; })) past.push_back(s);
    }
    return {std::move(ring), std::move(past)};
}

struct Pile {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<HeadlessRunner> run;
    Main* main = nullptr;
    GlobalObjects* globals = nullptr;

    std::unique_ptr<OffscreenDisplay> display;

    explicit Pile(std::uint64_t seed, bool pictured = false) {
        EngineConfig c;
        c.assetsDir = PLK_TEST_ASSETS_DIR;
        c.prefs = Preferences::inMemory();
        c.audio = std::make_unique<RecordingAudioDevice>();
        c.seed = seed;
        c.screenWidth = kWidth;
        c.screenHeight = kHeight;
        engine = std::make_unique<Engine>(std::move(c));
        run = std::make_unique<HeadlessRunner>(*engine);
        if (pictured) {
            OffscreenDisplay::Config dc;
            dc.width = kWidth;
            dc.height = kHeight;
            dc.assetsDir = PLK_TEST_ASSETS_DIR;
            std::string error;
            display = OffscreenDisplay::create(dc, &error);
            if (!display) std::fprintf(stderr, "no pictures: %s\n", error.c_str());
            else display->attach(*engine);
        }
        GameConfig game;
        game.seed = seed;
        setGameConfig(*engine, game);
        main = buildGameScene(*engine, {}).main;
        run->frames(1);
        globals = findOrCreateGlobalObjects(*engine);
    }

    // The stage set up as a saved game would be continued, its message confirmed
    // with its OK control, and the pile left to fill and come to rest.
    bool settle(int stage) {
        globals->current_stage = stage;
        main->NewGame(false, true, false);
        GameObject* okObject = engine->findAll("button messagebox ok").front();
        auto* ok = okObject->getComponent<ui::Widget>();
        ui::Rect last{};
        for (int f = 0, still = 0; f < 600 && globals->pause; ++f) {
            run->frames(1);
            const ui::Rect r = ok->screenRect();
            still = ok->isVisible() && r.x == last.x && r.y == last.y ? still + 1 : 0;
            last = r;
            if (still == 10) run->tap({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
        }
        if (globals->pause) return false;
        for (int f = 0; f < 60 * 30 && main->initial_spawn; ++f) run->frames(1);
        // At rest: no gem faster than a twentieth of a unit a second for half a second.
        for (int f = 0, still = 0; f < 60 * 20; ++f) {
            run->frames(1);
            float fastest = 0.0f;
            for (auto& g : main->live_gems)
                if (g) fastest = std::max(fastest, glm::length(g->gameObject().getComponent<RigidBody2D>()->velocity()));
            still = fastest < 0.05f ? still + 1 : 0;
            if (still >= 30) return true;
        }
        return false;
    }

    Gauge measure(bool listApart) {
        Gauge r;
        r.piles = 1;
        const Camera& camera = *engine->mainCamera();
        struct Seen {
            const Gem* gem;
            Outline outline;
            Vec2 at;  // its centre on screen, px from the bottom left
        };
        std::vector<Seen> gems;
        for (auto& ref : main->live_gems) {
            const Gem* g = ref.get();
            if (!g) continue;
            const Vec2 c = Vec2(camera.worldToScreenPoint(g->gameObject().position()));
            if (c.x < 0 || c.y < 0 || c.x > kWidth || c.y > kHeight) continue;
            gems.push_back({g, drawnOutline(*g, camera, r.crownPast), c});
        }
        r.gems = long(gems.size());
        for (size_t i = 0; i < gems.size(); ++i)
            for (size_t j = i + 1; j < gems.size(); ++j) {
                ++r.pairs;
                const PairLook l = look(gems[i].outline, gems[j].outline);
                r.deepestOverlap = std::max(r.deepestOverlap, l.overlap);
                if (l.overlap > 2.0f) {
                    ++r.overlapsPast2;
                    if (listApart) {
                        const Vec2 a = gems[i].at, b = gems[j].at;
                        std::printf("  overlapping: %s and %s by %.2f px, at (%.0f, %.0f) and (%.0f, %.0f) px from the top left\n",
                                    gems[i].gem->color.c_str(), gems[j].gem->color.c_str(), l.overlap, a.x, kHeight - a.y, b.x,
                                    kHeight - b.y);
                    }
                }
                if (gems[i].gem->color != gems[j].gem->color) continue;
                const bool joinable =
                    glm::distance(gems[i].gem->gameObject().position(), gems[j].gem->gameObject().position()) < kJoin;
                auto& colour = r.byColour[gems[i].gem->color];
                if (l.gap <= kTouching) {
                    ++r.touchingPairs;
                    ++colour.touching;
                    if (joinable) ++r.touchingJoinable, ++colour.touchingJoinable;
                }
                if (joinable && l.gap > kApart) {
                    ++r.apartJoinable;
                    ++colour.apartJoinable;
                    if (listApart) {
                        const GameObject& ga = gems[i].gem->gameObject();
                        const GameObject& gb = gems[j].gem->gameObject();
                        const Vec2 a = gems[i].at, b = gems[j].at;
                        // Each gem's turn, and where the other lies as seen in its own
                        // unturned frame (0 to the right, 90 up): which side faces which.
                        const Vec2 ab = Vec2(gb.position() - ga.position());
                        const float towards = glm::degrees(std::atan2(ab.y, ab.x));
                        const float turnA = turnOf(ga), turnB = turnOf(gb);
                        std::printf("  apart and joinable: %s, gap %.1f px, centres %.3f apart, at (%.0f, %.0f) and (%.0f, %.0f) "
                                    "px from the top left; turned %.0f and %.0f deg, the other seen at %.0f and %.0f deg\n",
                                    gems[i].gem->color.c_str(), l.gap, glm::distance(ga.position(), gb.position()), a.x,
                                    kHeight - a.y, b.x, kHeight - b.y, wrapDegrees(turnA), wrapDegrees(turnB), wrapDegrees(towards - turnA),
                                    wrapDegrees(towards + 180.0f - turnB));
                    }
                }
                if (joinable) r.widestJoinable = std::max(r.widestJoinable, l.gap);
                if (l.gap < 40.0f) {
                    auto& span = r.bySpan[int(l.gap / 2.0f) * 2];
                    span.second++;
                    if (joinable) span.first++;
                }
            }
        return r;
    }
};

// The cut's narrowest side and its reach from the middle, seen along z, in world units.
void printCutBounds() {
    const float onePixel = 12.70f / float(kHeight);  // world units: the camera sees 12.70 over 960 px
    std::printf("cut bounds (world units; a pixel is %.4f):\n", onePixel);
    for (auto word : kGemColorWords) {
        const Mesh m = buildGemMesh(word);
        float narrowest = INFINITY;
        for (int k = 0; k < 3600; ++k) {
            const float a = glm::radians(0.1f * float(k));
            const Vec2 u(std::cos(a), std::sin(a));
            float support = -INFINITY;
            for (Vec3 p : m.positions) support = std::max(support, glm::dot(Vec2(p), u));
            narrowest = std::min(narrowest, support);
        }
        const float reach = meshReach(m);
        std::printf("  %-6s sides at %.3f, reach %.3f (%.2f of it): facing sides join up to %.1f px apart; "
                    "tips %g px apart are %.3f apart%s\n", std::string(word).c_str(), narrowest, reach, narrowest / reach,
                    (kJoin - 2.0f * narrowest) / onePixel, kTouching, 2.0f * reach + kTouching * onePixel,
                    2.0f * reach + kTouching * onePixel < kJoin ? ", joinable" : ", not joinable");
    }
}

void print(const char* label, const Gauge& g) {
    std::printf("%-9s %2d piles (%d not at rest), %5ld gems on screen, %7ld pairs; same colour within %g px: %ld, "
                "joinable %.1f %%; joinable past %g px: %ld (widest joinable gap %.1f px); deepest overlap %.2f px "
                "(%ld pairs past 2 px); crown past the girdle: %.2f px\n",
                label, g.piles, g.unsettled, g.gems, g.pairs, kTouching, g.touchingPairs,
                g.touchingPairs ? 100.0 * double(g.touchingJoinable) / double(g.touchingPairs) : 0.0, kApart,
                g.apartJoinable, g.widestJoinable, g.deepestOverlap, g.overlapsPast2, g.crownPast);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> stages;
    std::string pictures;
    int firstSeed = 1, seeds = kSeeds;
    bool listApart = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--pictures" && i + 1 < argc) pictures = argv[++i];
        else if (a == "--seeds" && i + 2 < argc) firstSeed = std::atoi(argv[i + 1]), seeds = std::atoi(argv[i + 2]), i += 2;
        else if (a == "--list") listApart = true;
        else stages.push_back(std::atoi(argv[i]));
    }
    if (stages.empty()) stages = {1, 6, 21, 40};
    printCutBounds();
    Gauge all;
    for (int stage : stages) {
        Gauge st;
        for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
            if (listApart) std::printf("stage %d, seed %d\n", stage, seed);
            Pile pile{std::uint64_t(seed), seed == firstSeed && !pictures.empty()};
            const bool rested = pile.settle(stage);
            if (pile.display) pile.display->screenshot(pictures + "/touching_stage_" + std::to_string(stage) + ".png");
            Gauge g = pile.measure(listApart);
            if (!rested) g.unsettled = 1;
            st.add(g);
        }
        print(("stage " + std::to_string(stage)).c_str(), st);
        std::printf("          by colour (touching pairs joinable/all, apart pairs joinable):");
        for (auto& [k, v] : st.byColour) std::printf(" %s %ld/%ld, %ld;", k.c_str(), v.touchingJoinable, v.touching, v.apartJoinable);
        std::printf("\n          same-colour pairs by gap (px: joinable/all):");
        for (auto [k, v] : st.bySpan) std::printf(" %d-%d: %ld/%ld", k, k + 2, v.first, v.second);
        std::printf("\n");
        all.add(st);
    }
    print("all", all);
    std::printf("          by colour (touching pairs joinable/all, apart pairs joinable):");
    for (auto& [k, v] : all.byColour) std::printf(" %s %ld/%ld, %ld;", k.c_str(), v.touchingJoinable, v.touching, v.apartJoinable);
    std::printf("\n");
    const double share = all.touchingPairs ? 100.0 * double(all.touchingJoinable) / double(all.touchingPairs) : 0.0;
    bool ok = bench::printVerdict(1, "touching same-colour gems that join", bench::format("%.1f %%", share), ">= 95 %",
                                  share >= 95.0);
    ok &= bench::printVerdict(2, "same-colour gems over 12 px apart that join", bench::format("%.0f", double(all.apartJoinable)),
                              "0", all.apartJoinable == 0);
    ok &= bench::printAtMost(3, "deepest overlap of settled gems", all.deepestOverlap, " px", 2.0);
    return ok ? 0 : 1;
}
