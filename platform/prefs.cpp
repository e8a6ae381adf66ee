#include "platform/prefs.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <stdio.h>  // renameat2
#include <stdlib.h>  // mkdtemp
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace plk {
namespace {

namespace fs = std::filesystem;

constexpr int kSchemaVersion = 1;
// Run inside the transaction that found the file empty.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, ival INTEGER, fval REAL, "
    "sval TEXT);"
    "PRAGMA user_version = 1;";

// One line per message, whatever a path or SQLite's text holds.
void say(std::string msg) {
    for (char& c : msg)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << "plinkora: preferences: " << msg << '\n';
}

// The check lists its problems one a line under a heading: the first, and how many more.
std::string firstProblem(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // `<=` lets the last line, which has no newline after it, be handled; `start` then becomes
    // size + 1 and ends the loop.
    while (start <= report.size()) {
        std::size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        std::string line = report.substr(start, end - start);
        // Lines that start with `***` are headings. For example "*** heading\nA\nB" leaves A and
        // B, and the result is "A (and 1 more problems)".
        if (!line.empty() && line.rfind("***", 0) != 0) lines.push_back(std::move(line));
        start = end + 1;
    }
    if (lines.empty()) return "it failed its check";
    std::string out = lines.front();
    if (lines.size() > 1) out += " (and " + std::to_string(lines.size() - 1) + " more problems)";
    return out;
}

// One setting. An Int uses only `i` and a String only `s`; a Float fills both `f` and `i`, and the
// two must describe the same value.
struct Entry {
    PrefKind kind = PrefKind::Int;
    std::int64_t i = 0;  // an int, or a float's bits
    float f = 0.0f;
    std::string s;
};
using Entries = std::map<std::string, Entry, std::less<>>;

// The text a write observer is given for a value; the database never sees this form.
std::string entryText(const Entry& e) {
    switch (e.kind) {
        case PrefKind::Int: return std::to_string(e.i);
        case PrefKind::Float: {
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, e.f);  // shortest exact form, no locale
            // to_chars writes no terminating zero, so the string is cut at `r.ptr`.
            return std::string(buf, r.ptr);
        }
        case PrefKind::String: return e.s;
    }
    return {};
}

// A prepared statement, finalized with its owner.
struct Stmt {
    // Null when preparing failed. run() then returns false; code that steps the statement itself
    // has to test for null first.
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(sqlite3* db, const char* sql) {
        if (db) sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    }
    Stmt(Stmt&& o) noexcept : s(std::exchange(o.s, nullptr)) {}
    // The swap hands the old statement to the temporary, whose destructor finalizes it, so `stmt =
    // {}` releases a statement at once.
    Stmt& operator=(Stmt&& o) noexcept { std::swap(s, o.s); return *this; }
    ~Stmt() { sqlite3_finalize(s); }
    // Steps a statement that returns no rows; ready to run again afterwards.
    bool run() {
        if (!s) return false;
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        // Text is bound without a copy, so no pointer to it may stay behind. Clearing also sets
        // every parameter back to NULL, so a column that the next use does not bind holds nothing
        // from this one.
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    }
};

// Reads a column as text, with NULL as an empty string. The text is fetched before its byte count
// because fetching may convert the value, and the count keeps zero bytes inside the text.
std::string columnText(sqlite3_stmt* s, int col) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

enum class Verdict { Usable, Damaged, Unavailable, Newer };
struct Check {
    Verdict verdict = Verdict::Usable;
    std::string why;
};

bool isDamage(sqlite3* db, int rc) {
    // Reduces an extended result code to its primary one: 267 (a kind of SQLITE_CORRUPT) & 0xff
    // gives 11, SQLITE_CORRUPT itself.
    rc &= 0xff;
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT) return true;
    // A header from a newer or foreign format comes as a plain error; no later start reads it either.
    return rc == SQLITE_ERROR && db && std::strcmp(sqlite3_errmsg(db), "unsupported file format") == 0;
}

// Turns an SQLite error into a verdict. Call it before anything else runs on `db`, since the
// message is that of the connection's latest call.
Check failed(sqlite3* db, int rc) {
    return {isDamage(db, rc) ? Verdict::Damaged : Verdict::Unavailable, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

// Drops the triggers and views of the open database: the game makes none, and a
// trigger would run on the game's own writes. What went is said once.
bool dropForeignObjects(sqlite3* db) {
    std::vector<std::pair<std::string, std::string>> found;
    {
        Stmt q(db, "SELECT type, name FROM sqlite_schema WHERE type IN ('trigger', 'view')");
        if (!q.s) return false;
        int rc;
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) found.emplace_back(columnText(q.s, 0), columnText(q.s, 1));
        if (rc != SQLITE_DONE) return false;
    }
    std::string names;
    for (const auto& [type, name] : found) {
        std::string quoted = "\"";
        for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += '"';
        const std::string sql = (type == "view" ? "DROP VIEW IF EXISTS " : "DROP TRIGGER IF EXISTS ") + quoted;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        names += (names.empty() ? "" : ", ") + type + " " + quoted;
    }
    const char* file = sqlite3_db_filename(db, "main");
    if (!found.empty() && file && *file)
        say(std::string(file) + " held what the game does not make (" + names + "); removed it");
    return true;
}

// Whether the open database is a usable store, and its entries if so. When
// `mayCreate`, the check, the schema of an empty file and the removal of foreign
// triggers and views are one write transaction, so a second program opening the
// same new file at once finds either nothing or the whole schema. A store of a
// newer schema is `Newer` and read only when `readNewer`.
Check readStore(sqlite3* db, bool mayCreate, Entries& out, bool readNewer = false) {
    {
        // The whole check, not the quick one: a key index out of step with its rows
        // passes the quick check, and every save into it is then lost. The store is small.
        Stmt q(db, "PRAGMA integrity_check");
        int rc = q.s ? sqlite3_step(q.s) : sqlite3_errcode(db);
        if (rc != SQLITE_ROW) return failed(db, rc);
        std::string result = columnText(q.s, 0);
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) result += "\n" + columnText(q.s, 0);
        if (rc != SQLITE_DONE) return failed(db, rc);
        if (result != "ok") return {Verdict::Damaged, "damaged: " + firstProblem(result)};
    }
    bool inTransaction = false;
    auto fail = [&](int rc) {
        Check c = failed(db, rc);
        if (inTransaction) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return c;
    };
    auto refuse = [&](Check c) {
        if (inTransaction) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return c;
    };
    if (mayCreate) {
        if (int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK) return fail(rc);
        inTransaction = true;
    }
    auto single = [&](const char* sql, std::int64_t& v) {
        Stmt q(db, sql);
        const int rc = q.s ? sqlite3_step(q.s) : sqlite3_errcode(db);
        if (rc == SQLITE_ROW) v = sqlite3_column_int64(q.s, 0);
        return rc;
    };
    std::int64_t version = 0, tables = 0;
    if (int rc = single("PRAGMA user_version", version); rc != SQLITE_ROW) return fail(rc);
    if (int rc = single("SELECT count(*) FROM sqlite_schema", tables); rc != SQLITE_ROW) return fail(rc);
    if (version == 0 && tables == 0) {
        if (!mayCreate) return {};
        if (int rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr); rc != SQLITE_OK) return fail(rc);
        if (int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) return fail(rc);
        return {};
    }
    if (version > kSchemaVersion && !readNewer)
        return refuse({Verdict::Newer, "it was written by a newer version of the game (schema version " +
                                           std::to_string(version) + ")"});
    if (version != kSchemaVersion && version <= kSchemaVersion)
        return refuse(
            {Verdict::Damaged, "it is not a preferences store (schema version " + std::to_string(version) + ")"});
    {
        // The table must be ours: these columns, keyed by `key`.
        Stmt q(db, "SELECT name, pk FROM pragma_table_info('prefs')");
        std::set<std::string> columns;
        bool keyed = false;
        int rc;
        while (q.s && (rc = sqlite3_step(q.s)) == SQLITE_ROW) {
            columns.insert(columnText(q.s, 0));
            if (columnText(q.s, 0) == "key" && sqlite3_column_int(q.s, 1) == 1) keyed = true;
        }
        if (!q.s || rc != SQLITE_DONE) return fail(q.s ? rc : sqlite3_errcode(db));
        for (const char* c : {"kind", "ival", "fval", "sval"})
            if (!columns.count(c)) keyed = false;
        if (!keyed) return refuse({Verdict::Damaged, "it has no preferences table"});
    }
    if (mayCreate && !dropForeignObjects(db)) return fail(sqlite3_errcode(db));
    Entries entries;
    {
        Stmt q(db, "SELECT key, kind, ival, fval, sval FROM prefs");
        int rc;
        while (q.s && (rc = sqlite3_step(q.s)) == SQLITE_ROW) {
            Entry e;
            const std::int64_t kind = sqlite3_column_int64(q.s, 1);
            if (kind == int(PrefKind::Int)) {
                e.kind = PrefKind::Int;
                e.i = sqlite3_column_int64(q.s, 2);
            } else if (kind == int(PrefKind::Float)) {
                e.kind = PrefKind::Float;
                // The bits are kept beside the REAL, which cannot hold -0 or NaN.
                if (sqlite3_column_type(q.s, 2) == SQLITE_INTEGER) {
                    e.i = sqlite3_column_int64(q.s, 2);
                    e.f = std::bit_cast<float>(static_cast<std::uint32_t>(e.i));
                } else {
                    e.f = static_cast<float>(sqlite3_column_double(q.s, 3));
                    e.i = std::bit_cast<std::uint32_t>(e.f);
                }
            } else if (kind == int(PrefKind::String)) {
                e.kind = PrefKind::String;
                e.s = columnText(q.s, 4);
            } else {
                continue;  // written by something else; not an entry
            }
            entries.insert_or_assign(columnText(q.s, 0), std::move(e));
        }
        if (!q.s || rc != SQLITE_DONE) return fail(q.s ? rc : sqlite3_errcode(db));
    }
    if (inTransaction) {
        if (int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) return fail(rc);
    }
    out = std::move(entries);
    return {};
}

// The journal files SQLite keeps beside a store. One that is there but is not a
// plain file (a folder, a pipe) makes the store unreadable as last committed.
std::string journalProblem(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::file_status st = fs::symlink_status(path + suffix, ec);
        if (!fs::exists(st)) continue;
        if (!fs::is_regular_file(fs::status(path + suffix, ec)))
            return fs::path(path + suffix).filename().string() + " beside it is not a file";
    }
    return {};
}

// Tests with the effective user's rights and leaves the reason in errno, which openFile puts in
// its message.
bool writable(const fs::path& p) { return ::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0; }

// Renames without ever replacing what is at `to`; errno is EEXIST when something is.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two mean that the flag or the call is not supported here. Any other error, EEXIST
    // among them, is the real answer and ends the attempt.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot refuse to replace: a hard link can.
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
    if (errno == EEXIST) return false;
    std::error_code ec;
    // symlink_status does not follow links, so even a link that leads nowhere counts as something
    // in the way.
    if (fs::exists(fs::symlink_status(to, ec))) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Moves `path` (and the journal files that belong to it) to a new "<path>.bad-<time>" name.
bool moveAside(const std::string& path, std::string& aside, std::string& why) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".bad-" + stamp;
    // Tries `<base>`, then `<base>-2`, `<base>-3` and so on while the name is taken. Any other
    // error, or the 1000th taken name, ends the search.
    for (int n = 1;; ++n) {
        aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (renameNoReplace(path, aside)) break;
        if (errno != EEXIST || n >= 1000) {
            why = std::strerror(errno);
            return false;
        }
    }
    std::error_code ec;
    // The suffix goes after the new name, giving `<aside>-wal`, because SQLite looks for a journal
    // at the database's name plus the suffix. The -shm file may fail to move: it is only an index
    // of the log, which SQLite can rebuild.
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
        const std::string from = path + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        // A stale journal beside the fresh file would be replayed into it.
        if (!renameNoReplace(from, aside + suffix) && std::strcmp(suffix, "-shm") != 0) {
            why = "cannot move " + from + ": " + std::strerror(errno);
            // Failing here keeps openFile from creating a new store beside the old journal.
            return false;
        }
    }
    return true;
}

// Escapes a path for an SQLite `file:` URI, where `?`, `#` and `%` have a meaning of their own.
// "my prefs" becomes "my%20prefs"; a UTF-8 character is escaped byte by byte.
std::string uriPath(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("-._~/", c)) {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Table and column names go into statements as they are, so only plain ones are allowed.
bool plainName(const std::string& name) {
    // Names have 1 to 64 lower-case letters, digits or underscores and do not start with a digit,
    // so none can close the double quotes the statements put round it.
    if (name.empty() || name.size() > 64 || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name)
        if (!(std::islower(c) || std::isdigit(c) || c == '_')) return false;
    // SQLite reserves the `sqlite_` prefix for itself, and `prefs` is the settings' own table.
    return name.rfind("sqlite_", 0) != 0 && name != "prefs";
}

// The order of the columns counts as well, since a row's cells are matched to columns by position.
bool sameSpec(const TableSpec& a, const TableSpec& b) {
    if (a.name != b.name || a.keyed != b.keyed || a.columns.size() != b.columns.size()) return false;
    for (std::size_t i = 0; i < a.columns.size(); ++i)
        if (a.columns[i].name != b.columns[i].name || a.columns[i].type != b.columns[i].type) return false;
    return true;
}

// The quoted names in spec order, such as `"id", "who"`. Reading and inserting both use it, so
// cell i belongs to column i in either direction.
std::string columnList(const TableSpec& spec) {
    std::string out;
    for (const Column& c : spec.columns) out += (out.empty() ? "\"" : ", \"") + c.name + '"';
    return out;
}

// Only the first column can be the key. A keyed spec `scores` with integer `id` and text `who`
// gives: CREATE TABLE IF NOT EXISTS "scores" ("id" INTEGER PRIMARY KEY NOT NULL, "who" TEXT NOT
// NULL).
std::string createSql(const TableSpec& spec) {
    std::string sql = "CREATE TABLE IF NOT EXISTS \"" + spec.name + "\" (";
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        const Column& c = spec.columns[i];
        sql += (i ? ", \"" : "\"") + c.name + "\" " + (c.type == ColumnType::Integer ? "INTEGER" : "TEXT");
        sql += spec.keyed && i == 0 ? " PRIMARY KEY NOT NULL" : " NOT NULL";
    }
    return sql + ")";
}

bool cellFits(const Cell& cell, ColumnType type) {
    return type == ColumnType::Integer ? std::holds_alternative<std::int64_t>(cell)
                                       : std::holds_alternative<std::string>(cell);
}

// A table of another platform part: its rows, the first `saved` of them in the file.
struct Table {
    TableSpec spec;
    bool usable = false;  // the file's table, if any, has these columns
    // Set after the table was read or after a commit that made it, never while that transaction is
    // still open.
    bool inFile = false;
    std::vector<Row> rows;
    // Rows are only appended, so one index separates the saved ones from the pending ones: with 5
    // rows and `saved` 3, rows 3 and 4 go out with the next commit.
    std::size_t saved = 0;
    // The first cell of every row of a keyed table, so addRow can refuse a duplicate without
    // asking the database.
    std::set<Cell> keys;
    // Prepared by the first storeRows and kept for later commits. It must be finalized before the
    // database is closed.
    Stmt insert;

    bool pending() const { return saved < rows.size(); }
};

// Reads the rows of the file's table named like `t`, if it has one with its columns.
bool readTable(sqlite3* db, Table& t) {
    // Without a database there is nothing to read, and the table still works in memory.
    if (!db) return true;
    Stmt info(db, "SELECT name, pk FROM pragma_table_info(?1)");
    if (!info.s) return false;
    sqlite3_bind_text(info.s, 1, t.spec.name.c_str(), -1, SQLITE_TRANSIENT);
    std::map<std::string, int> columns;
    int rc;
    while ((rc = sqlite3_step(info.s)) == SQLITE_ROW) columns[columnText(info.s, 0)] = sqlite3_column_int(info.s, 1);
    if (rc != SQLITE_DONE) return false;
    if (columns.empty()) return true;  // made with the first commit that adds a row
    for (std::size_t i = 0; i < t.spec.columns.size(); ++i) {
        auto it = columns.find(t.spec.columns[i].name);
        if (it == columns.end()) return false;
        // For a keyed table the first column must be the first column of the file's primary key.
        if (t.spec.keyed && i == 0 && it->second != 1) return false;
    }
    // Rowids normally follow the order of insertion. Where the key is an INTEGER primary key,
    // SQLite uses the key as the rowid, so those rows come back sorted by key.
    Stmt q(db, ("SELECT " + columnList(t.spec) + " FROM \"" + t.spec.name + "\" ORDER BY rowid").c_str());
    if (!q.s) return false;
    while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
        Row row;
        for (std::size_t i = 0; i < t.spec.columns.size(); ++i) {
            if (t.spec.columns[i].type == ColumnType::Integer) row.emplace_back(sqlite3_column_int64(q.s, int(i)));
            else row.emplace_back(columnText(q.s, int(i)));
        }
        if (t.spec.keyed) t.keys.insert(row.front());
        t.rows.push_back(std::move(row));
    }
    // Rows and keys read so far stay in `t` on failure; openTable clears them.
    if (rc != SQLITE_DONE) return false;
    t.saved = t.rows.size();
    t.inFile = true;
    return true;
}

// Writes a table's pending rows inside the open transaction, making the table first if needed.
bool storeRows(sqlite3* db, Table& t) {
    // `inFile` is not set here because a later failure can still undo the CREATE; commit sets it
    // once the transaction is through.
    if (!t.inFile && sqlite3_exec(db, createSql(t.spec).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    if (!t.insert.s) {
        std::string values;
        // Numbered parameters, for three columns "?1, ?2, ?3".
        for (std::size_t i = 0; i < t.spec.columns.size(); ++i) values += (i ? ", ?" : "?") + std::to_string(i + 1);
        // With OR IGNORE, a key that is already in the file leaves the file's row as it is instead
        // of failing the whole commit.
        const std::string sql = std::string(t.spec.keyed ? "INSERT OR IGNORE" : "INSERT") + " INTO \"" + t.spec.name +
                                "\" (" + columnList(t.spec) + ") VALUES (" + values + ")";
        t.insert = Stmt(db, sql.c_str());
        if (!t.insert.s) return false;
    }
    // `saved` is not advanced here, so after a rollback the next commit writes the same rows
    // again.
    for (std::size_t r = t.saved; r < t.rows.size(); ++r) {
        const Row& row = t.rows[r];
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (const auto* v = std::get_if<std::int64_t>(&row[i])) {
                sqlite3_bind_int64(t.insert.s, int(i) + 1, *v);
            } else {
                const std::string& text = std::get<std::string>(row[i]);
                // No copy is needed: the text lives in `t.rows` until run() has stepped the
                // statement and cleared its bindings.
                sqlite3_bind_text(t.insert.s, int(i) + 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        if (!t.insert.run()) return false;
    }
    return true;
}

// Past a file-size limit the kernel would end the game in the middle of a write.
// Ignored, the write fails with an error, which a commit handles like a full disk.
void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
    // Replaces only the default action; a handler already installed is kept. `sa_handler` can be
    // read only when SA_SIGINFO is not set.
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
}

// A private folder beside the store holding a copy of it and its journal, so
// SQLite can read the store as last committed without touching the player's
// files. It lives in the data folder, named after this process: a copy left by a
// report that was killed is found and removed by the next one.
struct PrivateCopy {
    fs::path dir;
    fs::path file;
    static constexpr const char* kTag = ".copy-";
    explicit PrivateCopy(const std::string& path) {
        std::error_code ec;
        const fs::path store(path);
        const fs::path folder = store.has_parent_path() ? store.parent_path() : fs::path(".");
        const std::string prefix = "." + store.filename().string() + kTag;
        // A folder the player cannot write to: the system's temporary folder.
        for (const fs::path& in : {folder, fs::temp_directory_path(ec)}) {
            if (in.empty()) continue;
            removeStale(in, prefix);
            std::string tmpl = (in / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
            if (::mkdtemp(tmpl.data())) {
                dir = tmpl;
                break;
            }
        }
        if (dir.empty()) return;
        const fs::path to = dir / "store";
        if (!fs::copy_file(path, to, ec)) return;
        for (const char* suffix : {"-wal", "-journal"}) {
            const std::string from = path + suffix;
            if (fs::is_regular_file(from, ec) && !fs::copy_file(from, to.string() + suffix, ec)) return;
        }
        file = to;
    }
    ~PrivateCopy() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    // Copies whose process is gone.
    static void removeStale(const fs::path& folder, const std::string& prefix) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
                std::error_code rm;
                fs::remove_all(it->path(), rm);
            }
        }
    }
};

// An advisory lock on a file beside the store: one game process uses a data
// folder at a time. The kernel lets go of it when the process ends, however.
struct FolderLock {
    int fd = -1;
    enum class State { Held, Busy, Unsupported } state = State::Unsupported;
    explicit FolderLock(const std::string& storePath) {
        fd = ::open((storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (fd < 0) return;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            state = State::Held;
            return;
        }
        if (errno == EWOULDBLOCK) state = State::Busy;
        ::close(fd);
        fd = -1;
    }
    ~FolderLock() {
        if (fd >= 0) ::close(fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
};

}  // namespace

struct Preferences::Impl {
    sqlite3* db = nullptr;
    std::string path;
    bool persistent = false;
    Entries entries;
    std::set<std::string, std::less<>> dirty;  // keys written since the last commit
    Stmt upsert, erase, begin, commitTx, rollback;
    std::map<std::string, Table, std::less<>> tables;
    const std::vector<Row> noRows{};
    std::function<void(const std::string&, PrefKind, const std::string&)> observer;
    bool failing = false;  // the last commit failed, and said so
    std::string failure;   // what it said
    std::string notSaved;  // why nothing is saved, for a store only in memory
    NotSaved notSavedKind = NotSaved::No;
    std::unique_ptr<FolderLock> lock;

    ~Impl() {
        // Members are destroyed only after this body, so the statements are released by hand
        // before the close; a connection with live statements would stay open until the last one
        // is finalized.
        upsert = {}, erase = {}, begin = {}, commitTx = {}, rollback = {};
        tables.clear();
        sqlite3_close_v2(db);
    }

    bool rowsPending() const {
        for (const auto& [name, t] : tables)
            if (t.usable && t.pending()) return true;
        return false;
    }

    static std::unique_ptr<Preferences> make(sqlite3* db, std::string path, Entries entries) {
        std::unique_ptr<Preferences> p(new Preferences);
        Impl& m = *p->impl_;
        m.db = db;
        m.persistent = !path.empty();
        m.path = std::move(path);
        m.entries = std::move(entries);
        m.upsert = Stmt(db, "INSERT OR REPLACE INTO prefs(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)");
        m.erase = Stmt(db, "DELETE FROM prefs WHERE key = ?1");
        m.begin = Stmt(db, "BEGIN IMMEDIATE");
        m.commitTx = Stmt(db, "COMMIT");
        m.rollback = Stmt(db, "ROLLBACK");
        return p;
    }
    static std::unique_ptr<Preferences> memoryCopyOf(const std::string& path, bool* usable = nullptr);
    // A store in memory that says why it keeps nothing.
    static std::unique_ptr<Preferences> unsaved(std::unique_ptr<Preferences> p, std::string why,
                                                NotSaved kind = NotSaved::Unusable) {
        p->impl_->notSaved = std::move(why);
        p->impl_->notSavedKind = kind;
        return p;
    }

    // A key stored as another kind counts as missing, so getInt on a string setting returns the
    // default.
    const Entry* find(std::string_view key, PrefKind kind) const {
        auto it = entries.find(key);
        return it != entries.end() && it->second.kind == kind ? &it->second : nullptr;
    }

    // Every setter ends here. The observer's text is made before `e` is moved from, and the
    // observer is called last, when the map already holds the new value.
    void write(std::string_view key, Entry e) {
        std::string k(key);
        const std::string text = observer ? entryText(e) : std::string();
        const PrefKind kind = e.kind;
        entries.insert_or_assign(k, std::move(e));
        dirty.insert(k);
        if (observer) observer(k, kind, text);
    }

    // Binds only the columns the kind uses; the others stay NULL. The float 1.5 goes out as its
    // bits, 1069547520, in `ival` and as 1.5 in `fval`.
    bool store(const std::string& key, const Entry& e) {
        sqlite3_stmt* s = upsert.s;
        if (!s) return false;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 2, static_cast<int>(e.kind));
        switch (e.kind) {
            case PrefKind::Int: sqlite3_bind_int64(s, 3, e.i); break;
            case PrefKind::Float:
                sqlite3_bind_int64(s, 3, e.i);
                sqlite3_bind_double(s, 4, e.f);
                break;
            case PrefKind::String:
                sqlite3_bind_text(s, 5, e.s.data(), static_cast<int>(e.s.size()), SQLITE_STATIC);
                break;
        }
        return upsert.run();
    }

    bool remove(const std::string& key) {
        if (!erase.s) return false;
        sqlite3_bind_text(erase.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        // Deleting a key the file never had also succeeds, which covers one set and deleted
        // between two commits.
        return erase.run();
    }

    // What is still pending, for the player: the keys and how many rows.
    std::string pendingSummary() const {
        std::string keys;
        for (const std::string& k : dirty) keys += (keys.empty() ? "\"" : ", \"") + k + '"';
        std::size_t rows = 0;
        for (const auto& [name, t] : tables)
            if (t.usable) rows += t.rows.size() - t.saved;
        std::string out = keys.empty() ? "" : "the entries " + keys;
        if (rows) out += (out.empty() ? "" : " and ") + std::to_string(rows) + " rows of game-service data";
        return out;
    }
};

Preferences::Preferences() : impl_(std::make_unique<Impl>()) {}

Preferences::~Preferences() {
    if (!impl_) return;
    if (commit() || !impl_->persistent) return;
    // The last chance to save has gone: say what is lost, so it is not lost silently.
    say("could not save " + impl_->pendingSummary() + " to " + impl_->path + " (" + impl_->failure +
        "); they are lost, the file keeps what was saved before");
}

std::unique_ptr<Preferences> Preferences::inMemory() {
    sqlite3* db = nullptr;
    Entries entries;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK || readStore(db, true, entries).verdict != Verdict::Usable) {
        say("cannot make an in-memory store; settings are not saved");
    }
    // Even a failed or null connection is passed on, so the caller gets a working object whose
    // settings live in the map.
    return Impl::make(db, "", std::move(entries));
}

// An in-memory copy of the store in `path` as SQLite sees it, write-ahead log
// included (every table, so the other platform parts find theirs), or an empty
// store when it cannot be read. Nothing the player saved is changed or locked.
std::unique_ptr<Preferences> Preferences::Impl::memoryCopyOf(const std::string& path, bool* usable) {
    sqlite3* mem = nullptr;
    sqlite3* file = nullptr;
    Entries entries;
    std::error_code ec;
    bool copied = false;
    if (fs::is_regular_file(path, ec) && journalProblem(path).empty() && sqlite3_open(":memory:", &mem) == SQLITE_OK) {
        const PrivateCopy copy(path);
        // Without a private copy, the file alone: immutable takes no locks and makes no journal.
        const std::string uri =
            copy.file.empty() ? "file:" + uriPath(path) + "?immutable=1" : "file:" + uriPath(copy.file.string());
        const int flags = (copy.file.empty() ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_URI;
        Entries probe;
        if (sqlite3_open_v2(uri.c_str(), &file, flags, nullptr) == SQLITE_OK &&
            readStore(file, false, probe, /*readNewer=*/true).verdict == Verdict::Usable) {
            if (sqlite3_backup* b = sqlite3_backup_init(mem, "main", file, "main")) {
                sqlite3_backup_step(b, -1);
                copied = sqlite3_backup_finish(b) == SQLITE_OK;
            }
        }
        sqlite3_close(file);
    }
    const bool ok = copied && readStore(mem, true, entries, /*readNewer=*/true).verdict == Verdict::Usable;
    if (usable) *usable = ok;
    if (ok) return make(mem, "", std::move(entries));
    sqlite3_close(mem);
    return Preferences::inMemory();
}

// Returns null when the store cannot be read, where openFile would give an empty one. Changes to
// the result stay in its memory database.
std::unique_ptr<Preferences> Preferences::openReadOnly(const std::string& path) {
    bool usable = false;
    auto p = Impl::memoryCopyOf(path, &usable);
    return usable ? std::move(p) : nullptr;
}

std::unique_ptr<Preferences> Preferences::openFile(const std::string& path) {
    const std::string inMemoryNote = "settings are kept in memory for this session";
    if (path.empty()) {
        say("no file given; " + inMemoryNote);
        return Impl::unsaved(inMemory(), "no file was given for the saved game");
    }
    const fs::path file(path);
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        say("cannot make the folder " + dir.string() + " (" + ec.message() + "); " + inMemoryNote);
        return Impl::unsaved(inMemory(), "the folder " + dir.string() + " cannot be made (" + ec.message() + ")");
    }
    const fs::file_status status = fs::status(file, ec);
    const bool dirOk = writable(dir);
    if (!dirOk || (fs::is_regular_file(status) && !writable(file))) {
        const std::string what = dirOk ? path : "the folder " + dir.string();
        const std::string why = std::strerror(errno);
        say("cannot write " + what + " (" + why + "); " + inMemoryNote + ", the file is left as it is");
        return Impl::unsaved(Impl::memoryCopyOf(path), what + " cannot be written (" + why + ")");
    }

    // One game at a time: a second one reads the saved game and keeps nothing, so
    // neither it nor the first overwrite what the other saved.
    auto lock = std::make_unique<FolderLock>(path);
    if (lock->state == FolderLock::State::Busy) {
        say("another game is running with the data folder " + dir.string() +
            "; this one starts from what it has saved and saves nothing");
        return Impl::unsaved(Impl::memoryCopyOf(path), "another game is running with the data folder " + dir.string(),
                             NotSaved::OtherGame);
    }

    // A journal that is not a file would hide what was last committed.
    if (const std::string problem = journalProblem(path); !problem.empty()) {
        say("cannot use " + path + " (" + problem + "); " + inMemoryNote + ", the files are left as they are");
        return Impl::unsaved(inMemory(), path + " cannot be used: " + problem);
    }

    ignoreFileSizeSignal();
    std::string aside, damage;
    for (int attempt = 0;; ++attempt) {
        sqlite3* db = nullptr;
        Entries entries;
        Check c;
        if (fs::exists(fs::status(file, ec)) && !fs::is_regular_file(fs::status(file, ec))) {
            c = {Verdict::Damaged, "it is not a file"};
        } else if (int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
                   rc != SQLITE_OK) {
            c = failed(db, rc);
        } else {
            // A lock held by another program is waited for a moment, not taken for damage.
            sqlite3_busy_timeout(db, 1000);
            c = readStore(db, true, entries);
        }
        if (c.verdict == Verdict::Usable) {
            // WAL makes a commit one sync, FULL makes that sync happen before commit returns.
            sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
            // A log left by a session that could not finish it gives its space back.
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
            // A commit never stalls a frame: a busy one is tried again next frame.
            sqlite3_busy_timeout(db, 0);
            if (!aside.empty())
                say(path + " was not a usable store (" + damage + "); kept it as " + aside + " and started with defaults");
            auto p = Impl::make(db, path, std::move(entries));
            p->impl_->lock = std::move(lock);
            return p;
        }
        sqlite3_close(db);
        if (c.verdict == Verdict::Newer) {
            // A downgrade must not lose the progress: read it, keep the file where it is.
            say(path + " " + c.why + "; it is read and left as it is, and nothing of this session is saved");
            return Impl::unsaved(Impl::memoryCopyOf(path), "the saved game was written by a newer version of Plinkora",
                                 NotSaved::NewerVersion);
        }
        if (c.verdict == Verdict::Damaged && attempt == 0) {
            damage = c.why;
            std::string why;
            if (moveAside(path, aside, why)) continue;
            say(path + " is not a usable store (" + damage + ") and cannot be moved aside (" + why + "); " + inMemoryNote);
            return Impl::unsaved(inMemory(), path + " is not a usable store and cannot be moved aside");
        }
        say("cannot use " + path + " (" + c.why + "); " + inMemoryNote +
            (aside.empty() ? std::string() : ", the damaged file is kept as " + aside));
        return Impl::unsaved(inMemory(), path + " cannot be used (" + c.why + ")");
    }
}

bool Preferences::hasKey(std::string_view key) const { return impl_->entries.count(key) > 0; }

std::optional<PrefKind> Preferences::kindOf(std::string_view key) const {
    auto it = impl_->entries.find(key);
    if (it == impl_->entries.end()) return std::nullopt;
    return it->second.kind;
}

int Preferences::getInt(std::string_view key, int def) const {
    const Entry* e = impl_->find(key, PrefKind::Int);
    // Stored integers have 64 bits, so a value such as 3000000000, above INT_MAX, gives the
    // default and is not cut short.
    return e && e->i >= INT_MIN && e->i <= INT_MAX ? static_cast<int>(e->i) : def;
}

float Preferences::getFloat(std::string_view key, float def) const {
    const Entry* e = impl_->find(key, PrefKind::Float);
    return e ? e->f : def;
}

std::string Preferences::getString(std::string_view key, std::string def) const {
    const Entry* e = impl_->find(key, PrefKind::String);
    return e ? e->s : def;
}

void Preferences::setInt(std::string_view key, int v) {
    Entry e;
    e.kind = PrefKind::Int;
    e.i = v;
    impl_->write(key, std::move(e));
}

void Preferences::setFloat(std::string_view key, float v) {
    Entry e;
    e.kind = PrefKind::Float;
    e.f = v;
    e.i = std::bit_cast<std::uint32_t>(v);
    impl_->write(key, std::move(e));
}

void Preferences::setString(std::string_view key, std::string_view v) {
    Entry e;
    e.kind = PrefKind::String;
    e.s = std::string(v);
    impl_->write(key, std::move(e));
}

void Preferences::deleteKey(std::string_view key) {
    Impl& m = *impl_;
    auto it = m.entries.find(key);
    // Deleting a missing key marks nothing dirty and does not call the observer.
    if (it == m.entries.end()) return;
    // Copied before the erase, which destroys the map's own key string.
    const std::string k = it->first;
    const PrefKind kind = it->second.kind;
    m.entries.erase(it);
    m.dirty.insert(k);
    if (m.observer) m.observer(k, kind, std::string());
}

bool Preferences::commit() {
    Impl& m = *impl_;
    if (m.dirty.empty() && !m.rowsPending()) return true;
    bool ok = m.begin.run();
    for (auto it = m.dirty.begin(); ok && it != m.dirty.end(); ++it) {
        auto e = m.entries.find(*it);
        ok = e == m.entries.end() ? m.remove(*it) : m.store(e->first, e->second);
    }
    for (auto it = m.tables.begin(); ok && it != m.tables.end(); ++it)
        if (it->second.usable && it->second.pending()) ok = storeRows(m.db, it->second);
    ok = ok && m.commitTx.run();
    if (!ok) {
        const std::string why = m.db ? sqlite3_errmsg(m.db) : "no database";
        if (m.db && !sqlite3_get_autocommit(m.db)) m.rollback.run();
        // A table made in the undone transaction is not there; its statement goes with it.
        for (auto& [name, t] : m.tables)
            if (!t.inFile) t.insert = {};
        if (!m.failing)
            say("cannot save to " + (m.persistent ? m.path : std::string("memory")) + " (" + why +
                "); the changes are kept and saved when it works again");
        m.failing = true;
        m.failure = why;
        // The log of the failed write holds space a full disk needs: what was
        // committed goes into the file and the log is cut back.
        if (m.db && m.persistent) sqlite3_exec(m.db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        return false;
    }
    if (m.failing) say("saving to " + (m.persistent ? m.path : std::string("memory")) + " works again");
    m.failing = false;
    m.failure.clear();
    m.dirty.clear();
    for (auto& [name, t] : m.tables) {
        if (!t.usable || !t.pending()) continue;
        t.saved = t.rows.size();
        t.inFile = true;
    }
    return true;
}

bool Preferences::hasPendingWrites() const { return !impl_->dirty.empty() || impl_->rowsPending(); }

bool Preferences::savingFails() const { return impl_->failing; }

const std::string& Preferences::saveFailure() const { return impl_->failure; }

const std::string& Preferences::notSavedReason() const { return impl_->notSaved; }

NotSaved Preferences::notSaved() const { return impl_->notSavedKind; }

bool Preferences::openTable(const TableSpec& spec) {
    Impl& m = *impl_;
    // A table is read once. Opening it again succeeds only with an equal spec, and a name that was
    // refused stays refused for this object.
    if (auto it = m.tables.find(spec.name); it != m.tables.end()) return it->second.usable && sameSpec(it->second.spec, spec);
    Table t;
    t.spec = spec;
    bool plain = plainName(spec.name) && !spec.columns.empty();
    std::set<std::string> names;
    // The insert returns false for a repeated name, so two columns cannot share one.
    for (const Column& c : spec.columns) plain = plain && plainName(c.name) && names.insert(c.name).second;
    t.usable = plain && readTable(m.db, t);
    if (!t.usable) t.rows.clear(), t.keys.clear();
    return m.tables.emplace(spec.name, std::move(t)).first->second.usable;
}

// Adds to memory only; the next commit writes it. Returns false for a table not opened, a wrong
// number or type of cells, or a key already present.
bool Preferences::addRow(std::string_view table, Row row) {
    auto it = impl_->tables.find(table);
    if (it == impl_->tables.end() || !it->second.usable) return false;
    Table& t = it->second;
    if (row.size() != t.spec.columns.size()) return false;
    for (std::size_t i = 0; i < row.size(); ++i)
        if (!cellFits(row[i], t.spec.columns[i].type)) return false;
    // This check comes last because it records the key: a row refused for another reason must not
    // leave its key behind.
    if (t.spec.keyed && !t.keys.insert(row.front()).second) return false;
    t.rows.push_back(std::move(row));
    return true;
}

// Gives the live list, saved and pending rows alike; a later addRow to the table may move the
// rows, so do not keep references to single ones. An unknown table gives an empty list.
const std::vector<Row>& Preferences::rows(std::string_view table) const {
    auto it = impl_->tables.find(table);
    return it == impl_->tables.end() ? impl_->noRows : it->second.rows;
}

const std::string& Preferences::path() const { return impl_->path; }

bool Preferences::isPersistent() const { return impl_->persistent; }

// Replaces the previous observer; an empty function turns it off. It is called for each set and
// each real deletion, with empty text for the latter, and not by commit.
void Preferences::setWriteObserver(std::function<void(const std::string&, PrefKind, const std::string&)> f) {
    impl_->observer = std::move(f);
}

}  // namespace plk
