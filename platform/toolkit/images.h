#pragma once
// Images made in code (the cursor, the swipe hint, gradients), registered by
// name in an engine so that its Texture widgets can show them and a backend can
// upload them.
#include <cstdint>
#include <string>
#include <vector>

namespace plk {
class Engine;
}

namespace plk::ui {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows from the TOP row down
    // Grows on every registration under the same name, so a backend knows to re-upload.
    std::uint64_t version = 0;
};

// Replaces any image of that name. A size that does not match the pixel data is
// refused (false) with one message, and nothing is stored.
bool registerImage(Engine& engine, const std::string& name, int width, int height, std::vector<std::uint8_t> rgba);
// The image of that name, or null. The pointer stays valid until the name is re-registered.
const Image* findImage(const Engine& engine, const std::string& name);
void clearImages(Engine& engine);

}  // namespace plk::ui
