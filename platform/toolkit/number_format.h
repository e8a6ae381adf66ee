#pragma once
// The two number patterns of the game's labels, on fmt's locale-aware {:L}:
//   formatGrouped   "{0:0,0}"  thousands grouped with the locale's separator,
//                              at least two digits: 5 -> "05", 1234567 -> "1,234,567"
//   formatTwoDigits "00"       zero-padded to two digits: 5 -> "05", 125 -> "125"
// The locale follows the system's; a system locale that is missing or has no
// usable grouping (C, POSIX) gives English grouping.
#include <cstdint>
#include <locale>
#include <string>

namespace plk::ui {

enum class NumberLocale { System, English, German };

// Chooses the grouping used from now on (tests force English or German).
void setNumberLocale(NumberLocale which);
NumberLocale numberLocale();
// The std::locale the formats use now.
const std::locale& numberFormatLocale();

std::string formatGrouped(std::int64_t value);
std::string formatTwoDigits(std::int64_t value);

}  // namespace plk::ui
