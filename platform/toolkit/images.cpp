#include "platform/toolkit/images.h"

#include <cstdio>
#include <map>

namespace plk::ui {
namespace {
std::map<std::string, Image>& images() {
    static std::map<std::string, Image> m;
    return m;
}
std::uint64_t nextVersion = 1;
}  // namespace

bool registerImage(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        std::fprintf(stderr, "plinkora: image \"%s\" refused: %dx%d does not match %zu bytes\n", name.c_str(),
                     width, height, rgba.size());
        return false;
    }
    images()[name] = Image{width, height, std::move(rgba), nextVersion++};
    return true;
}

const Image* findImage(const std::string& name) {
    auto it = images().find(name);
    return it == images().end() ? nullptr : &it->second;
}

void clearImages() { images().clear(); }

}  // namespace plk::ui
