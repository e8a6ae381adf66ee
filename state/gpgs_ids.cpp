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

std::array<std::string, GPGSIds::kCount> makeDefaults() {
    std::array<std::string, GPGSIds::kCount> v;
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::string(kEntries[i].constant);
    return v;
}

// The members below refer into this array, so a configured value shows through them.
std::array<std::string, GPGSIds::kCount> g_values = makeDefaults();

}  // namespace

const std::string& GPGSIds::achievement_swift_swiper_60 = g_values[0];
const std::string& GPGSIds::achievement_gem_boss = g_values[1];
const std::string& GPGSIds::achievement_points_expert = g_values[2];
const std::string& GPGSIds::achievement_points_aficionado = g_values[3];
const std::string& GPGSIds::achievement_gem_hoarder = g_values[4];
const std::string& GPGSIds::achievement_architect_of_gemstruction = g_values[5];
const std::string& GPGSIds::achievement_swift_swiper_30 = g_values[6];
const std::string& GPGSIds::achievement_tremendous_tactician = g_values[7];
const std::string& GPGSIds::achievement_navigator = g_values[8];
const std::string& GPGSIds::achievement_gem_champion = g_values[9];
const std::string& GPGSIds::achievement_points_specialist = g_values[10];
const std::string& GPGSIds::achievement_superb_strategist = g_values[11];
const std::string& GPGSIds::achievement_determined_player = g_values[12];
const std::string& GPGSIds::achievement_gem_stasher = g_values[13];
const std::string& GPGSIds::achievement_speedy_slasher_120 = g_values[14];
const std::string& GPGSIds::achievement_apprentice_player = g_values[15];
const std::string& GPGSIds::achievement_gem_hero = g_values[16];
const std::string& GPGSIds::achievement_adventurer = g_values[17];
const std::string& GPGSIds::achievement_gem_accumulator = g_values[18];
const std::string& GPGSIds::achievement_speedy_slasher_60 = g_values[19];
const std::string& GPGSIds::achievement_ultimate_fan = g_values[20];
const std::string& GPGSIds::achievement_gem_dominator = g_values[21];
const std::string& GPGSIds::achievement_speedy_slasher_30 = g_values[22];
const std::string& GPGSIds::achievement_gem_master = g_values[23];
const std::string& GPGSIds::achievement_gem_fan = g_values[24];
const std::string& GPGSIds::achievement_gem_emperor = g_values[25];
const std::string& GPGSIds::achievement_amazing_organizer = g_values[26];
const std::string& GPGSIds::achievement_gem_specialist = g_values[27];
const std::string& GPGSIds::achievement_gem_warrior = g_values[28];
const std::string& GPGSIds::leaderboard_best_of_the_best = g_values[29];
const std::string& GPGSIds::achievement_points_savant = g_values[30];
const std::string& GPGSIds::achievement_professional_player = g_values[31];
const std::string& GPGSIds::achievement_clever_planner = g_values[32];
const std::string& GPGSIds::achievement_explorer = g_values[33];
const std::string& GPGSIds::achievement_points_appreciator = g_values[34];
const std::string& GPGSIds::achievement_sightseer = g_values[35];
const std::string& GPGSIds::achievement_voyager = g_values[36];
const std::string& GPGSIds::achievement_gem_gatherer = g_values[37];

std::span<const ServiceEntry> GPGSIds::entries() { return kEntries; }

const std::string& GPGSIds::value(std::size_t index) { return g_values.at(index); }

const ServiceEntry* GPGSIds::find(std::string_view id) {
    for (std::size_t i = 0; i < kCount; ++i)
        if (g_values[i] == id) return &kEntries[i];
    return nullptr;
}

std::string_view GPGSIds::gameCenterId(std::string_view id) {
    const ServiceEntry* e = find(id);
    return e ? e->game_center_id : std::string_view();
}

std::vector<std::string> GPGSIds::configure(const std::map<std::string, std::string>& values) {
    g_values = makeDefaults();
    std::vector<std::string> refused;
    for (const auto& [name, value] : values) {
        bool used = false;
        for (std::size_t i = 0; i < kCount; ++i)
            if (kEntries[i].constant == name && !value.empty()) {
                g_values[i] = value;
                used = true;
            }
        if (!used) refused.push_back(name);
    }
    return refused;
}

}  // namespace plk
