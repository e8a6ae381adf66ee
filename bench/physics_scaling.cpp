// How the physics frame grows with the pile: 60, 120, 240 and 480 gems, each
// casting the pointer ray every physics step, on the engine and done directly
// (Box2D step, the moved hit boxes brought to Bullet, one Bullet ray per gem).
// "touched" is the awake pile with every gem moving a marker object of its own
// just before its cast, as game code may: a cast must not grow dearer for it.
// The sides run in turn; every figure is the median of its repetitions.
#include <cstdio>

#include "physics_pile.h"

using namespace bench;

int main() {
    std::printf("physics frame by pile size; medians of 15 runs, engine and raw interleaved\n");
    std::printf("%6s %8s %14s %14s %7s %6s %14s\n", "gems", "state", "engine us", "raw us", "ratio", "aim", "awake e/raw");
    for (int gems : {60, 120, 240, 480}) {
        const Layout layout(gems);
        enum class State { Asleep, Awake, Touched };
        for (State state : {State::Asleep, State::Awake, State::Touched}) {
            const bool asleep = state == State::Asleep;
            const char* name = asleep ? "asleep" : state == State::Awake ? "awake" : "touched";
            EnginePile pile(layout, asleep, state == State::Touched);
            RawPile raw(layout, asleep, pile.pointerRay());
            const int frames = std::max(4, 2400 / gems);
            const auto t = interleaved({[&] { pile.frame(); }, [&] { raw.step(); }}, 15, frames);
            const double ratio = t[0] / t[1];
            std::printf("%6d %8s %14.2f %14.2f %7.2f %6.2f %7d/%-6d %s\n", gems, name,
                        1e6 * t[0], 1e6 * t[1], ratio, kAim, awakeBodies(pile.box2d()), awakeBodies(raw.world),
                        verdict(ratio));
        }
    }
    return 0;
}
