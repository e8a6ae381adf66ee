#pragma once
// What the local client's two screens show, apart from how they are drawn: the
// achievements list and the all-time leaderboard, with every text in English or
// German. The overlay windows (service_windows.cpp) are built from these.
#include <cstdint>
#include <string>
#include <vector>

namespace plk::services {

// An achievement or leaderboard the client knows, with the titles the player reads.
struct EntryInfo {
    std::string id;
    std::string title_en;
    std::string title_de;
    // How it is won, shown while it is not (empty: just "Locked").
    std::string how_en;
    std::string how_de;
};

struct UnlockRecord {
    std::string id;
    std::int64_t unlocked_at = 0;  // seconds since 1970, UTC
};

struct ScoreRecord {
    std::int64_t score = 0;
    std::int64_t reported_at = 0;  // seconds since 1970, UTC
    std::int64_t game = 0;         // the game it was reached in; 0: not known, a row of its own
};

struct AchievementRow {
    std::string id;
    std::string title;
    bool unlocked = false;
    std::string status;  // "Unlocked 2024-05-01" / "Locked"
};

struct AchievementsScreen {
    std::string heading;
    std::string summary;  // "3 of 37 unlocked"
    std::vector<AchievementRow> rows;
    std::string close;
};

struct LeaderboardRow {
    int rank = 0;
    std::string score;
    std::string date;
};

struct LeaderboardScreen {
    std::string heading;
    std::string scope;  // the board's title and "all time"
    std::vector<LeaderboardRow> rows;
    std::string empty;  // shown when there are no rows
    std::string close;
};

inline constexpr int kLeaderboardRows = 10;

// Language "DE" gives German texts, anything else English. Times are the
// player's local ones, as seconds since 1970 (UTC plus the local offset).
AchievementsScreen buildAchievementsScreen(const std::vector<EntryInfo>& catalogue,
                                           const std::vector<UnlockRecord>& unlocks,
                                           const std::string& language);
// The board's ten best scores, best first, one row a game at its best (as a game
// service keeps a player's best); equal scores in the order they were reached.
LeaderboardScreen buildLeaderboardScreen(const EntryInfo& board, std::vector<ScoreRecord> scores,
                                         const std::string& language);

// "2024-05-01" in English, "01.05.2024" in German.
std::string formatDate(std::int64_t unixSeconds, const std::string& language);
// Thousands grouped: "1,234,567" in English, "1.234.567" in German.
std::string formatScore(std::int64_t score, const std::string& language);
// The local time zone's offset from UTC at that moment, in seconds.
std::int64_t localUtcOffset(std::int64_t unixSeconds);

}  // namespace plk::services
