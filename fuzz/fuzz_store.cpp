// Arbitrary bytes as the player's store file, then what the game does with it:
// the `--records` report (which must leave the file as it is), the store opened
// the way the program opens it, the shared state's start-up and its four records,
// the local game-services client's unlocks, scores and screens, and a save. When
// the store is on disk, what was saved is there at the next start.
#include <stdlib.h>  // mkdtemp

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/game_services_backend.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/services/local_services.h"
#include "platform/services/services_slot.h"
#include "state/config.h"
#include "state/global_objects.h"
#include "state/records.h"

namespace {

using namespace plk;
namespace fs = std::filesystem;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_store: %s\n", what);
    std::abort();
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Folder {
    fs::path path;
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "plk-fuzz-store-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) fault("no temporary folder");
        path = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The game's start on the store at `file`, as the program builds it.
struct Start {
    Engine engine;
    GlobalObjects* shared = nullptr;
    services::LocalGameServices* client = nullptr;

    static EngineConfig config(const fs::path& file) {
        EngineConfig c;
        c.prefs = Preferences::openFile(file.string());
        return c;
    }
    explicit Start(const fs::path& file) : engine(config(file)) {
        GameConfig game;
        game.seed = 1;
        game.language = "en";
        setGameConfig(engine, game);
        makeGameServices(engine);
        shared = findOrCreateGlobalObjects(engine);
        client = dynamic_cast<services::LocalGameServices*>(&services::ServicesSlot::of(engine).client());
        if (!shared || !client) fault("the game did not start");
    }
};

constexpr int kSavedScore = 4321;
constexpr std::int64_t kReportedScore = 77;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Folder dir;
    const fs::path file = dir.path / "player.sqlite";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;

    std::ostringstream report;
    records::printRecordsReport(file.string(), report);
    if (readAll(file) != bytes) fault("the report changed the file");

    std::string board;
    bool persistent = false, keptScore = false, keptUnlock = false;
    {
        Start s(file);
        persistent = s.engine.prefs().isPersistent();
        s.shared->loadScore();
        s.shared->loadCurrentStage();
        s.shared->loadOverallPlayingTime();
        s.shared->loadOverallGemsCollected();
        s.client->unlocks();
        s.client->achievementsScreen();
        const auto& boards = s.client->options().leaderboards;
        if (boards.empty()) fault("the game offers no leaderboard");
        board = boards.front().id;
        for (const auto& b : boards)
            for (auto scope : {services::TimeScope::Today, services::TimeScope::Week, services::TimeScope::AllTime})
                s.client->leaderboardScreen(b.id, scope);

        s.shared->saveScore(kSavedScore);
        s.client->reportScore(kReportedScore, board, nullptr);
        s.client->reportProgress(s.client->options().achievements.front().id, 100.0, nullptr);
        // A file whose tables of those names have other columns keeps them as they
        // are and takes no rows (said once); what was taken must be there again.
        keptScore = !s.client->scores(board).empty();
        keptUnlock = !s.client->unlocks().empty();
        if (!s.engine.prefs().commit()) persistent = false;  // said; nothing to find at the next start
    }
    if (!persistent) return 0;

    Start again(file);
    if (!again.engine.prefs().isPersistent()) fault("a store saved to cannot be opened again");
    if (again.shared->loadScore() != kSavedScore) fault("the saved score is not there at the next start");
    const auto scores = again.client->scores(board);
    if (keptScore && (scores.empty() || scores.back().score != kReportedScore)) fault("the reported score is not there");
    if (keptUnlock && again.client->unlocks().empty()) fault("the unlock is not there");
    return 0;
}
