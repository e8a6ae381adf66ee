// One frame of a settled pile of 60 gems, each with a child carrying its hit
// collider and casting the pointer ray every physics step as gems do, beside the
// same work done directly: the Box2D step of an identical world, and the same
// rays cast with Bullet against the same hit boxes (its tree walk and ray-box test;
// Bullet's convex-cast rayTest is timed beside, for comparison).
//
// Two states of the pile: at rest as Box2D leaves it (asleep), and kept awake, which
// is what the pile is while gems land and leave. Each frame lasts one physics step.
// The sides run in turn and every figure is the median of its repetitions.
#include <cstdio>

#include "physics_pile.h"

using namespace bench;

namespace {

// The same scene shape without bodies or colliders: what the frame costs before
// any physics (component walks, the main-camera lookups of the gems).
class CameraLookup : public Component {
    PLK_COMPONENT(CameraLookup)
public:
    Camera* seen = nullptr;
    void onPhysics() override { seen = engine().mainCamera(); }
};
class Idle : public Component {
    PLK_COMPONENT(Idle)
};

struct BarePile {
    Engine engine;
    explicit BarePile(const Layout& l) {
        engine.createObject("Main Camera")->addComponent<Camera>();
        engine.createObject("mouse collider")->addComponent<Idle>();
        for (int i = 0; i < 3; ++i) engine.createObject("wall")->addComponent<Idle>();
        GameObject* live = engine.createObject("live gems");
        for (int i = 0; i < l.gems; ++i) {
            GameObject* g = engine.createObject("gem", live);
            g->addComponent<Idle>();
            g->addComponent<Idle>();
            g->addComponent<CameraLookup>();
            engine.createObject("hit", g)->addComponent<Idle>();
        }
        for (int i = 0; i < 100; ++i) engine.frame(kStep);
    }
};

long ownHits(Engine& e) {
    long n = 0;
    e.forEachActive<PointerTest>([&](PointerTest& p) { n += p.hits; });
    return n;
}

}  // namespace

int main() {
    const Layout layout(60);
    std::printf("physics frame, %d gems casting the pointer ray each step; medians of 31 runs of 20 frames\n",
                layout.gems);
    for (bool asleep : {true, false}) {
        EnginePile pile(layout, asleep);
        RawPile raw(layout, asleep, pile.pointerRay());
        RawPile rayTest(layout, asleep, pile.pointerRay());
        rayTest.bulletRayTest = true;
        BarePile bare(layout);
        double box2d = 0.0;
        int frames = 0;
        const auto t = interleaved({[&] {
                                        pile.frame();
                                        box2d += pile.engine->physics2d().lastNativeStepSeconds();
                                        ++frames;
                                    },
                                    [&] { raw.step(); }, [&] { bare.engine.frame(kStep); }, [&] { rayTest.step(); }},
                                   31, 20);
        const double ratio = t[0] / t[1];
        std::printf("pile %-6s  engine frame %8.2f us   raw Box2D step + Bullet rays %8.2f us   ratio %.2f (aim <= %.2f, %s)\n",
                    asleep ? "asleep" : "awake", 1e6 * t[0], 1e6 * t[1], ratio, kAim, verdict(ratio));
        std::printf("             of the engine frame, Box2D's own step %.2f us (mean)\n", 1e6 * box2d / frames);
        std::printf("             frame without physics %.2f us; raw with Bullet's convex-cast rayTest instead %.2f us;"
                    " awake bodies engine %d, raw %d; own-box hits engine %ld, raw %ld\n",
                    1e6 * t[2], 1e6 * t[3], awakeBodies(pile.box2d()), awakeBodies(raw.world), ownHits(*pile.engine), raw.ownHits);
    }
    return 0;
}
