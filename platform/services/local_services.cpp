/*
 * Keeps unlocks and scores in three tables of the engine's preferences store and builds the two
 * screens' contents from them. A report has to pass the sign-in check and then the catalogue check
 * before it reaches the store. The screens read the same rows back through unlocks() and scores(),
 * shift the times to local ones and go to the presenter. Completions are called before the method
 * they were passed to returns. A stored counter ties scores to games, so beginScoredGame() has to
 * run before a new game's first score is reported.
 */
#include "platform/services/local_services.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/services/services_slot.h"

namespace plk::services {
namespace {

const TableSpec kUnlocks{"service_achievements",
                         {{"id", ColumnType::Text}, {"unlocked_at", ColumnType::Integer}},
                         /*keyed=*/true};
const TableSpec kScores{"service_scores",
                        {{"board", ColumnType::Text}, {"score", ColumnType::Integer}, {"reported_at", ColumnType::Integer}},
                        /*keyed=*/false};

// Which game each score row was reached in, by the row's place in the scores
// table (rows are only ever added). Scores kept before games were told apart have
// none and show a row each.
const TableSpec kScoreGames{"service_score_games",
                            {{"row", ColumnType::Integer}, {"game", ColumnType::Integer}},
                            /*keyed=*/true};
// The running game's number, kept in the store so that it survives a restart. A missing value
// reads as 0, meaning that no game has been counted yet.
constexpr const char* kGameKey = "scored game";

// The cell must hold the type asked for, so the column indexes used below have to follow the specs
// above: in kScores 0 is the board, 1 the score and 2 the time.
std::int64_t integer(const Cell& c) { return std::get<std::int64_t>(c); }
const std::string& text(const Cell& c) { return std::get<std::string>(c); }

}  // namespace

LocalGameServices::LocalGameServices(Engine& engine, LocalServicesOptions options)
    : engine_(engine), options_(std::move(options)) {}

LocalGameServices::~LocalGameServices() {
    // Another client may have become the active platform since, and that one must stay; only a
    // pointer to this object would be left dangling.
    if (social_ && social_->activePlatform() == this) social_->setActivePlatform(nullptr);
}

// Runs ahead of each use of the tables rather than once at the start, so a store that could not be
// opened is tried again on the next call.
bool LocalGameServices::tables() {
    Preferences& store = engine_.prefs();
    if (store.openTable(kUnlocks) && store.openTable(kScores) && store.openTable(kScoreGames)) return true;
    storageFailed("cannot open its tables");
    return false;
}

void LocalGameServices::storageFailed(const char* what) {
    // One warning per client, whichever failure comes first; later ones show only in the debug
    // log, a false completion or an empty list.
    if (storage_warned_) return;
    storage_warned_ = true;
    std::cerr << "plinkora: the local game services " << what << "; unlocks and scores are not kept\n";
}

void LocalGameServices::log(const std::string& line) const {
    // Needs both switches: setDebugLogEnabled() from the game and verbose from the app's options.
    if (debug_ && options_.verbose) std::cerr << "[game services] " << line << '\n';
}

std::int64_t LocalGameServices::now() const {
    if (options_.clock) return options_.clock();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string LocalGameServices::language() const { return options_.language ? options_.language() : "EN"; }

// The result points into the list, so it holds only while that list is unchanged; null means the
// identifier is unknown.
const EntryInfo* LocalGameServices::entry(const std::vector<EntryInfo>& list, const std::string& id) {
    for (const auto& e : list)
        if (e.id == id) return &e;
    return nullptr;
}

bool LocalGameServices::offers(const std::vector<EntryInfo>& list, const std::string& id) {
    return list.empty() || entry(list, id);
}

void LocalGameServices::authenticate(Completion done, bool silent) {
    // The outcome is known at once, and a failing attempt also ends an earlier sign-in. The silent
    // flag changes nothing but the log line.
    signed_in_ = !options_.sign_in_fails;
    log(std::string(silent ? "silent" : "interactive") + " sign-in " + (signed_in_ ? "succeeded" : "failed"));
    if (done) done(signed_in_);
}

void LocalGameServices::initializeInstance(const ClientConfiguration&) { log("initialised"); }

void LocalGameServices::activate() {
    // Remembered so that the destructor can withdraw from the same social layer.
    social_ = &ServicesSlot::of(engine_).social();
    social_->setActivePlatform(this);
    log("active as the social platform");
}

void LocalGameServices::reportProgress(const std::string& achievementId, double progress, Completion done) {
    bool ok = false;
    if (!signed_in_) {
        log("progress for " + achievementId + " dropped: not signed in");
    } else if (!offers(options_.achievements, achievementId)) {
        log("progress for unknown achievement " + achievementId + " refused");
    } else if (progress < 100.0) {
        log("progress " + std::to_string(progress) + " for " + achievementId + " noted; not unlocked");
        // Partial progress counts as a success although nothing is stored: 60 gives done(true) and
        // no row, while 100 goes on to the table.
        ok = true;
    } else {
        // The first unlock's time stays; later reports of the same one change nothing.
        if (tables()) {
            const auto& unlocked = engine_.prefs().rows(kUnlocks.name);
            const bool again = std::any_of(unlocked.begin(), unlocked.end(), [&](const Row& r) { return text(r[0]) == achievementId; });
            // A repeated report succeeds without a write, so the search has to come before the new
            // row is added.
            ok = again || engine_.prefs().addRow(kUnlocks.name, {achievementId, now()});
        }
        // Also reached when tables() failed; that has already given the warning, so this call then
        // stays quiet.
        if (!ok) storageFailed("cannot write an unlock");
        log("achievement " + achievementId + (ok ? " unlocked" : " not stored"));
    }
    if (done) done(ok);
}

void LocalGameServices::reportScore(std::int64_t score, const std::string& leaderboardId, Completion done) {
    bool ok = false;
    if (!signed_in_) {
        log("score " + std::to_string(score) + " dropped: not signed in");
    } else if (!offers(options_.leaderboards, leaderboardId)) {
        log("score for unknown leaderboard " + leaderboardId + " refused");
    } else {
        const std::int64_t game = engine_.prefs().getInt(kGameKey, 0);
        ok = tables();
        // Taken before the score is added, because the size now is the index the new row will get:
        // with four rows stored, the new one is row 4.
        const auto row = static_cast<std::int64_t>(ok ? engine_.prefs().rows(kScores.name).size() : 0);
        ok = ok && engine_.prefs().addRow(kScores.name, {leaderboardId, score, now()});
        // Written after the score, so a link is made only for a row that was stored. With game 0
        // there is no link, and scores() reports the game as unknown.
        if (ok && game > 0) engine_.prefs().addRow(kScoreGames.name, {row, game});
        if (!ok) storageFailed("cannot write a score");
        log("score " + std::to_string(score) + " to " + leaderboardId + (ok ? " reported" : " not stored"));
    }
    if (done) done(ok);
}

std::vector<UnlockRecord> LocalGameServices::unlocks() {
    std::vector<UnlockRecord> out;
    // An empty list can mean either that nothing is unlocked or that the store could not be
    // opened.
    if (!tables()) return out;
    for (const Row& r : engine_.prefs().rows(kUnlocks.name)) out.push_back({text(r[0]), integer(r[1])});
    // By time of unlocking; unlocks of the same second in the order they were made.
    std::stable_sort(out.begin(), out.end(),
                     [](const UnlockRecord& a, const UnlockRecord& b) { return a.unlocked_at < b.unlocked_at; });
    return out;
}

std::vector<ScoreRecord> LocalGameServices::scores(const std::string& leaderboardId) {
    std::vector<ScoreRecord> out;
    if (!tables()) return out;
    std::map<std::int64_t, std::int64_t> games;
    for (const Row& r : engine_.prefs().rows(kScoreGames.name)) games[integer(r[0])] = integer(r[1]);
    const auto& rows = engine_.prefs().rows(kScores.name);
    // The index counts the rows of all boards, since the links use places in the whole table. For
    // rows of boards A, B, A, asking for A looks up the games of rows 0 and 2.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (text(r[0]) != leaderboardId) continue;
        const auto game = games.find(static_cast<std::int64_t>(i));
        out.push_back({integer(r[1]), integer(r[2]), game == games.end() ? 0 : game->second});
    }
    return out;
}

void beginScoredGame(Engine& engine) {
    Preferences& store = engine.prefs();
    // Numbers start at 1 because 0 stands for no game: a missing or negative value becomes 1, and
    // 4 becomes 5.
    store.setInt(kGameKey, std::max(0, store.getInt(kGameKey, 0)) + 1);
}

AchievementsScreen LocalGameServices::achievementsScreen() {
    std::vector<EntryInfo> catalogue = options_.achievements;
    auto got = unlocks();
    // Without a catalogue the screen lists what has been unlocked.
    if (catalogue.empty())
        for (const auto& u : got) catalogue.push_back({u.id, "", "", "", ""});
    // Shifted only after unlocks() has sorted by UTC, since local time can step back when the
    // clocks change.
    for (auto& u : got) u.unlocked_at += localUtcOffset(u.unlocked_at);
    return buildAchievementsScreen(catalogue, got, language());
}

LeaderboardScreen LocalGameServices::leaderboardScreen(const std::string& leaderboardId, TimeScope scope) {
    std::vector<ScoreRecord> all = scores(leaderboardId);
    if (scope != TimeScope::AllTime) {
        // A window that ends now, not a calendar day or week. For Today with now at 100000, a
        // score from 13600 stays and one from 13599 goes.
        const std::int64_t since = now() - (scope == TimeScope::Today ? 86400 : 7 * 86400);
        // Must come before the shift to local time below, as the limit is in UTC.
        std::erase_if(all, [&](const ScoreRecord& s) { return s.reported_at < since; });
    }
    // Each date as the player's clock showed it then.
    for (auto& s : all) s.reported_at += localUtcOffset(s.reported_at);
    const EntryInfo* e = entry(options_.leaderboards, leaderboardId);
    // A board missing from the catalogue gets empty titles, so its identifier serves as the title.
    return buildLeaderboardScreen(e ? *e : EntryInfo{leaderboardId, "", "", "", ""}, std::move(all), language());
}

void LocalGameServices::showAchievementsUI(Completion done) {
    if (!signed_in_) {
        log("achievements screen refused: not signed in");
        if (done) done(false);
        return;
    }
    // Made on first use unless setPresenter() supplied one, then kept, so that the next screen can
    // replace the window this one opened.
    if (!presenter_) presenter_ = makeOverlayPresenter(engine_, options_.on_press);
    presenter_->showAchievements(achievementsScreen());
    log("achievements screen shown");
    // Told once the screen has been handed to the presenter, not when the player closes it.
    if (done) done(true);
}

void LocalGameServices::showLeaderboardUI(const std::string& leaderboardId, TimeScope scope, Completion done) {
    if (!signed_in_) {
        log("leaderboard screen refused: not signed in");
        if (done) done(false);
        return;
    }
    // Shares the presenter with the achievements screen, so either screen can take the other's
    // place.
    if (!presenter_) presenter_ = makeOverlayPresenter(engine_, options_.on_press);
    presenter_->showLeaderboard(leaderboardScreen(leaderboardId, scope));
    log("leaderboard " + leaderboardId + " shown");
    if (done) done(true);
}

}  // namespace plk::services
