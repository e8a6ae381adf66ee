// One frame of a settled pile of 60 gem-sized bodies, each with a child carrying its
// hit collider and casting the pointer ray every physics step as gems do, beside
// the raw Box2D step of an identical world built directly with Box2D.
//
// Two states of the pile: at rest as Box2D leaves it (asleep), and kept awake, which
// is what the pile is while gems land and leave. Each frame lasts one physics step.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics2d.h"
#include "platform/physics3d.h"

using namespace plk;

namespace {

constexpr int kGems = 60;
constexpr float kHalfWidth = 3.5f;
constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 600;  // 12 s of game time
const Vec2 kPointer(270.0f, 200.0f);  // over the lower pile

struct Wall { Vec2 at, size; };
const Wall kWalls[] = {{{0.0f, -4.0f}, {2.0f * kHalfWidth + 1.0f, 0.5f}},
                       {{-kHalfWidth - 0.25f, 1.0f}, {0.5f, 12.0f}},
                       {{kHalfWidth + 0.25f, 1.0f}, {0.5f, 12.0f}}};

// Where the gems start: seven to a row, a little staggered; odd ones are hexagons.
Vec2 spawnAt(int i) { return {-2.7f + 0.9f * float(i % 7) + 0.07f * float(i % 3), -3.0f + 1.0f * float(i / 7)}; }
std::vector<Vec2> hexagon() {
    std::vector<Vec2> p;
    for (int k = 0; k < 6; ++k) {
        const float a = glm::radians(60.0f * float(k));
        p.push_back(0.45f * Vec2(std::cos(a), std::sin(a)));
    }
    return p;
}

// What a gem does every physics step: a ray from the main camera through the pointer,
// and a look for its own hit colliders among the hits.
class PointerTest : public Component {
    PLK_COMPONENT(PointerTest)
public:
    long hits = 0;
    void onPhysics() override {
        Camera* cam = engine().mainCamera();
        if (!cam) return;
        for (const RaycastHit& h : engine().physics3d().raycastAll(cam->screenPointToRay(kPointer), 100.0f))
            if (h.object->parent() == owner()) ++hits;
    }
};

// The same scene shape without bodies or colliders: what the frame costs before
// any physics (component walks, the main-camera lookups of the gems).
class CameraLookup : public Component {
    PLK_COMPONENT(CameraLookup)
public:
    void onPhysics() override { benchmark::DoNotOptimize(engine().mainCamera()); }
};
class Idle : public Component {
    PLK_COMPONENT(Idle)
};

struct EnginePile {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    EnginePile() {  // without physics
        Engine& e = *engine;
        e.createObject("Main Camera")->addComponent<Camera>();
        e.createObject("mouse collider")->addComponent<Idle>();
        for (int i = 0; i < 3; ++i) e.createObject("wall")->addComponent<Idle>();
        GameObject* live = e.createObject("live gems");
        for (int i = 0; i < kGems; ++i) {
            GameObject* g = e.createObject("gem", live);
            g->addComponent<Idle>();
            g->addComponent<Idle>();
            g->addComponent<CameraLookup>();
            e.createObject("hit", g)->addComponent<Idle>();
        }
        for (int i = 0; i < 100; ++i) e.frame(kStep);
    }
    explicit EnginePile(bool allowSleep) {
        Engine& e = *engine;
        static_cast<b2World*>(e.physics2d().nativeWorld())->SetAllowSleeping(allowSleep);
        GameObject* cam = e.createObject("Main Camera");
        cam->setPosition({0.0f, 0.0f, -10.0f});
        cam->addComponent<Camera>();
        GameObject* mouse = e.createObject("mouse collider");
        mouse->setPosition({0.0f, 0.0f, 1.0f});
        mouse->addComponent<BoxCollider3D>()->size = {40.0f, 40.0f, 0.1f};
        const char* wallNames[] = {"gem container bottom", "gem container left", "gem container right"};
        for (int i = 0; i < 3; ++i) {
            GameObject* w = e.createObject(wallNames[i]);
            w->setPosition({kWalls[i].at, 0.0f});
            w->addComponent<BoxCollider2D>()->setSize(kWalls[i].size);
        }
        GameObject* live = e.createObject("live gems");
        for (int i = 0; i < kGems; ++i) {
            GameObject* g = e.createObject("gem", live);
            g->setPosition({spawnAt(i), 0.0f});
            g->addComponent<RigidBody2D>();
            if (i % 2) g->addComponent<PolygonCollider2D>()->setPoints(hexagon());
            else g->addComponent<CircleCollider2D>()->setRadius(0.45f);
            g->addComponent<PointerTest>();
            e.createObject("hit", g)->addComponent<BoxCollider3D>()->size = Vec3(0.8f);
        }
        for (int i = 0; i < kSettleSteps; ++i) e.frame(kStep);
    }
};

struct RawPile {
    b2World world{b2Vec2(0.0f, -9.81f)};
    explicit RawPile(bool allowSleep) {
        world.SetAllowSleeping(allowSleep);
        for (const Wall& w : kWalls) {
            b2BodyDef bd;
            bd.position = {w.at.x, w.at.y};
            b2PolygonShape box;
            box.SetAsBox(0.5f * w.size.x, 0.5f * w.size.y);
            b2FixtureDef fd;
            fd.shape = &box;
            fd.friction = 0.4f;
            fd.restitution = 0.1f;
            world.CreateBody(&bd)->CreateFixture(&fd);
        }
        std::vector<b2Vec2> hex;
        for (Vec2 p : hexagon()) hex.push_back({p.x, p.y});
        for (int i = 0; i < kGems; ++i) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position = {spawnAt(i).x, spawnAt(i).y};
            bd.angularDamping = 0.05f;
            b2Body* b = world.CreateBody(&bd);
            b2CircleShape circle;
            circle.m_radius = 0.45f;
            b2PolygonShape polygon;
            polygon.Set(hex.data(), int(hex.size()));
            b2FixtureDef fd;
            fd.shape = i % 2 ? static_cast<b2Shape*>(&polygon) : &circle;
            fd.density = 1.0f;
            fd.friction = 0.4f;
            fd.restitution = 0.1f;
            b->CreateFixture(&fd);
        }
        for (int i = 0; i < kSettleSteps; ++i) world.Step(kStep, 8, 3);
    }
};

double awakeBodies(b2World& w) {
    int n = 0;
    for (b2Body* b = w.GetBodyList(); b; b = b->GetNext()) n += b->GetType() == b2_dynamicBody && b->IsAwake();
    return n;
}

std::map<std::string, double> g_seconds;  // per iteration, by benchmark

template <class Fn>
void timed(benchmark::State& state, const std::string& key, Fn&& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) fn();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    g_seconds[key] = s / double(state.iterations());
}

void BM_EngineFrame(benchmark::State& state) {
    const bool asleep = state.range(0);
    EnginePile pile(asleep);
    double native = 0.0;
    timed(state, std::string("engine ") + (asleep ? "asleep" : "awake"), [&] {
        pile.engine->frame(kStep);
        native += pile.engine->physics2d().lastNativeStepSeconds();
    });
    state.counters["box2d_us"] = 1e6 * native / double(state.iterations());
    state.counters["awake"] = awakeBodies(*static_cast<b2World*>(pile.engine->physics2d().nativeWorld()));
}

void BM_EngineFrameWithoutPhysics(benchmark::State& state) {
    EnginePile pile;
    timed(state, "engine bare", [&] { pile.engine->frame(kStep); });
}

void BM_RawBox2DStep(benchmark::State& state) {
    const bool asleep = state.range(0);
    RawPile pile(asleep);
    timed(state, std::string("box2d ") + (asleep ? "asleep" : "awake"), [&] { pile.world.Step(kStep, 8, 3); });
    state.counters["awake"] = awakeBodies(pile.world);
}

BENCHMARK(BM_EngineFrame)->ArgName("asleep")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBox2DStep)->ArgName("asleep")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrameWithoutPhysics)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto bare = g_seconds.find("engine bare");
    for (const char* state : {"asleep", "awake"}) {
        const auto e = g_seconds.find(std::string("engine ") + state);
        const auto b = g_seconds.find(std::string("box2d ") + state);
        if (e == g_seconds.end() || b == g_seconds.end()) continue;
        std::printf("pile %-6s  engine frame %8.2f us   raw Box2D step %8.2f us   ratio %.2f", state,
                    1e6 * e->second, 1e6 * b->second, e->second / b->second);
        if (bare != g_seconds.end())
            std::printf("   (frame without physics %.2f us; physics layer above Box2D %.2f us)", 1e6 * bare->second,
                        1e6 * (e->second - bare->second - b->second));
        std::printf("\n");
    }
    return 0;
}
