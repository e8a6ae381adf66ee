#pragma once
// The one line each of the game's six figures ends in, so `make bench` reads as a
// list: the figure, its aim and whether it holds.
#include <cstdio>
#include <string>

namespace bench {

// "FIGURE 1 steady play: 1.31 x the raw Box2D step (aim <= 1.5): holds"
inline bool printVerdict(int number, const char* name, const std::string& figure, const std::string& aim, bool ok) {
    std::printf("FIGURE %d %s: %s (aim %s): %s\n", number, name, figure.c_str(), aim.c_str(),
                ok ? "holds" : "DOES NOT HOLD");
    std::fflush(stdout);
    return ok;
}

inline std::string format(const char* f, double a, double b = 0.0, double c = 0.0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

// A figure that must stay at or under its aim.
inline bool printAtMost(int number, const char* name, double value, const char* unit, double aim) {
    return printVerdict(number, name, format("%.3f", value) + unit, format("<= %g", aim), value <= aim);
}

}  // namespace bench
