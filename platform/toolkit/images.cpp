/*
 * Keeps an engine's code-made images by name in a registry that the first accepted registration
 * creates; lookups and clearing leave an engine without one as it is.
 */
#include "platform/toolkit/images.h"

#include <cstdio>
#include <map>

#include "platform/extensions.h"

namespace plk::ui {
namespace {
struct ImageRegistry {
    explicit ImageRegistry(Engine&) {}
    std::map<std::string, Image, std::less<>> images;
    std::uint64_t nextVersion = 1;
};
}  // namespace

bool registerImage(Engine& engine, const std::string& name, int width, int height, std::vector<std::uint8_t> rgba) {
    // The cast makes the product size_t rather than int; a 2x3 image needs 2 * 3 * 4 = 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        std::fprintf(stderr, "plinkora: image \"%s\" refused: %dx%d does not match %zu bytes\n", name.c_str(),
                     width, height, rgba.size());
        return false;
    }
    auto& reg = extension<ImageRegistry>(engine);
    // All names share one counter and clearImages doesn't reset it, so a name registered again
    // after a clear still gets a higher version.
    reg.images[name] = Image{width, height, std::move(rgba), reg.nextVersion++};
    return true;
}

const Image* findImage(const Engine& engine, const std::string& name) {
    const auto* reg = findExtension<ImageRegistry>(engine);
    if (!reg) return nullptr;
    auto it = reg->images.find(name);
    return it == reg->images.end() ? nullptr : &it->second;
}

void clearImages(Engine& engine) {
    if (auto* reg = findExtension<ImageRegistry>(engine)) reg->images.clear();
}

}  // namespace plk::ui
