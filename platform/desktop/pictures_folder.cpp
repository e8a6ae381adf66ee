/*
 * Picks the folder screenshots go to and a free file name in it. picturesFolder tries the
 * environment, then the desktop's user-dirs.dirs, then the Pictures folder in the home, and a
 * relative path in a variable counts as unset. No folder or file is created here.
 */
#include "platform/desktop/pictures_folder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace plk {
namespace {

// A line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Bilder". Only "$HOME/..." and
// absolute paths are allowed there.
std::string fromUserDirs(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line, found;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        const size_t at = line.find_first_not_of(" \t");
        // The key must be the first thing after any blanks, so a line commented out with # is
        // skipped.
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string v = line.substr(at + key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        // No early return: when several lines qualify, the last one wins.
        if (!v.empty() && v.front() == '/') found = v;
    }
    return found;
}

}  // namespace

std::string picturesFolder(const std::function<const char*(const char*)>& getenv) {
    const char* env = getenv("XDG_PICTURES_DIR");
    if (env && *env == '/') return env;
    const char* homeVar = getenv("HOME");
    const std::string home = homeVar && *homeVar == '/' ? homeVar : "";
    const char* config = getenv("XDG_CONFIG_HOME");
    const std::string configDir = config && *config == '/' ? config : home.empty() ? "" : home + "/.config";
    if (!configDir.empty())
        if (std::string dir = fromUserDirs(configDir + "/user-dirs.dirs", home); !dir.empty()) {
            // The desktop's "pictures" set to the home itself means it has none.
            if (dir != home && dir != home + "/") return dir;
        }
    return home.empty() ? "" : home + "/Pictures";
}

std::string screenshotPath(const std::string& folder, const std::string& stamp) {
    const std::string base = folder + "/plinkora-" + stamp;
    std::error_code ec;
    std::string path = base + ".png";
    // Numbering starts at 2, since the plain name counts as the first: with base.png taken,
    // base-2.png is tried next. An error from exists() reads as "not there" and ends the search.
    for (int n = 2; std::filesystem::exists(path, ec) && n < 10000; ++n) path = base + "-" + std::to_string(n) + ".png";
    return path;
}

}  // namespace plk
