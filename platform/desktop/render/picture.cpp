/*
 * Converts between PNG files and pictures held as R, G, B, A bytes, rows from the top down without
 * padding. savePng encodes into a string first and hands it to writeWholeFile only when complete,
 * so a failed encoding never reaches the path. It reports failures on stderr, while loadPng just
 * returns nullopt.
 */
#include "platform/draw/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/output_file.h"

namespace plk {

namespace {

// An SDL stream that appends what is written to a string, so the PNG is made in
// memory and reaches the disk through one checked write.
SDL_RWops* growingStream(std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    // Only a pointer is kept: the string must outlive the stream.
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(static_cast<std::string*>(c->hidden.unknown.data1)->size()); };
    // Nothing moves, as writes append: asking for the current position or the end gives the size,
    // whatever the offset, and seeking from the start is refused.
    rw->seek = [](SDL_RWops* c, Sint64, int whence) -> Sint64 {
        auto* s = static_cast<std::string*>(c->hidden.unknown.data1);
        return whence == RW_SEEK_END || whence == RW_SEEK_CUR ? Sint64(s->size()) : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
        return n;
    };
    // Frees the stream alone; the string with the finished PNG stays with the caller.
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

}  // namespace

std::uint32_t Picture::at(int x, int y) const {
    // Outside the picture the answer is 0, the same as a fully transparent black pixel.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    // Packed as 0xRRGGBBAA: bytes 255, 128, 0, 255 give 0xFF8000FF.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool savePng(const Picture& pic, const std::string& path) {
    // The surface below reads the pixels unchecked, so the byte count must match exactly: 3 by 2
    // pixels need 24.
    if (pic.width <= 0 || pic.height <= 0 || pic.rgba.size() != size_t(pic.width) * size_t(pic.height) * 4) {
        std::fprintf(stderr, "plinkora: no picture to write to %s.\n", path.c_str());
        return false;
    }
    // The surface borrows the picture's pixels without copying them, and freeing it leaves them
    // alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pic.rgba.data()), pic.width,
                                                        pic.height, 32, pic.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        std::fprintf(stderr, "plinkora: cannot write the picture %s (%s).\n", path.c_str(), SDL_GetError());
        return false;
    }
    std::string png;
    SDL_RWops* out = growingStream(png);
    // freedst hands the stream over to the call, so it is not closed here.
    bool ok = out && IMG_SavePNG_RW(s, out, /*freedst=*/1) == 0;
    SDL_FreeSurface(s);
    if (!ok) {
        std::fprintf(stderr, "plinkora: cannot make the picture for %s (%s).\n", path.c_str(), IMG_GetError());
        return false;
    }
    std::string why;
    if (!writeWholeFile(path, png, why)) {
        std::fprintf(stderr, "plinkora: cannot write the picture %s (%s).\n", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

std::optional<Picture> loadPng(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return std::nullopt;
    // Whatever format the file has, palette or no alpha included, becomes four bytes a pixel.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return std::nullopt;
    Picture pic;
    pic.width = s->w;
    pic.height = s->h;
    pic.rgba.resize(size_t(s->w) * size_t(s->h) * 4);
    SDL_LockSurface(s);
    // Copied row by row, because a surface's pitch may be larger than width * 4.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&pic.rgba[size_t(y) * size_t(s->w) * 4], static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                    size_t(s->w) * 4);
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return pic;
}


}  // namespace plk
