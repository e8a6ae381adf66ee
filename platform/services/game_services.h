#pragma once
// The game-services client as the game uses it: sign-in, achievement progress,
// score reports and the service's achievements and leaderboard screens, plus the
// social layer that a client becomes the active platform of. The app chooses the
// client and hands it to the engine (services_slot.h); the desktop build ships a
// local one (local_services.h), and a networked one fits the same interface.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plk::services {

// Told whether an operation succeeded; the game passes none for reports and screens.
using Completion = std::function<void(bool success)>;

enum class TimeScope { Today, Week, AllTime };

// A client configuration, built with every setting at its default. The local
// client has no settings; a networked client adds its own here.
struct ClientConfiguration {};

class ClientConfigurationBuilder {
public:
    ClientConfiguration build() const { return {}; }
};

class GameServicesClient {
public:
    virtual ~GameServicesClient() = default;

    // Starts sign-in; `done` is told the outcome. `silent` asks for no sign-in UI.
    virtual void authenticate(Completion done, bool silent) = 0;
    virtual void initializeInstance(const ClientConfiguration& config) = 0;
    virtual void setDebugLogEnabled(bool on) = 0;
    // Makes this client the active platform of its engine's social layer.
    virtual void activate() = 0;
    virtual bool isAuthenticated() const = 0;

    // Progress 100 unlocks the achievement.
    virtual void reportProgress(const std::string& achievementId, double progress, Completion done) = 0;
    virtual void reportScore(std::int64_t score, const std::string& leaderboardId, Completion done) = 0;
    virtual void showAchievementsUI(Completion done) = 0;
    virtual void showLeaderboardUI(const std::string& leaderboardId, TimeScope scope, Completion done) = 0;
};

// An engine's social layer: it answers for its active platform.
class Social {
public:
    void setActivePlatform(GameServicesClient* client) { active_ = client; }
    GameServicesClient* activePlatform() const { return active_; }

    struct LocalUser {
        const Social* social = nullptr;
        // Signed in, as the active platform says; false when none is active.
        bool authenticated() const { return social && social->active_ && social->active_->isAuthenticated(); }
    };
    LocalUser localUser() const { return {this}; }

private:
    GameServicesClient* active_ = nullptr;
};

}  // namespace plk::services
