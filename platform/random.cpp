/*
 * Draws bounded integers, floats and points from the raw 64-bit output of next(), drawing again
 * wherever a plain mapping would favour some results.
 */
#include "platform/random.h"

#include <chrono>
#include <stdexcept>
#include <unistd.h>

namespace plk {

std::int64_t Random::range(std::int64_t lo, std::int64_t hi) {
    if (hi < lo) throw std::invalid_argument("Random::range: hi is below lo");
    if (hi == lo) return lo;
    // Subtracting as unsigned keeps a span wider than int64 from overflowing, and the sum at the
    // end wraps back the same way: from -3 to 4 the span is 7, so a remainder of 5 gives 2.
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
    // Rejection sampling keeps the draw unbiased for every span.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    std::uint64_t r;
    do { r = next(); } while (r >= limit);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + r % span);
}

float Random::value() {
    // 24 random bits give every float step in [0, 1] with 1 reachable.
    return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 p(uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

std::uint64_t Random::clockSeed() {
    auto t = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return t ^ (static_cast<std::uint64_t>(::getpid()) << 32);
}

}  // namespace plk
