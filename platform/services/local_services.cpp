#include "platform/services/local_services.h"

#include <chrono>
#include <iostream>
#include <sqlite3.h>

#include "platform/engine.h"
#include "platform/prefs.h"

namespace plk::services {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS service_achievements ("
    "  id TEXT PRIMARY KEY NOT NULL, unlocked_at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS service_scores ("
    "  board TEXT NOT NULL, score INTEGER NOT NULL, reported_at INTEGER NOT NULL);";

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { ok_ = db && sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return ok_; }
    void bind(int i, const std::string& s) { ok_ = ok_ && sqlite3_bind_text(st_, i, s.data(), int(s.size()), SQLITE_TRANSIENT) == SQLITE_OK; }
    void bind(int i, std::int64_t v) { ok_ = ok_ && sqlite3_bind_int64(st_, i, v) == SQLITE_OK; }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return ok_ ? sqlite3_step(st_) : SQLITE_MISUSE; }
    std::int64_t integer(int col) const { return sqlite3_column_int64(st_, col); }
    std::string text(int col) const {
        const unsigned char* t = sqlite3_column_text(st_, col);
        return t ? std::string(reinterpret_cast<const char*>(t), std::size_t(sqlite3_column_bytes(st_, col))) : std::string();
    }

private:
    sqlite3_stmt* st_ = nullptr;
    bool ok_ = false;
};

}  // namespace

LocalGameServices::LocalGameServices(LocalServicesOptions options) : options_(std::move(options)) {}

LocalGameServices::~LocalGameServices() {
    if (Social::activePlatform() == this) Social::setActivePlatform(nullptr);
    if (own_) sqlite3_close(own_);
}

sqlite3* LocalGameServices::db() {
    sqlite3* h = Engine::exists() ? static_cast<sqlite3*>(Engine::get().prefs().nativeHandle()) : nullptr;
    if (!h) {
        if (!own_ && sqlite3_open(":memory:", &own_) != SQLITE_OK) {
            sqlite3_close(own_);
            own_ = nullptr;
        }
        h = own_;
    }
    // The tables are made on first use in whichever file the store has open.
    if (!h || sqlite3_exec(h, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        storageFailed("cannot open its tables");
        return nullptr;
    }
    return h;
}

void LocalGameServices::storageFailed(const char* what) {
    if (storage_warned_) return;
    storage_warned_ = true;
    std::cerr << "plinkora: the local game services " << what << "; unlocks and scores are not kept\n";
}

void LocalGameServices::log(const std::string& line) const {
    if (debug_ && options_.verbose) std::cerr << "[game services] " << line << '\n';
}

std::int64_t LocalGameServices::now() const {
    if (options_.clock) return options_.clock();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string LocalGameServices::language() const { return options_.language ? options_.language() : "EN"; }

const EntryInfo* LocalGameServices::entry(const std::vector<EntryInfo>& list, const std::string& id) {
    for (const auto& e : list)
        if (e.id == id) return &e;
    return nullptr;
}

bool LocalGameServices::offers(const std::vector<EntryInfo>& list, const std::string& id) {
    return list.empty() || entry(list, id);
}

void LocalGameServices::authenticate(Completion done, bool silent) {
    signed_in_ = !options_.sign_in_fails;
    log(std::string(silent ? "silent" : "interactive") + " sign-in " + (signed_in_ ? "succeeded" : "failed"));
    if (done) done(signed_in_);
}

void LocalGameServices::initializeInstance(const ClientConfiguration&) { log("initialised"); }

void LocalGameServices::activate() {
    Social::setActivePlatform(this);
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
        ok = true;
    } else {
        // The first unlock's time stays; later reports of the same one change nothing.
        Statement st(db(), "INSERT OR IGNORE INTO service_achievements (id, unlocked_at) VALUES (?1, ?2)");
        st.bind(1, achievementId);
        st.bind(2, now());
        ok = st.step() == SQLITE_DONE;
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
        Statement st(db(), "INSERT INTO service_scores (board, score, reported_at) VALUES (?1, ?2, ?3)");
        st.bind(1, leaderboardId);
        st.bind(2, score);
        st.bind(3, now());
        ok = st.step() == SQLITE_DONE;
        if (!ok) storageFailed("cannot write a score");
        log("score " + std::to_string(score) + " to " + leaderboardId + (ok ? " reported" : " not stored"));
    }
    if (done) done(ok);
}

std::vector<UnlockRecord> LocalGameServices::unlocks() {
    std::vector<UnlockRecord> out;
    Statement st(db(), "SELECT id, unlocked_at FROM service_achievements ORDER BY unlocked_at, rowid");
    while (st.step() == SQLITE_ROW) out.push_back({st.text(0), st.integer(1)});
    return out;
}

std::vector<ScoreRecord> LocalGameServices::scores(const std::string& leaderboardId) {
    std::vector<ScoreRecord> out;
    Statement st(db(), "SELECT score, reported_at FROM service_scores WHERE board = ?1 ORDER BY rowid");
    st.bind(1, leaderboardId);
    while (st.step() == SQLITE_ROW) out.push_back({st.integer(0), st.integer(1)});
    return out;
}

AchievementsScreen LocalGameServices::achievementsScreen() {
    std::vector<EntryInfo> catalogue = options_.achievements;
    auto got = unlocks();
    // Without a catalogue the screen lists what has been unlocked.
    if (catalogue.empty())
        for (const auto& u : got) catalogue.push_back({u.id, "", ""});
    for (auto& u : got) u.unlocked_at += localUtcOffset(u.unlocked_at);
    return buildAchievementsScreen(catalogue, got, language());
}

LeaderboardScreen LocalGameServices::leaderboardScreen(const std::string& leaderboardId, TimeScope scope) {
    std::vector<ScoreRecord> all = scores(leaderboardId);
    if (scope != TimeScope::AllTime) {
        const std::int64_t since = now() - (scope == TimeScope::Today ? 86400 : 7 * 86400);
        std::erase_if(all, [&](const ScoreRecord& s) { return s.reported_at < since; });
    }
    // Each date as the player's clock showed it then.
    for (auto& s : all) s.reported_at += localUtcOffset(s.reported_at);
    const EntryInfo* e = entry(options_.leaderboards, leaderboardId);
    return buildLeaderboardScreen(e ? *e : EntryInfo{leaderboardId, "", ""}, std::move(all), language());
}

void LocalGameServices::showAchievementsUI(Completion done) {
    if (!signed_in_) {
        log("achievements screen refused: not signed in");
        if (done) done(false);
        return;
    }
    if (!presenter_) presenter_ = makeOverlayPresenter(options_.on_press);
    presenter_->showAchievements(achievementsScreen());
    log("achievements screen shown");
    if (done) done(true);
}

void LocalGameServices::showLeaderboardUI(const std::string& leaderboardId, TimeScope scope, Completion done) {
    if (!signed_in_) {
        log("leaderboard screen refused: not signed in");
        if (done) done(false);
        return;
    }
    if (!presenter_) presenter_ = makeOverlayPresenter(options_.on_press);
    presenter_->showLeaderboard(leaderboardScreen(leaderboardId, scope));
    log("leaderboard " + leaderboardId + " shown");
    if (done) done(true);
}

}  // namespace plk::services
