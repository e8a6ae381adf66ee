// Ten gems shatter at once into 480 pieces while the pile of 60 gems goes on
// casting its pointer rays: every piece made with its box collider and body,
// flown for its life of 0.5 to 1.0 s (pushing the others apart) and destroyed.
// Beside it the same on Box2D and Bullet directly. One run is the whole life of
// one burst, 52 frames; the sides run in turn and each figure is a median.
#include <cstdio>

#include "physics_pile.h"
#include "platform/random.h"

using namespace bench;

namespace {

constexpr int kGemsShattering = 10;
constexpr int kPiecesPerGem = 48;
constexpr int kFrames = 52;  // past the longest life
const Vec3 kPieceSize{0.3f, 0.25f, 0.02f};

Vec3 burstAt(int gem) { return {-2.5f + 0.55f * float(gem), -2.5f + 0.3f * float(gem % 3), 0.0f}; }

struct EngineBurst {
    EnginePile pile;
    EngineBurst() : pile(Layout(60), false) {}
    void run() {
        Engine& e = *pile.engine;
        for (int g = 0; g < kGemsShattering; ++g)
            for (int i = 0; i < kPiecesPerGem; ++i) {
                GameObject* o = e.createObject("Triangle " + std::to_string(i));
                o->setPosition(burstAt(g));
                o->setRotation(rotationZ(float(7 * i)));
                o->addComponent<BoxCollider3D>()->size = kPieceSize;
                auto* b = o->addComponent<RigidBody3D>();
                b->useGravity = false;
                const float r = e.random().uniform(-20.0f, 20.0f);
                b->velocity = {r, r, 0.0f};
                e.destroy(o, 0.5f + e.random().uniform(0.0f, 0.5f));
            }
        for (int f = 0; f < kFrames; ++f) pile.frame();
    }
};

struct RawBurst {
    RawPile pile;
    Random random{1};
    // The same flat box and its margin as the engine gives a piece.
    btBoxShape shape{btVector3(0.5f * kPieceSize.x, 0.5f * kPieceSize.y, std::max(0.005f, 0.5f * kPieceSize.z))};
    struct Piece { std::unique_ptr<btRigidBody> body; float dies; };
    std::vector<Piece> pieces;
    explicit RawBurst(const Ray& pointer) : pile(Layout(60), false, pointer) {
        shape.setMargin(std::min(0.04f, std::max(0.005f, 0.5f * kPieceSize.z)));
    }
    void run() {
        btVector3 inertia;
        shape.calculateLocalInertia(1.0f, inertia);
        for (int g = 0; g < kGemsShattering; ++g)
            for (int i = 0; i < kPiecesPerGem; ++i) {
                btTransform t;
                t.setOrigin(btVector3(burstAt(g).x, burstAt(g).y, 0.0f));
                t.setRotation(btQuaternion(btVector3(0, 0, 1), glm::radians(float(7 * i))));
                btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, inertia);
                info.m_startWorldTransform = t;
                auto body = std::make_unique<btRigidBody>(info);
                body->setActivationState(DISABLE_DEACTIVATION);
                const float r = random.uniform(-20.0f, 20.0f);
                body->setLinearVelocity(btVector3(r, r, 0.0f));
                pile.rays.addRigidBody(body.get(), kRawPieceGroup, kRawPieceGroup | kRayMask);
                body->setGravity(btVector3(0, 0, 0));
                pieces.push_back({std::move(body), 0.5f + random.uniform(0.0f, 0.5f)});
            }
        for (int f = 0; f < kFrames; ++f) {
            pile.step();
            pile.rays.stepSimulation(kStep, 0);
            const float now = kStep * float(f + 1);
            for (std::size_t i = 0; i < pieces.size();) {
                if (pieces[i].dies > now) { ++i; continue; }
                pile.rays.removeRigidBody(pieces[i].body.get());
                pieces[i] = std::move(pieces.back());
                pieces.pop_back();
            }
        }
    }
};

}  // namespace

int main() {
    EngineBurst engine;
    RawBurst raw(engine.pile.pointerRay());
    const auto t = interleaved({[&] { engine.run(); }, [&] { raw.run(); }}, 11, 1);
    const double ratio = t[0] / t[1];
    std::printf("shatter: %d pieces made, flown and destroyed over %d frames beside a pile of 60; medians of 11 runs\n",
                kGemsShattering * kPiecesPerGem, kFrames);
    std::printf("engine %8.2f ms   raw Box2D + Bullet %8.2f ms   ratio %.2f (aim <= %.2f, %s)\n", 1e3 * t[0],
                1e3 * t[1], ratio, kAim, verdict(ratio));
    std::printf("per frame: engine %.2f us, raw %.2f us; pieces left: engine %d bodies, raw %zu\n",
                1e6 * t[0] / kFrames, 1e6 * t[1] / kFrames, engine.pile.engine->physics3d().simulatedBodies(),
                raw.pieces.size());
    return 0;
}
