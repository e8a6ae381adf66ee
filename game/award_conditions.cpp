/*
 * Turns an award's identifier into a short English and German sentence saying how it is won. The
 * wording sits in a table fixed at compile time, and the lookup walks it from the top and copies
 * the matching pair into strings the caller owns. Nothing here is modified at run time, so calls
 * share no changing state and may come in any order.
 */
#include "game/award_conditions.h"

#include <array>

namespace plk {

namespace {

// One table row, kept to a view and plain pointers so that the whole array can be constexpr. Rows
// are filled by position: constant, English, German. Swapping the two texts would still compile
// and show the wrong language.
struct Entry {
    // Compared whole and case-sensitively, so it must match the caller's identifier exactly.
    std::string_view constant;
    // Must not be null, because the lookup builds a std::string from it. Thousands are written
    // with a comma here, as in 5,000.
    const char* en;
    // Also must not be null; a row that leaves this text out still compiles and gets a null
    // pointer. Thousands are written with a point, as in 5.000.
    const char* de;
};

// The numbers are those of the chain ladder and combos (main_chain.cpp) and of the
// stage-end tables (main_clock.cpp).
constexpr std::array kConditions{
    Entry{"achievement_gem_specialist", "Clear a chain of 8 gems", "Eine Kette aus 8 Steinen"},
    Entry{"achievement_gem_warrior", "Clear a chain of 9 gems", "Eine Kette aus 9 Steinen"},
    Entry{"achievement_gem_master", "Clear a chain of 10 gems", "Eine Kette aus 10 Steinen"},
    Entry{"achievement_gem_hero", "Clear a chain of 11 gems", "Eine Kette aus 11 Steinen"},
    Entry{"achievement_gem_boss", "Clear a chain of 12 gems", "Eine Kette aus 12 Steinen"},
    Entry{"achievement_gem_fan", "Clear a chain of 13 gems", "Eine Kette aus 13 Steinen"},
    Entry{"achievement_gem_champion", "Clear a chain of 14 gems", "Eine Kette aus 14 Steinen"},
    Entry{"achievement_gem_dominator", "Clear a chain of 20 gems", "Eine Kette aus 20 Steinen"},
    Entry{"achievement_gem_emperor", "Clear a chain of 30 gems", "Eine Kette aus 30 Steinen"},
    Entry{"achievement_superb_strategist", "Three chains of 3 gems in a row", "Dreimal nacheinander 3 Steine"},
    Entry{"achievement_clever_planner", "Two chains of 4 gems in a row", "Zweimal nacheinander 4 Steine"},
    Entry{"achievement_tremendous_tactician", "Three chains of 6 gems in a row", "Dreimal nacheinander 6 Steine"},
    Entry{"achievement_amazing_organizer", "Two chains of 8 gems in a row", "Zweimal nacheinander 8 Steine"},
    Entry{"achievement_architect_of_gemstruction", "Three long chains (7 or 9 and more) in a row",
          "Dreimal nacheinander lange Ketten (7 oder ab 9)"},
    Entry{"achievement_swift_swiper_30", "Clear a stage from 20 on within 30 s",
          "Ein Level ab 20 in 30 s schaffen"},
    Entry{"achievement_swift_swiper_60", "Clear a stage from 20 on within 60 s",
          "Ein Level ab 20 in 60 s schaffen"},
    Entry{"achievement_speedy_slasher_30", "Clear a stage from 100 on within 30 s",
          "Ein Level ab 100 in 30 s schaffen"},
    Entry{"achievement_speedy_slasher_60", "Clear a stage from 100 on within 60 s",
          "Ein Level ab 100 in 60 s schaffen"},
    Entry{"achievement_speedy_slasher_120", "Clear a quick game within 2 minutes",
          "Ein schnelles Spiel in 2 Minuten schaffen"},
    Entry{"achievement_gem_gatherer", "Clear 5,000 gems in all", "Insgesamt 5.000 Steine"},
    Entry{"achievement_gem_stasher", "Clear 20,000 gems in all", "Insgesamt 20.000 Steine"},
    Entry{"achievement_gem_accumulator", "Clear 100,000 gems in all", "Insgesamt 100.000 Steine"},
    Entry{"achievement_gem_hoarder", "Clear 1,000,000 gems in all", "Insgesamt 1.000.000 Steine"},
    Entry{"achievement_sightseer", "Clear stage 20", "Level 20 schaffen"},
    Entry{"achievement_explorer", "Clear stage 30", "Level 30 schaffen"},
    Entry{"achievement_adventurer", "Clear stage 50", "Level 50 schaffen"},
    Entry{"achievement_voyager", "Clear stage 100", "Level 100 schaffen"},
    Entry{"achievement_navigator", "Clear stage 200", "Level 200 schaffen"},
    Entry{"achievement_points_appreciator", "Score 100,000 points in one game", "100.000 Punkte in einem Spiel"},
    Entry{"achievement_points_aficionado", "Score 250,000 points in one game", "250.000 Punkte in einem Spiel"},
    Entry{"achievement_points_specialist", "Score 500,000 points in one game", "500.000 Punkte in einem Spiel"},
    Entry{"achievement_points_expert", "Score 1,000,000 points in one game", "1.000.000 Punkte in einem Spiel"},
    Entry{"achievement_points_savant", "Score 3,000,000 points in one game", "3.000.000 Punkte in einem Spiel"},
    Entry{"achievement_apprentice_player", "Play for half an hour in all", "Insgesamt eine halbe Stunde spielen"},
    Entry{"achievement_determined_player", "Play for an hour in all", "Insgesamt eine Stunde spielen"},
    Entry{"achievement_professional_player", "Play for 5 hours in all", "Insgesamt 5 Stunden spielen"},
    Entry{"achievement_ultimate_fan", "Play for 24 hours in all", "Insgesamt 24 Stunden spielen"},
};

}  // namespace

// A linear scan is enough for a table this small, and the rows need no sorting. For
// "achievement_gem_warrior" the first row differs, the second matches, and the result is "Clear a
// chain of 9 gems" with "Eine Kette aus 9 Steinen".
AwardCondition awardCondition(std::string_view constant) {
    // The first match wins, so a second row with the same constant would never be reached.
    for (const Entry& e : kConditions)
        if (e.constant == constant) return {e.en, e.de};
    // Both strings are empty here, also for an empty or partial identifier such as
    // "achievement_gem".
    return {};
}

}  // namespace plk
