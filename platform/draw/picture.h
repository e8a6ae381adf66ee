#pragma once
// A picture of a frame, and its PNG file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plk {

// Straight RGBA, rows from the top down.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    // The colour at (x, y) pixels from the top-left, as 0xRRGGBBAA.
    std::uint32_t at(int x, int y) const;
};

// False, with one message, when the picture cannot be written.
bool savePng(const Picture& picture, const std::string& path);
std::optional<Picture> loadPng(const std::string& path);

}  // namespace plk
