#pragma once
// The preferences store: ints, floats and strings by key in an SQLite file (or in
// memory). Writes are kept and committed together as one transaction at the end
// of the frame, so the writes of one frame land together or not at all.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plk {

enum class PrefKind { Int = 1, Float = 2, String = 3 };

class Preferences {
public:
    // An in-memory store (tests, and the fallback when no file can be used).
    static std::unique_ptr<Preferences> inMemory();
    // The store in `path`, its folders made as needed. A file that is not a usable
    // store is renamed aside to "<path>.bad-<YYYYmmdd-HHMMSS>" (never deleted or
    // overwritten) and a fresh one is made; a folder that cannot be written gives an
    // in-memory store holding what the file held, and the file is left untouched.
    // Either way one message goes to stderr.
    static std::unique_ptr<Preferences> openFile(const std::string& path);

    // Commits what is still pending.
    // The store in `path` read into memory, the file untouched (no lock, no journal,
    // nothing renamed); null when there is no usable store there. For reports.
    static std::unique_ptr<Preferences> openReadOnly(const std::string& path);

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

    // Where the store lives ("" for memory), and whether it is only in memory.
    const std::string& path() const;
    bool isPersistent() const;
    // The open database, for platform parts that keep their own tables in the same file.
    void* nativeHandle() const;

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
