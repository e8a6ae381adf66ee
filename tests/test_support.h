#pragma once
// Small helpers shared by the tests: a temporary folder and whole-file reads.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace plk::test {

// A fresh folder under /tmp, removed with everything in it at the end of the scope.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& prefix = "plk-test") {
        std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
        const char* made = ::mkdtemp(tmpl.data());
        // A test must never go on writing into "" (the working folder) or a stale path.
        if (!made) throw std::runtime_error("cannot make a temporary folder from " + tmpl);
        path = made;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// Lines of a message, each ended by a newline.
inline int countLines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace plk::test
