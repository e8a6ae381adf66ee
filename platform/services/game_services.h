#pragma once
// The game-services client as the game uses it: sign-in, achievement progress,
// score reports and the service's achievements and leaderboard screens, plus the
// social layer that a client becomes the active platform of. The desktop build
// ships a local client (local_services.h); a networked one fits the same interface.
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

    // The client's single instance, made on first request: the local client
    // unless another one has been installed.
    static GameServicesClient& sharedInstance();
    // Replaces the shared instance (null: the next request makes a local one).
    // The social layer forgets a replaced client that was its active platform.
    static void installSharedInstance(std::unique_ptr<GameServicesClient> client);
    // Hands the shared instance over (made first if there is none), e.g. to wrap it
    // in an observer that is installed in its place. It stays the social layer's
    // active platform if it was.
    static std::unique_ptr<GameServicesClient> takeSharedInstance();

    // Starts sign-in; `done` is told the outcome. `silent` asks for no sign-in UI.
    virtual void authenticate(Completion done, bool silent) = 0;
    virtual void initializeInstance(const ClientConfiguration& config) = 0;
    virtual void setDebugLogEnabled(bool on) = 0;
    // Makes this client the active platform of the social layer.
    virtual void activate() = 0;
    virtual bool isAuthenticated() const = 0;

    // Progress 100 unlocks the achievement.
    virtual void reportProgress(const std::string& achievementId, double progress, Completion done) = 0;
    virtual void reportScore(std::int64_t score, const std::string& leaderboardId, Completion done) = 0;
    virtual void showAchievementsUI(Completion done) = 0;
    virtual void showLeaderboardUI(const std::string& leaderboardId, TimeScope scope, Completion done) = 0;
};

// The engine's social layer: it answers for its active platform.
class Social {
public:
    static void setActivePlatform(GameServicesClient* client);
    static GameServicesClient* activePlatform();

    struct LocalUser {
        // Signed in, as the active platform says; false when none is active.
        bool authenticated() const;
    };
    static LocalUser localUser() { return {}; }
};

}  // namespace plk::services
