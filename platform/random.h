#pragma once
#include <cstdint>
#include <random>

#include "platform/math.h"

namespace plk {

// A seedable pseudo-random source with an exactly specified uniform integer draw,
// so that a seed gives the same sequence on every platform and compiler.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }

    // Uniform integer in [lo, hi); lo when lo == hi. hi < lo is a caller error
    // and throws std::invalid_argument.
    std::int64_t range(std::int64_t lo, std::int64_t hi);
    // Uniform float in [0, 1].
    float value();
    // Uniform float in [lo, hi].
    float uniform(float lo, float hi) { return lo + (hi - lo) * value(); }
    // Uniform point inside the unit ball.
    Vec3 insideUnitSphere();

    // Seed from the clock and the process, for runs that must not repeat.
    static std::uint64_t clockSeed();

private:
    std::uint64_t next() { return gen_(); }
    std::mt19937_64 gen_;
};

}  // namespace plk
