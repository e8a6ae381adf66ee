#include "app/game_services_backend.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/award_conditions.h"
#include "platform/engine.h"
#include "platform/services/services_slot.h"
#include "state/config.h"
#include "state/global_objects.h"
#include "state/gpgs_ids.h"

namespace plk {
namespace {

// Cuts off the prefix by length and reads the rest as a number: plinkora12 gives 12. An identifier
// with no digits after the prefix makes std::stoi throw.
int gameCenterNumber(const ServiceEntry& e) {
    const std::string_view prefix = "plinkora";
    return std::stoi(std::string(e.game_center_id.substr(prefix.size())));
}

GlobalObjects* sharedState(Engine& engine) {
    for (GameObject* o : engine.findAll("global_game_object", true))
        if (auto* g = o->getComponent<GlobalObjects>()) return g;
    return nullptr;
}

}  // namespace

services::LocalServicesOptions localServicesOptions(Engine& engine) {
    const GameConfig& c = gameConfig(engine);
    const ServiceIds& ids = serviceIds(engine);
    services::LocalServicesOptions options;
    options.sign_in_fails = c.signed_out;
    options.verbose = c.verbose;
    // The screens speak the shared state's language.
    options.language = [&engine] {
        GlobalObjects* g = sharedState(engine);
        return g ? g->current_language : std::string("EN");
    };
    // A press on a screen is a press on a control: gems start no chain from it.
    options.on_press = [&engine] {
        if (GlobalObjects* g = sharedState(engine)) g->WaitForNextClick();
    };
    // The screen lists the achievements by Game Center number, which keeps each kind of feat
    // together with the easiest first.
    std::vector<std::pair<int, services::EntryInfo>> achievements;
    const auto entries = GPGSIds::entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const AwardCondition how = awardCondition(entries[i].constant);
        services::EntryInfo info{ids.value(i), std::string(entries[i].title_en), std::string(entries[i].title_de),
                                 how.en, how.de};
        if (entries[i].leaderboard) options.leaderboards.push_back(std::move(info));
        else achievements.emplace_back(gameCenterNumber(entries[i]), std::move(info));
    }
    std::stable_sort(achievements.begin(), achievements.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& a : achievements) options.achievements.push_back(std::move(a.second));
    return options;
}

void makeGameServices(Engine& engine) {
    services::ServicesSlot::of(engine).install(
        std::make_unique<services::LocalGameServices>(engine, localServicesOptions(engine)));
}

}  // namespace plk
