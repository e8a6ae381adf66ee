#pragma once
// The desktop build's game-services client. Sign-in succeeds unless it is told
// to fail; unlocked achievements (with the time of unlocking) and reported scores
// are kept in tables of its engine's preferences store, written with the frame's
// commit; the two screens are the game's own overlay windows.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/game_services.h"
#include "platform/services/service_screens.h"
#include "platform/services/service_windows.h"

namespace plk {
class Engine;
}

namespace plk::services {

struct LocalServicesOptions {
    bool sign_in_fails = false;  // every sign-in fails (to try the signed-out paths)
    bool verbose = false;        // the debug log, once switched on, goes to stderr
    // What the client offers, in the order the screens list it. An empty list
    // accepts any identifier.
    std::vector<EntryInfo> achievements;
    std::vector<EntryInfo> leaderboards;
    // "DE" or "EN" for the screens' texts; none: English.
    std::function<std::string()> language;
    // Seconds since 1970; none: the system clock.
    std::function<std::int64_t()> clock;
    // Told of every press on an open screen.
    std::function<void()> on_press;
};

// A new game begins (New Game; a quick game reports no score): the scores reported from now on
// belong to it, and the leaderboard keeps one row a game, at its best. A continued
// game goes on in the game it was, across runs.
void beginScoredGame(Engine& engine);

// Serves one engine, which must outlive it.
class LocalGameServices : public GameServicesClient {
public:
    explicit LocalGameServices(Engine& engine, LocalServicesOptions options = {});
    ~LocalGameServices() override;

    void authenticate(Completion done, bool silent) override;
    void initializeInstance(const ClientConfiguration& config) override;
    void setDebugLogEnabled(bool on) override { debug_ = on; }
    void activate() override;
    bool isAuthenticated() const override { return signed_in_; }
    void reportProgress(const std::string& achievementId, double progress, Completion done) override;
    void reportScore(std::int64_t score, const std::string& leaderboardId, Completion done) override;
    void showAchievementsUI(Completion done) override;
    void showLeaderboardUI(const std::string& leaderboardId, TimeScope scope, Completion done) override;

    void signOut() { signed_in_ = false; }
    bool debugLogEnabled() const { return debug_; }
    const LocalServicesOptions& options() const { return options_; }
    // Null: the overlay windows in the engine's scene.
    void setPresenter(std::unique_ptr<ScreenPresenter> presenter) { presenter_ = std::move(presenter); }

    // What the store holds: unlocks in the order they happened, scores as reported.
    std::vector<UnlockRecord> unlocks();
    std::vector<ScoreRecord> scores(const std::string& leaderboardId);
    // The screens as they would be shown now.
    AchievementsScreen achievementsScreen();
    LeaderboardScreen leaderboardScreen(const std::string& leaderboardId, TimeScope scope = TimeScope::AllTime);

private:
    // Opens the two tables in the engine's store; false (said once) when it cannot.
    bool tables();
    void log(const std::string& line) const;
    void storageFailed(const char* what);
    std::int64_t now() const;
    std::string language() const;
    static bool offers(const std::vector<EntryInfo>& list, const std::string& id);
    static const EntryInfo* entry(const std::vector<EntryInfo>& list, const std::string& id);

    Engine& engine_;
    LocalServicesOptions options_;
    std::unique_ptr<ScreenPresenter> presenter_;
    Social* social_ = nullptr;  // the one this client made itself the active platform of
    bool signed_in_ = false;
    bool debug_ = false;
    bool storage_warned_ = false;
};

}  // namespace plk::services
