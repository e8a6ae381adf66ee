// Build step: synthesizes every sound effect and music loop as Ogg Vorbis files.
//   synth_sounds <output dir>
// Writes <output dir>/Sound/Effects/*.ogg and <output dir>/Sound/Music/*.ogg.
#include <filesystem>
#include <iostream>

#include "synth/synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "synth_sounds") << " <output dir>\n";
        return 2;
    }
    std::cout << "synth_sounds: writing to " << argv[1] << '\n';
    const int failures = synth::writeAll(std::filesystem::path(argv[1]), std::cout);
    return failures == 0 ? 0 : 1;
}
