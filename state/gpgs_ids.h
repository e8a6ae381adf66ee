#pragma once
// The identifiers of the game's entries in the game service: 37 achievements and
// one leaderboard, in their declared order. Each constant holds its own name; the
// value the service knows it by is configuration (GameConfig::service_ids), kept
// per engine in ServiceIds and put in at the link to the service.
#include <array>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plk {

// One entry of the game service, with the names the player reads.
struct ServiceEntry {
    std::string_view constant;        // the GPGSIds member name
    std::string_view game_center_id;  // "plinkora1" ... "plinkora37"; empty for the leaderboard
    std::string_view title_en;
    std::string_view title_de;
    bool leaderboard = false;
};

class GPGSIds {
public:
    static const std::string& achievement_swift_swiper_60;
    static const std::string& achievement_gem_boss;
    static const std::string& achievement_points_expert;
    static const std::string& achievement_points_aficionado;
    static const std::string& achievement_gem_hoarder;
    static const std::string& achievement_architect_of_gemstruction;
    static const std::string& achievement_swift_swiper_30;
    static const std::string& achievement_tremendous_tactician;
    static const std::string& achievement_navigator;
    static const std::string& achievement_gem_champion;
    static const std::string& achievement_points_specialist;
    static const std::string& achievement_superb_strategist;
    static const std::string& achievement_determined_player;
    static const std::string& achievement_gem_stasher;
    static const std::string& achievement_speedy_slasher_120;
    static const std::string& achievement_apprentice_player;
    static const std::string& achievement_gem_hero;
    static const std::string& achievement_adventurer;
    static const std::string& achievement_gem_accumulator;
    static const std::string& achievement_speedy_slasher_60;
    static const std::string& achievement_ultimate_fan;
    static const std::string& achievement_gem_dominator;
    static const std::string& achievement_speedy_slasher_30;
    static const std::string& achievement_gem_master;
    static const std::string& achievement_gem_fan;
    static const std::string& achievement_gem_emperor;
    static const std::string& achievement_amazing_organizer;
    static const std::string& achievement_gem_specialist;
    static const std::string& achievement_gem_warrior;
    static const std::string& leaderboard_best_of_the_best;
    static const std::string& achievement_points_savant;
    static const std::string& achievement_professional_player;
    static const std::string& achievement_clever_planner;
    static const std::string& achievement_explorer;
    static const std::string& achievement_points_appreciator;
    static const std::string& achievement_sightseer;
    static const std::string& achievement_voyager;
    static const std::string& achievement_gem_gatherer;

    static constexpr std::size_t kCount = 38;

    // Every entry in declared order.
    static std::span<const ServiceEntry> entries();
    // The entry of the constant `name`, if any.
    static const ServiceEntry* find(std::string_view name);
    // The Game Center identifier that goes with a constant ("" if none).
    static std::string_view gameCenterId(std::string_view name);
};

// The identifier values of one engine's game: each constant's configured value,
// or the constant's own name.
class ServiceIds {
public:
    ServiceIds();
    // Sets values by constant name and returns the names it refused (no such
    // constant, or an empty value). Names left out get their defaults.
    std::vector<std::string> configure(const std::map<std::string, std::string>& values);
    // The value of the entry at `index` of GPGSIds::entries().
    const std::string& value(std::size_t index) const { return values_.at(index); }
    // The value of a GPGSIds constant; any other identifier as it is.
    const std::string& valueOf(const std::string& id) const;

private:
    std::array<std::string, GPGSIds::kCount> values_;
};

}  // namespace plk
