/*
 * Turns records into finished texts and rows without touching the engine, the store or any
 * drawing. Both builders pick German or English once and pass titles, dates and scores through the
 * same helpers. The system's time zone enters only through localUtcOffset(): callers add that
 * offset to each time first, because formatDate() splits the number it gets as if it were UTC.
 */
#include "platform/services/service_screens.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fmt/format.h>
#include <unordered_map>

namespace plk::services {
namespace {

// An exact match, so "de" in small letters gives English.
bool german(const std::string& language) { return language == "DE"; }

// An entry without a title of its own shows its identifier.
const std::string& title(const EntryInfo& e, bool de) {
    // The result refers into the entry and must not outlive it.
    const std::string& t = de ? e.title_de : e.title_en;
    return t.empty() ? e.id : t;
}

}  // namespace

std::string formatDate(std::int64_t unixSeconds, const std::string& language) {
    using namespace std::chrono;
    // Rounds down, where a plain cast would round toward zero: one second before 1970 has to fall
    // on 1969-12-31, not on 1970-01-01.
    const auto days = floor<std::chrono::days>(sys_seconds(seconds(unixSeconds)));
    const year_month_day ymd(days);
    const int y = static_cast<int>(ymd.year());
    const unsigned m = static_cast<unsigned>(ymd.month()), d = static_cast<unsigned>(ymd.day());
    return german(language) ? fmt::format("{:02}.{:02}.{:04}", d, m, y) : fmt::format("{:04}-{:02}-{:02}", y, m, d);
}

std::string formatScore(std::int64_t score, const std::string& language) {
    const char sep = german(language) ? '.' : ',';
    // Negated as an unsigned number, because the smallest 64-bit value has no positive counterpart
    // and negating it signed would overflow.
    const std::uint64_t magnitude = score < 0 ? 0 - static_cast<std::uint64_t>(score) : static_cast<std::uint64_t>(score);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits still to come fill whole groups of three: 1234567
        // gets one before the 2 and one before the 5. The check on i keeps 123456 from starting
        // with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return score < 0 ? "-" + out : out;
}

std::int64_t localUtcOffset(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // A time the system cannot convert is left as UTC.
    if (!localtime_r(&t, &local)) return 0;
    // Seconds east of UTC, with summer time as it applied at that moment: 7200 for two hours
    // ahead.
    return local.tm_gmtoff;
}

AchievementsScreen buildAchievementsScreen(const std::vector<EntryInfo>& catalogue,
                                           const std::vector<UnlockRecord>& unlocks,
                                           const std::string& language) {
    const bool de = german(language);
    std::unordered_map<std::string, std::int64_t> when;
    // emplace() keeps the first entry for an identifier, so a duplicate later in the list does not
    // change the date.
    for (const auto& u : unlocks) when.emplace(u.id, u.unlocked_at);

    AchievementsScreen s;
    // The same name as the menu's control that opens the screen.
    s.heading = de ? "Erfolge" : "Awards";
    s.close = de ? "Schließen" : "Close";
    int unlocked = 0;
    // Rows follow the catalogue's order; an unlock whose identifier is not in it gets no row and
    // is not counted.
    for (const auto& a : catalogue) {
        AchievementRow row;
        row.id = a.id;
        row.title = title(a, de);
        auto it = when.find(a.id);
        row.unlocked = it != when.end();
        if (row.unlocked) {
            ++unlocked;
            const std::string date = formatDate(it->second, language);
            row.status = de ? "Freigeschaltet am " + date : "Unlocked " + date;
        } else {
            // What it takes, where the catalogue says; a bare "Locked" tells a player nothing.
            const std::string& how = de ? a.how_de : a.how_en;
            row.status = how.empty() ? (de ? "Gesperrt" : "Locked") : how;
        }
        s.rows.push_back(std::move(row));
    }
    const int total = static_cast<int>(catalogue.size());
    s.summary = de ? fmt::format("{} von {} freigeschaltet", unlocked, total)
                   : fmt::format("{} of {} unlocked", unlocked, total);
    return s;
}

LeaderboardScreen buildLeaderboardScreen(const EntryInfo& board, std::vector<ScoreRecord> scores,
                                         const std::string& language) {
    const bool de = german(language);
    // One row a game: its best score, from when it was first reached.
    std::vector<ScoreRecord> best;
    // A later score replaces the kept one only if it is higher, so 500, 800, 800 in one game
    // leaves the first 800 with its date. Records with game 0 are never merged.
    for (const ScoreRecord& r : scores) {
        auto same = r.game == 0 ? best.end()
                                : std::find_if(best.begin(), best.end(), [&](const ScoreRecord& b) { return b.game == r.game; });
        if (same == best.end()) best.push_back(r);
        else if (r.score > same->score) *same = r;
    }
    scores = std::move(best);
    std::stable_sort(scores.begin(), scores.end(), [](const ScoreRecord& a, const ScoreRecord& b) {
        return a.score != b.score ? a.score > b.score : a.reported_at < b.reported_at;
    });
    LeaderboardScreen s;
    // The same name as the controls that open the screen; the board's own title under it.
    s.heading = de ? "Bestenliste" : "Scores";
    s.scope = title(board, de) + (de ? " \u00b7 aller Zeiten" : " \u00b7 all time");
    s.empty = de ? "Noch keine Punktzahlen" : "No scores yet";
    s.close = de ? "Schließen" : "Close";
    // Cut only after merging and sorting, so one game's many reports cannot fill the list. Equal
    // scores still get ranks of their own, such as 1 and 2.
    const std::size_t n = std::min<std::size_t>(scores.size(), kLeaderboardRows);
    for (std::size_t i = 0; i < n; ++i)
        s.rows.push_back({static_cast<int>(i) + 1, formatScore(scores[i].score, language),
                          formatDate(scores[i].reported_at, language)});
    return s;
}

}  // namespace plk::services
