/*
 * Keeps one owned client for the whole process, made on first use, and beside it a non-owning
 * pointer to the active one.
 */
#include "platform/services/game_services.h"

#include "platform/services/local_services.h"

namespace plk::services {
namespace {

std::unique_ptr<GameServicesClient>& shared() {
    static std::unique_ptr<GameServicesClient> instance;
    return instance;
}

GameServicesClient* g_active = nullptr;

}  // namespace

GameServicesClient& GameServicesClient::sharedInstance() {
    auto& s = shared();
    if (!s) s = std::make_unique<LocalGameServices>();
    return *s;
}

std::unique_ptr<GameServicesClient> GameServicesClient::takeSharedInstance() {
    sharedInstance();
    return std::move(shared());
}

void GameServicesClient::installSharedInstance(std::unique_ptr<GameServicesClient> client) {
    auto& s = shared();
    // Cleared before the assignment below destroys the old client, or g_active would be left
    // dangling.
    if (s && g_active == s.get()) g_active = nullptr;
    s = std::move(client);
}

void Social::setActivePlatform(GameServicesClient* client) { g_active = client; }

GameServicesClient* Social::activePlatform() { return g_active; }

bool Social::LocalUser::authenticated() const { return g_active && g_active->isAuthenticated(); }

}  // namespace plk::services
