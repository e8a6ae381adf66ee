#pragma once
// Medians, and sides of a comparison timed in turn so both see the same machine.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Runs the sides in turn, `reps` times, each `count` calls of its work, the side
// that goes first alternating; the median seconds per call of each side.
inline std::vector<double> interleaved(const std::vector<std::function<void()>>& sides, int reps, int count) {
    std::vector<std::vector<double>> samples(sides.size());
    for (int r = 0; r < reps; ++r)
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const std::size_t s = r % 2 ? sides.size() - 1 - k : k;
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < count; ++i) sides[s]();
            samples[s].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / count);
        }
    std::vector<double> out;
    for (auto& s : samples) out.push_back(median(s));
    return out;
}

}  // namespace bench
