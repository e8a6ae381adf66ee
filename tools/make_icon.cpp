// Writes the desktop icons: the window icon's gem, drawn by the game's renderer at
// each size the desktop asks for, as <out>/<size>x<size>/apps/plinkora.png.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/icon.h"

// Handles the sizes in argument order and stops at the first failure, so icons already written
// stay on disk; exit status 2 means bad arguments, 1 a failed directory, drawing or save.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon OUTPUT_DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        // Trailing text as in "64px" leaves end short of the terminator; an empty argument parses
        // as 0 and an overflowing one saturates, so the range test rejects both.
        if (*end != '\0' || size < 16 || size > 1024) {
            std::fprintf(stderr, "make_icon: %s is not a size from 16 to 1024\n", argv[i]);
            return 2;
        }
        // Built from the parsed number, so "064" still lands in 64x64.
        const std::string side = std::to_string(size);
        const std::filesystem::path dir = out / (side + "x" + side) / "apps";
        // With an error_code, failure is reported below instead of thrown; an existing directory
        // is no error, so reruns work.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "make_icon: cannot make %s (%s)\n", dir.c_str(), ec.message().c_str());
            return 1;
        }
        plk::Picture icon = plk::renderGemIcon(static_cast<int>(size));
        if (icon.rgba.empty()) {
            std::fprintf(stderr, "make_icon: the %ld px icon could not be drawn\n", size);
            return 1;
        }
        if (!plk::savePng(icon, (dir / "plinkora.png").string())) return 1;
    }
    return 0;
}
