#pragma once
// The two number patterns of the game's labels, on fmt's locale-aware {:L}:
//   formatGrouped   "{0:0,0}"  thousands grouped with the locale's separator,
//                              at least two digits: 5 -> "05", 1234567 -> "1,234,567"
//   formatTwoDigits "00"       zero-padded to two digits: 5 -> "05", 125 -> "125"
// Each engine has its own grouping, by default the system's; a system locale
// that is missing or has no usable grouping (C, POSIX) gives English grouping.
#include <cstdint>
#include <locale>
#include <string>

namespace plk {
class Engine;
}

namespace plk::ui {

enum class NumberLocale { System, English, German };

// Chooses the engine's grouping from now on (tests force English or German).
void setNumberLocale(Engine& engine, NumberLocale which);
NumberLocale numberLocale(Engine& engine);
// The std::locale the engine's formats use now.
const std::locale& numberFormatLocale(Engine& engine);

std::string formatGrouped(Engine& engine, std::int64_t value);
// Needs no locale: the same in every engine.
std::string formatTwoDigits(std::int64_t value);

}  // namespace plk::ui
