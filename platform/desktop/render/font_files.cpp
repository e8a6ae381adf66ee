/*
 * Lists the font folders in order of preference and searches them for a file by name. The order
 * matters, because findFontFile returns the first hit and a user's own copy thus wins over the
 * system's.
 */
#include "platform/desktop/render/font_files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace plk {

std::vector<std::string> fontFolders() {
    std::vector<std::string> out;
    auto add = [&](std::string dir) {
        if (dir.empty() || dir[0] != '/') return;  // relative entries are ignored, as the XDG rules say
        // A repeated folder keeps its earlier, stronger place.
        for (const auto& d : out)
            if (d == dir) return;
        out.push_back(std::move(dir));
    };
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome) add(std::string(dataHome) + "/fonts");
    else if (home && *home) add(std::string(home) + "/.local/share/fonts");
    if (home && *home) add(std::string(home) + "/.fonts");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    // With "/a:/b" the pieces start at 0 and 3; the last one ends at the string's size, 5, so
    // start becomes 6 and the loop stops.
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        // Trailing slashes go so that "/usr/share/" and "/usr/share" are seen as the same folder
        // by add().
        std::string d = dirs.substr(start, end - start);
        while (d.size() > 1 && d.back() == '/') d.pop_back();
        if (!d.empty()) add(d + "/fonts");
        start = end + 1;
    }
    add("/usr/local/share/fonts");
    add("/usr/share/fonts");
    return out;
}

std::string findFontFile(const std::string& fileName, const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    for (const auto& folder : folders) {
        // The error_code overloads keep a missing or unreadable folder from throwing; the search
        // moves on to the next one.
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        // Debian's own place first: no walk needed in the common case.
        for (const char* sub : {"truetype/dejavu", "dejavu", "TTF", ""}) {
            fs::path p = fs::path(folder) / sub / fileName;
            if (fs::is_regular_file(p, ec)) return p.string();
        }
        const auto opts = fs::directory_options::skip_permission_denied;
        for (fs::recursive_directory_iterator it(folder, opts, ec), end; !ec && it != end; it.increment(ec)) {
            // Entries directly in the folder have depth 0, so files up to four subfolders down are
            // found; deeper folders are not entered.
            if (it.depth() > 4) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->path().filename() == fileName && it->is_regular_file(ec)) return it->path().string();
        }
    }
    return {};
}

}  // namespace plk
