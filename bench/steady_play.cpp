// Steady play: the game's whole frame, drawing left out, with 60 gems piled in the
// container, the HUD up and the pointer held down, swiping a chain of one colour
// across the pile and back (every gem casts the pointer ray every physics step),
// beside the raw Box2D step of the same pile: a Box2D world built directly with a
// copy of every body and fixture the game's world holds, at the moment the timing
// starts. Both sides cover the same game time (six frames, five physics steps) and
// run in turn; figures are medians.
#include <box2d/box2d.h>

#include <cstdio>
#include <map>
#include <vector>

#include "figure.h"
#include "game/main.h"
#include "gems/gem.h"
#include "played_field.h"
#include "platform/camera.h"
#include "state/global_objects.h"

namespace {

using namespace plk;

constexpr int kGems = 60;
constexpr int kFramesPerRound = 6;  // 0.1 s of game
constexpr int kStepsPerRound = 5;
constexpr int kHoldFrames = 3;      // each point of the swipe is held for more than two physics steps
constexpr double kAim = 1.5;
constexpr int kBand = 12;         // gems in a row of one colour: two rows of the pile
constexpr float kJoin = 1.0f;     // a gem joins a chain strictly nearer than this to one of it

// A Box2D world with a copy of every body of `from`: the same shapes, material,
// placement, motion and sleep, so its step does the work the game's step does.
void copyWorld(const b2World& from, b2World& to) {
    to.SetAllowSleeping(from.GetAllowSleeping());
    to.SetContinuousPhysics(from.GetContinuousPhysics());
    for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
        b2BodyDef d;
        d.type = b->GetType();
        d.position = b->GetPosition();
        d.angle = b->GetAngle();
        d.linearVelocity = b->GetLinearVelocity();
        d.angularVelocity = b->GetAngularVelocity();
        d.linearDamping = b->GetLinearDamping();
        d.angularDamping = b->GetAngularDamping();
        d.allowSleep = b->IsSleepingAllowed();
        d.awake = b->IsAwake();
        d.fixedRotation = b->IsFixedRotation();
        d.bullet = b->IsBullet();
        d.enabled = b->IsEnabled();
        d.gravityScale = b->GetGravityScale();
        b2Body* copy = to.CreateBody(&d);
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
        b2MassData m;
        b->GetMassData(&m);
        copy->SetMassData(&m);
    }
}

int awake(const b2World& w) {
    int n = 0;
    for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext()) n += b->GetType() == b2_dynamicBody && b->IsAwake();
    return n;
}

struct Play : bench::PlayedField {
    Main* main = nullptr;
    std::vector<Gem*> path;  // the gems of the swipe, each next to the one before where it can be
    std::size_t at = 0;
    int dir = 1, held = 0;

    explicit Play(bool allowSleep) : PlayedField(540, 960) {
        GlobalObjects* globals = findOrCreateGlobalObjects(*engine);
        main = globals->main.get();
        box2d().SetAllowSleeping(allowSleep);
        std::vector<Gem*> gems;
        for (GameObject* o : fillPile(kGems, kBand)) {
            gems.push_back(o->getComponent<Gem>());
            main->live_gems.emplace_back(gems.back());
        }
        globals->pause = false;  // in play: gems take the pointer
        runner->frames(400);     // settled
        // The largest group of one colour that the join rule links, in the order a
        // breadth-first walk from its lowest gem meets them: each next to one before.
        std::vector<bool> seen(gems.size(), false);
        for (std::size_t s = 0; s < gems.size(); ++s) {
            if (seen[s]) continue;
            std::vector<std::size_t> group = {s};
            seen[s] = true;
            for (std::size_t k = 0; k < group.size(); ++k)
                for (std::size_t j = 0; j < gems.size(); ++j)
                    if (!seen[j] && gems[j]->color == gems[s]->color &&
                        glm::distance(gems[j]->gameObject().position(), gems[group[k]]->gameObject().position()) <
                            kJoin) {
                        seen[j] = true;
                        group.push_back(j);
                    }
            if (group.size() > path.size()) {
                path.clear();
                for (std::size_t k : group) path.push_back(gems[k]);
            }
        }
        runner->press(screenOf(path.front()));
        runner->frames(2);
        engine->addSystem(FramePhase::AfterPhysicsStep, [this] {
            nativeSeconds += engine->physics2d().lastNativeStepSeconds();
            ++steps;
        });
    }
    double nativeSeconds = 0.0;  // Box2D's own step inside the game's, summed
    int steps = 0;

    Vec2 screenOf(Gem* g) { return Vec2(engine->mainCamera()->worldToScreenPoint(g->gameObject().position())); }

    // One frame of the swipe: the pointer on its gem, on to the next after a hold,
    // back along the path at its end; the button stays down.
    void frame() {
        if (++held >= kHoldFrames) {
            held = 0;
            if (path.size() > 1) {
                if ((dir > 0 && at + 1 >= path.size()) || (dir < 0 && at == 0)) dir = -dir;
                at = std::size_t(long(at) + dir);
            }
        }
        runner->pointer(screenOf(path[at]));
        runner->frames(1);
    }
    b2World& box2d() { return *static_cast<b2World*>(engine->physics2d().nativeWorld()); }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 61;
    // Kept awake, as the pile is while gems land and leave; and at rest as Box2D leaves it.
    double figure = 0.0;
    for (bool allowSleep : {false, true}) {
        Play play(allowSleep);
        b2World raw(play.box2d().GetGravity());
        copyWorld(play.box2d(), raw);
        const auto t = bench::interleaved(
            {[&] {
                 for (int f = 0; f < kFramesPerRound; ++f) play.frame();
             },
             [&] {
                 for (int s = 0; s < kStepsPerRound; ++s) raw.Step(float(Time::kFixedStep), 8, 3);
             }},
            rounds, 1);
        const double ratio = t[0] / t[1];
        if (!allowSleep) figure = ratio;
        std::printf("steady play, pile %s: %d gems, the HUD up, the pointer swiping %zu gems of one colour (chain of %zu);"
                    " medians of %d rounds of 0.1 s of game\n",
                    allowSleep ? "at rest" : "awake", kGems, play.path.size(), play.main->current_chain.size(), rounds);
        std::printf("  game frames %.1f us a physics step (Box2D's step in it %.1f us, mean); raw Box2D step %.1f us;"
                    " ratio %.2f; awake bodies game %d, raw %d\n",
                    1e6 * t[0] / kStepsPerRound, 1e6 * play.nativeSeconds / std::max(1, play.steps),
                    1e6 * t[1] / kStepsPerRound, ratio, awake(play.box2d()), awake(raw));
    }
    bench::printAtMost(1, "steady play (pile awake)", figure, " x the raw Box2D step", kAim);
    return 0;
}
