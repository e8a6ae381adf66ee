#include "state/config.h"

#include <algorithm>
#include <iostream>

#include "platform/engine.h"
#include "platform/services/local_services.h"
#include "state/global_objects.h"
#include "state/gpgs_ids.h"

namespace plk {
namespace {

GameConfig& current() {
    static GameConfig config;
    return config;
}

bool& applied() {
    static bool done = false;
    return done;
}

int gameCenterNumber(const ServiceEntry& e) {
    const std::string_view prefix = "plinkora";
    return std::stoi(std::string(e.game_center_id.substr(prefix.size())));
}

GlobalObjects* sharedState() {
    if (!Engine::exists()) return nullptr;
    for (GameObject* o : Engine::get().findAll("global_game_object", true))
        if (auto* g = o->getComponent<GlobalObjects>()) return g;
    return nullptr;
}

// The screens speak the shared state's language.
std::string screenLanguage() {
    GlobalObjects* g = sharedState();
    return g ? g->current_language : "EN";
}

// A press on a screen is a press on a control: gems start no chain from it.
void holdBackGems() {
    if (GlobalObjects* g = sharedState()) g->WaitForNextClick();
}

}  // namespace

const GameConfig& gameConfig() { return current(); }

void ensureGameConfig() {
    if (!applied()) setGameConfig(GameConfig{});
}

void setGameConfig(GameConfig config) {
    applied() = true;
    current() = std::move(config);
    const GameConfig& c = current();

    const std::vector<std::string> refused = GPGSIds::configure(c.service_ids);
    if (!refused.empty()) {
        std::cerr << "plinkora: ignoring game-service identifiers for";
        for (const auto& n : refused) std::cerr << " \"" << n << '"';
        std::cerr << " (no such entry, or an empty value)\n";
    }

    services::LocalServicesOptions options;
    options.sign_in_fails = c.signed_out;
    options.verbose = c.verbose;
    options.language = screenLanguage;
    options.on_press = holdBackGems;
    // The screen lists the achievements by Game Center number, the order they were designed in.
    std::vector<std::pair<int, services::EntryInfo>> achievements;
    const auto entries = GPGSIds::entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        services::EntryInfo info{GPGSIds::value(i), std::string(entries[i].title_en),
                                 std::string(entries[i].title_de)};
        if (entries[i].leaderboard) options.leaderboards.push_back(std::move(info));
        else achievements.emplace_back(gameCenterNumber(entries[i]), std::move(info));
    }
    std::stable_sort(achievements.begin(), achievements.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& a : achievements) options.achievements.push_back(std::move(a.second));

    services::GameServicesClient::installSharedInstance(std::make_unique<services::LocalGameServices>(options));
}

}  // namespace plk
