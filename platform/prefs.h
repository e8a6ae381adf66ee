#pragma once
// The preferences store: ints, floats and strings by key in an SQLite file (or in
// memory). Writes are kept and committed together as one transaction at the end
// of the frame, so the writes of one frame land together or not at all. Other
// platform parts keep their own tables of rows in the same file; their rows join
// the same commit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plk {

enum class PrefKind { Int = 1, Float = 2, String = 3 };

// Why a store that was asked for a file keeps nothing on disk.
enum class NotSaved { No, OtherGame, NewerVersion, Unusable };

// A table kept beside the entries. Names are lower-case letters, digits and '_'.
enum class ColumnType { Integer, Text };
struct Column {
    std::string name;
    ColumnType type = ColumnType::Integer;
};
struct TableSpec {
    std::string name;
    std::vector<Column> columns;
    // The first column is the key: a row whose key is there already is not added.
    bool keyed = false;
};
using Cell = std::variant<std::int64_t, std::string>;
using Row = std::vector<Cell>;

class Preferences {
public:
    // An in-memory store (tests, and the fallback when no file can be used).
    static std::unique_ptr<Preferences> inMemory();
    // The store in `path`, its folders made as needed. A file that is not a usable
    // store is renamed aside to "<path>.bad-<YYYYmmdd-HHMMSS>" (never deleted or
    // overwritten) and a fresh one is made; a folder that cannot be written gives an
    // in-memory store holding what the file held, and the file is left untouched.
    // Either way one message goes to stderr.
    //
    // One store holds the file at a time, by an advisory lock on "<path>.lock":
    // while another process (or store) has it, this one is an in-memory copy of
    // what was last committed that saves nothing. A store of a newer schema is
    // read the same way and left where it is. Triggers and views in the file,
    // which the game never makes, are dropped. `notSavedReason()` says why a store
    // from here keeps nothing.
    static std::unique_ptr<Preferences> openFile(const std::string& path);

    // The store in `path` as it was last committed (its write-ahead log included)
    // read into memory, with nothing the player saved changed: no lock, no journal,
    // nothing renamed; the copy it reads from is made in a private folder beside
    // the file and removed (one left by a killed process goes with the next).
    // Null when there is no usable store there (also when a journal beside it is
    // not a file, as the game then cannot use it either). For reports.
    static std::unique_ptr<Preferences> openReadOnly(const std::string& path);

    // Commits what is still pending.
    ~Preferences();

    bool hasKey(std::string_view key) const;
    // The kind stored under key, if any.
    std::optional<PrefKind> kindOf(std::string_view key) const;
    // A value of another kind than asked for reads as the default.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, std::string def = "") const;
    void setInt(std::string_view key, int v);
    void setFloat(std::string_view key, float v);
    void setString(std::string_view key, std::string_view v);
    void deleteKey(std::string_view key);

    // Writes the pending changes as one transaction (the engine does this at the end
    // of every frame). False when the write failed; the changes then stay pending.
    bool commit();
    bool hasPendingWrites() const;
    // The last commit failed (its changes are pending), and what SQLite said.
    bool savingFails() const;
    const std::string& saveFailure() const;
    // For a store that keeps nothing on disk though a file was asked for, why,
    // in words for the player ("" otherwise). A store that closes with changes it
    // could not write says on stderr which are lost.
    const std::string& notSavedReason() const;
    NotSaved notSaved() const;

    // Opens the table of `spec` and reads its rows; a table the file does not have
    // yet is made with the first commit that adds a row. False when the file's table
    // of that name has other columns (or another key), or the name is not allowed;
    // such a table takes no rows. Opening the same table again is harmless.
    bool openTable(const TableSpec& spec);
    // Adds a row to an open table, written with the next commit. False when the
    // table is not open, the cells do not match its columns, or the key is taken.
    bool addRow(std::string_view table, Row row);
    // The rows of an open table in the order they were added, the pending ones
    // included; empty for a table that is not open.
    const std::vector<Row>& rows(std::string_view table) const;

    // Where the store lives ("" for memory), and whether it is only in memory.
    const std::string& path() const;
    bool isPersistent() const;

    // Observes every write (key, kind, value as text); automation reports saves with it.
    // Floats are written in their shortest exact form ("0.1", "-0", "nan"). A delete
    // reports the kind it removed and an empty text; deleting a missing key reports nothing.
    void setWriteObserver(std::function<void(const std::string&, PrefKind, const std::string&)> f);

private:
    Preferences();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plk
