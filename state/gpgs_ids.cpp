/*
 * Holds the table of the game's service entries and answers look-ups in it by constant name. A
 * row's position ties everything together: row i of kEntries, kNames[i] and values_[i] of a
 * ServiceIds all belong to the same entry. The public GPGSIds constants are references into
 * kNames, so game code passes around default names, and a ServiceIds turns such a name into its
 * engine's configured value. Configure comes before valueOf; until then the names map to
 * themselves. The strings are built during start-up, so static initialisers in other source files
 * can't count on them being ready.
 */
#include "state/gpgs_ids.h"

#include <array>

namespace plk {
namespace {

// The one place that names the game's service entries. Order is the declared order.
constexpr std::array<ServiceEntry, GPGSIds::kCount> kEntries = {{
    {"achievement_swift_swiper_60", "plinkora1", "Swift Swiper 60", "Flinker Wischer 60"},
    {"achievement_gem_boss", "plinkora14", "Gem Boss", "Steinboss"},
    {"achievement_points_expert", "plinkora31", "Points Expert", "Punkteexperte"},
    {"achievement_points_aficionado", "plinkora29", "Points Aficionado", "Punkteliebhaber"},
    {"achievement_gem_hoarder", "plinkora9", "Gem Hoarder", "Steinhamster"},
    {"achievement_architect_of_gemstruction", "plinkora22", "Architect of Gemstruction", "Baumeister der Steinzertrümmerung"},
    {"achievement_swift_swiper_30", "plinkora2", "Swift Swiper 30", "Flinker Wischer 30"},
    {"achievement_tremendous_tactician", "plinkora21", "Tremendous Tactician", "Gewaltiger Taktiker"},
    {"achievement_navigator", "plinkora27", "Navigator", "Steuermann"},
    {"achievement_gem_champion", "plinkora16", "Gem Champion", "Steinchampion"},
    {"achievement_points_specialist", "plinkora30", "Points Specialist", "Punktespezialist"},
    {"achievement_superb_strategist", "plinkora20", "Superb Strategist", "Großartiger Stratege"},
    {"achievement_determined_player", "plinkora34", "Determined Player", "Entschlossener Spieler"},
    {"achievement_gem_stasher", "plinkora7", "Gem Stasher", "Steinbunkerer"},
    {"achievement_speedy_slasher_120", "plinkora3", "Speedy Slasher 120", "Blitzschneller Brecher 120"},
    {"achievement_apprentice_player", "plinkora33", "Apprentice Player", "Spiellehrling"},
    {"achievement_gem_hero", "plinkora13", "Gem Hero", "Steinheld"},
    {"achievement_adventurer", "plinkora25", "Adventurer", "Abenteurer"},
    {"achievement_gem_accumulator", "plinkora8", "Gem Accumulator", "Steinanhäufer"},
    {"achievement_speedy_slasher_60", "plinkora4", "Speedy Slasher 60", "Blitzschneller Brecher 60"},
    {"achievement_ultimate_fan", "plinkora36", "Ultimate Fan", "Allergrößter Fan"},
    {"achievement_gem_dominator", "plinkora17", "Gem Dominator", "Steinbeherrscher"},
    {"achievement_speedy_slasher_30", "plinkora5", "Speedy Slasher 30", "Blitzschneller Brecher 30"},
    {"achievement_gem_master", "plinkora12", "Gem Master", "Steinmeister"},
    {"achievement_gem_fan", "plinkora15", "Gem Fan", "Steinfan"},
    {"achievement_gem_emperor", "plinkora37", "Gem Emperor", "Steinkaiser"},
    {"achievement_amazing_organizer", "plinkora19", "Amazing Organizer", "Erstaunlicher Organisator"},
    {"achievement_gem_specialist", "plinkora10", "Gem Specialist", "Steinspezialist"},
    {"achievement_gem_warrior", "plinkora11", "Gem Warrior", "Steinkrieger"},
    {"leaderboard_best_of_the_best", "", "Best of the Best", "Die Besten der Besten", true},
    {"achievement_points_savant", "plinkora32", "Points Savant", "Punktegenie"},
    {"achievement_professional_player", "plinkora35", "Professional Player", "Profispieler"},
    {"achievement_clever_planner", "plinkora18", "Clever Planner", "Kluger Planer"},
    {"achievement_explorer", "plinkora24", "Explorer", "Entdecker"},
    {"achievement_points_appreciator", "plinkora28", "Points Appreciator", "Punkteschätzer"},
    {"achievement_sightseer", "plinkora23", "Sightseer", "Ausflügler"},
    {"achievement_voyager", "plinkora26", "Voyager", "Weltenbummler"},
    {"achievement_gem_gatherer", "plinkora6", "Gem Gatherer", "Steinsammler"},
}};

// Copies the constant column into real strings, because the GPGSIds members are std::string
// references and need such objects to bind to. The array size comes from kCount: a table with more
// rows would not compile, while one with fewer would compile and end in blank entries, so kCount
// has to change together with the table.
std::array<std::string, GPGSIds::kCount> makeDefaults() {
    std::array<std::string, GPGSIds::kCount> v;
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::string(kEntries[i].constant);
    return v;
}

// The constants' texts, which never change.
const std::array<std::string, GPGSIds::kCount> kNames = makeDefaults();

}  // namespace

// The number in these definitions is the row in kEntries that carries the same name, and the
// compiler does not compare the two. A row inserted in the middle shifts the numbers after it, so
// new rows are simplest to add at the end.
const std::string& GPGSIds::achievement_swift_swiper_60 = kNames[0];
const std::string& GPGSIds::achievement_gem_boss = kNames[1];
const std::string& GPGSIds::achievement_points_expert = kNames[2];
const std::string& GPGSIds::achievement_points_aficionado = kNames[3];
const std::string& GPGSIds::achievement_gem_hoarder = kNames[4];
const std::string& GPGSIds::achievement_architect_of_gemstruction = kNames[5];
const std::string& GPGSIds::achievement_swift_swiper_30 = kNames[6];
const std::string& GPGSIds::achievement_tremendous_tactician = kNames[7];
const std::string& GPGSIds::achievement_navigator = kNames[8];
const std::string& GPGSIds::achievement_gem_champion = kNames[9];
const std::string& GPGSIds::achievement_points_specialist = kNames[10];
const std::string& GPGSIds::achievement_superb_strategist = kNames[11];
const std::string& GPGSIds::achievement_determined_player = kNames[12];
const std::string& GPGSIds::achievement_gem_stasher = kNames[13];
const std::string& GPGSIds::achievement_speedy_slasher_120 = kNames[14];
const std::string& GPGSIds::achievement_apprentice_player = kNames[15];
const std::string& GPGSIds::achievement_gem_hero = kNames[16];
const std::string& GPGSIds::achievement_adventurer = kNames[17];
const std::string& GPGSIds::achievement_gem_accumulator = kNames[18];
const std::string& GPGSIds::achievement_speedy_slasher_60 = kNames[19];
const std::string& GPGSIds::achievement_ultimate_fan = kNames[20];
const std::string& GPGSIds::achievement_gem_dominator = kNames[21];
const std::string& GPGSIds::achievement_speedy_slasher_30 = kNames[22];
const std::string& GPGSIds::achievement_gem_master = kNames[23];
const std::string& GPGSIds::achievement_gem_fan = kNames[24];
const std::string& GPGSIds::achievement_gem_emperor = kNames[25];
const std::string& GPGSIds::achievement_amazing_organizer = kNames[26];
const std::string& GPGSIds::achievement_gem_specialist = kNames[27];
const std::string& GPGSIds::achievement_gem_warrior = kNames[28];
// Row 29 is the one with the leaderboard flag set and no Game Center identifier.
const std::string& GPGSIds::leaderboard_best_of_the_best = kNames[29];
const std::string& GPGSIds::achievement_points_savant = kNames[30];
const std::string& GPGSIds::achievement_professional_player = kNames[31];
const std::string& GPGSIds::achievement_clever_planner = kNames[32];
const std::string& GPGSIds::achievement_explorer = kNames[33];
const std::string& GPGSIds::achievement_points_appreciator = kNames[34];
const std::string& GPGSIds::achievement_sightseer = kNames[35];
const std::string& GPGSIds::achievement_voyager = kNames[36];
const std::string& GPGSIds::achievement_gem_gatherer = kNames[37];

// The span looks straight at the static table, so it stays valid for the whole run. An index into
// it is also the index that ServiceIds::value takes.
std::span<const ServiceEntry> GPGSIds::entries() { return kEntries; }

// Compares the whole name, case included, row by row; the names in the table are distinct, so the
// first match is the only one. The pointer leads into the static table and must not be freed.
const ServiceEntry* GPGSIds::find(std::string_view name) {
    for (const ServiceEntry& e : kEntries)
        if (e.constant == name) return &e;
    return nullptr;
}

// An empty result has two causes: the name is unknown, or it is the leaderboard. For
// "achievement_gem_boss" the answer is "plinkora14".
std::string_view GPGSIds::gameCenterId(std::string_view name) {
    const ServiceEntry* e = find(name);
    return e ? e->game_center_id : std::string_view();
}

ServiceIds::ServiceIds() : values_(kNames) {}

// Each call starts again from the defaults, so values from an earlier call do not linger when the
// new map leaves them out. The map is walked in key order, which makes the refused names come out
// sorted and without repeats.
std::vector<std::string> ServiceIds::configure(const std::map<std::string, std::string>& values) {
    values_ = kNames;
    std::vector<std::string> refused;
    for (const auto& [name, value] : values) {
        bool used = false;
        // An empty value fails this test just as an unknown name does: the default stays in place
        // and the name ends up in the refused list.
        for (std::size_t i = 0; i < GPGSIds::kCount; ++i)
            if (kEntries[i].constant == name && !value.empty()) {
                values_[i] = value;
                used = true;
            }
        if (!used) refused.push_back(name);
    }
    return refused;
}

// Matches by text against the default names, not against configured values. If gem_boss's constant
// is configured as "abc", asking for the constant gives "abc", and asking for "abc" falls through
// and gives "abc" again.
const std::string& ServiceIds::valueOf(const std::string& id) const {
    // A match returns a reference into values_, whose text changes with the next configure call;
    // copy it if it has to outlast that.
    for (std::size_t i = 0; i < GPGSIds::kCount; ++i)
        if (kNames[i] == id) return values_[i];
    // This hands back the caller's own argument by reference. A temporary passed in is gone at the
    // end of the full expression, so the result must be used or copied before then.
    return id;
}

}  // namespace plk
