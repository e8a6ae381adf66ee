#pragma once
// Numbers for the automation driver's answers, written the same way on every run.
#include <charconv>
#include <cmath>

#include "app/json_value.h"
#include "platform/math.h"

namespace plk::automation {

// A float as the shortest decimal that reads back as the same float ("0.02", not
// "0.019999999552965164"); not a finite number: null.
inline Json number(float f) {
    if (!std::isfinite(f)) return nullptr;
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double d = 0.0;
    std::from_chars(buf, end, d);
    return d;
}

inline Json vec(Vec2 v) { return Json::array({number(v.x), number(v.y)}); }
inline Json vec(Vec3 v) { return Json::array({number(v.x), number(v.y), number(v.z)}); }

}  // namespace plk::automation
