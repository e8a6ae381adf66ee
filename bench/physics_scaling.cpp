// How the physics frame grows with the pile: 60, 120, 240 and 480 gems, each
// casting the pointer ray every physics step, on the engine and done directly
// (Box2D step, the moved hit boxes brought to Bullet, one Bullet ray per gem).
// The sides run in turn; every figure is the median of its repetitions.
#include <cstdio>

#include "bench/physics_pile.h"

using namespace bench;

int main() {
    std::printf("physics frame by pile size; medians of 15 runs, engine and raw interleaved\n");
    std::printf("%6s %7s %14s %14s %7s %6s %14s\n", "gems", "state", "engine us", "raw us", "ratio", "aim", "awake e/raw");
    for (int gems : {60, 120, 240, 480}) {
        const Layout layout(gems);
        for (bool asleep : {true, false}) {
            EnginePile pile(layout, asleep);
            RawPile raw(layout, asleep, pile.pointerRay());
            const int frames = std::max(4, 2400 / gems);
            const auto t = interleaved({[&] { pile.frame(); }, [&] { raw.step(); }}, 15, frames);
            const double ratio = t[0] / t[1];
            std::printf("%6d %7s %14.2f %14.2f %7.2f %6.2f %7d/%-6d %s\n", gems, asleep ? "asleep" : "awake",
                        1e6 * t[0], 1e6 * t[1], ratio, kAim, awakeBodies(pile.box2d()), awakeBodies(raw.world),
                        verdict(ratio));
        }
    }
    return 0;
}
