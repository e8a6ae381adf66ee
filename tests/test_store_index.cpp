// A store whose key index no longer matches its rows passes SQLite's quick check,
// but every save into it writes a second row for the key or worse, and the next
// start reads what was there before: it must count as damaged.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/prefs.h"
#include "tests/test_support.h"

using namespace plk;
namespace fs = std::filesystem;

namespace {

std::string pragma(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, sql,
            [](void* o, int, char** v, char**) {
                *static_cast<std::string*>(o) += v[0] ? v[0] : "";
                return 0;
            },
            &out, nullptr);
    }
    sqlite3_close(db);
    return out;
}

// Overwrites the key index's root page with an empty index leaf: the file stays
// well formed page by page, the index just forgets every row.
void emptyKeyIndex(const fs::path& file) {
    pragma(file, "PRAGMA journal_mode = DELETE");
    const long pageSize = std::stol(pragma(file, "PRAGMA page_size"));
    const long root = std::stol(pragma(file, "SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_autoindex_prefs_1'"));
    ASSERT_GT(root, 1);
    std::string page(static_cast<std::size_t>(pageSize), '\0');
    page[0] = 0x0a;  // a leaf of an index b-tree, no cells
    page[5] = static_cast<char>((pageSize >> 8) & 0xff);  // cell content starts at the page's end
    page[6] = static_cast<char>(pageSize & 0xff);
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((root - 1) * pageSize);
    f.write(page.data(), pageSize);
}

}  // namespace

TEST(StoreIndex, AStoreWhoseKeyIndexLostItsRowsIsMovedAsideAndSavesLandInAFreshOne) {
    test::TempDir dir;
    const fs::path file = fs::path(dir.path) / "player.sqlite";
    {
        auto p = Preferences::openFile(file.string());
        ASSERT_TRUE(p->isPersistent());
        for (int i = 0; i < 20; ++i) p->setInt("key " + std::to_string(i), i);
        ASSERT_TRUE(p->commit());
    }
    emptyKeyIndex(file);
    // What the fixture is: the quick check passes, the whole check does not.
    ASSERT_EQ(pragma(file, "PRAGMA quick_check"), "ok");
    ASSERT_NE(pragma(file, "PRAGMA integrity_check"), "ok");

    {
        auto p = Preferences::openFile(file.string());
        EXPECT_TRUE(p->isPersistent());
        EXPECT_FALSE(p->hasKey("key 3")) << "a damaged store's entries are not taken";
        p->setInt("key 3", 33);
        ASSERT_TRUE(p->commit());
    }
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().rfind("player.sqlite.bad-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1) << "the damaged file is kept beside the fresh one";
    auto again = Preferences::openFile(file.string());
    EXPECT_EQ(again->getInt("key 3", -1), 33);
    EXPECT_EQ(pragma(file, "PRAGMA integrity_check"), "ok");
}
