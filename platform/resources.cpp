/*
 * Turns a resource path into a clip of 16-bit samples. The path is first brought to one spelling,
 * which serves both as the cache key and as the file name under the root. WAV headers are walked
 * through a read callback, so one parser serves a file on disk and bytes in memory. A clip from a
 * WAV file keeps only its layout and goes back to the file for each read, while one decoded from
 * memory is converted whole; Ogg files are handed to the Vorbis decoder.
 */
#include "platform/resources.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>

#include "platform/vorbis_decoder.h"

namespace plk {

// Splits at either separator and joins the parts with '/', so "sfx\gem" and "sfx/gem" both give
// "sfx/gem" and share one cache entry.
std::optional<std::string> Resources::normalise(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.front() == '\\') return std::nullopt;
    // "C:\..." is absolute where backslash paths come from.
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) return std::nullopt;
    std::string out;
    out.reserve(p.size());
    size_t start = 0;
    // The `<=` gives a trailing separator its empty last part: for "a/" start reaches 2, the size,
    // and the path is refused.
    while (start <= p.size()) {
        size_t end = p.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = p.size();
        std::string_view part = p.substr(start, end - start);
        // A NUL inside a name would end it early at fopen, which would then open another file than
        // the one checked.
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
            return std::nullopt;
        if (!out.empty()) out += '/';
        out += part;
        start = end + 1;
    }
    return out;
}

namespace {

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would run
    // into the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
bool tagIs(const std::uint8_t* p, const char* tag) { return std::equal(p, p + 4, tag); }

constexpr std::uint32_t kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE;
// The first read of a file: enough for the headers that writers put before the samples.
constexpr size_t kHeadBlock = 4096;

// Where the samples of a WAV file are and how they are stored.
struct WavLayout {
    bool isFloat = false;
    std::uint32_t channels = 0, rate = 0, width = 0;  // width: bytes a sample
    // `dataAt` is a byte offset from the start of the file; a frame is one sample for each
    // channel.
    size_t dataAt = 0, frames = 0;
    size_t frameBytes() const { return size_t(width) * channels; }
};

// Reads n bytes at pos; false when they are not all there.
using ReadAt = std::function<bool(size_t pos, size_t n, std::uint8_t* out)>;

// `n` is the size of the whole file, and `readAt` is asked only for ranges inside it. The format
// and data chunks may come in either order, others are skipped, and of a repeated chunk the last
// one counts.
std::optional<WavLayout> parseWav(size_t n, const ReadAt& readAt) {
    std::uint8_t riff[12];
    if (n < 12 || !readAt(0, 12, riff) || !tagIs(riff, "RIFF") || !tagIs(riff + 8, "WAVE")) return std::nullopt;

    std::uint32_t format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFmt = false, haveData = false;
    size_t dataAt = 0, dataLen = 0;
    // The RIFF size is often wrong; walk the chunks by their own sizes.
    for (size_t pos = 12; pos + 8 <= n;) {
        std::uint8_t c[8];
        if (!readAt(pos, 8, c)) return std::nullopt;
        // The loop condition leaves room for the 8 header bytes, so `avail` cannot wrap below
        // zero.
        const size_t len = le32(c + 4), body = pos + 8, avail = n - body;
        if (tagIs(c, "fmt ")) {
            std::uint8_t f[26] = {};
            if (len < 16 || len > avail || !readAt(body, std::min<size_t>(len, sizeof f), f)) return std::nullopt;
            format = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            bits = le16(f + 14);
            // The extensible form carries its real format code in the first two bytes of the GUID
            // at offset 24.
            if (format == kFormatExtensible && len >= 26) format = le16(f + 24);
            haveFmt = true;
        } else if (tagIs(c, "data")) {
            // Writers that stream cannot go back to fix the size: take what is there.
            dataAt = body;
            // A size of 0xFFFFFFFF with 1000 bytes left gives 1000.
            dataLen = std::min(len, avail);
            haveData = true;
        }
        // A chunk that claims more than is left must be the last; what was taken from it above
        // still counts.
        if (len > avail) break;
        // Chunks are padded to an even length: one of 5 bytes moves the walk on by 8 + 5 + 1 = 14.
        pos = body + len + (len & 1);
    }
    if (!haveFmt || !haveData) return std::nullopt;
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == kFormatFloat && bits == 32;
    // Refusing zero channels here also keeps the division by the frame size below from dividing by
    // zero.
    if ((!pcm && !flt) || channels < 1 || channels > 2 || rate < 1 || rate > 768000) return std::nullopt;
    WavLayout w;
    w.isFloat = flt;
    w.channels = channels;
    w.rate = rate;
    w.width = bits / 8;
    w.dataAt = dataAt;
    // An incomplete last frame is dropped: 1003 bytes of 16-bit stereo give 250 frames.
    w.frames = dataLen / w.frameBytes();
    return w;
}

template <class Convert>
void convertEach(const std::uint8_t* s, size_t width, size_t count, std::int16_t* out, Convert convert) {
    for (size_t i = 0; i < count; ++i, s += width) out[i] = convert(s);
}

// `count` stored samples at `s` as 16-bit ones.
void convert(const WavLayout& w, const std::uint8_t* s, size_t count, std::int16_t* out) {
    if (w.isFloat) {
        convertEach(s, 4, count, out, [](const std::uint8_t* p) {
            float v = std::bit_cast<float>(le32(p));
            // std::clamp lets a NaN through, and lrint has no defined result for one.
            if (std::isnan(v)) v = 0.0f;
            return static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        });
        return;
    }
    switch (w.width) {
        case 1:
            // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            convertEach(s, 1, count, out, [](const std::uint8_t* p) { return std::int16_t((int(p[0]) - 128) * 256); });
            break;
        case 2:
            convertEach(s, 2, count, out, [](const std::uint8_t* p) { return std::int16_t(le16(p)); });
            break;
        default: {  // the top 16 bits
            // Bytes are stored lowest first, so 24-bit samples skip one byte and 32-bit ones two;
            // the low bits are cut off, not rounded.
            const size_t top = w.width - 2;
            convertEach(s, w.width, count, out, [top](const std::uint8_t* p) { return std::int16_t(le16(p + top)); });
        }
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// fseek takes a long, so an offset beyond its range is refused instead of wrapping. A short read
// counts as a failure.
bool readFileAt(std::FILE* f, size_t pos, size_t n, void* out) {
    return pos <= size_t(std::numeric_limits<long>::max()) && std::fseek(f, long(pos), SEEK_SET) == 0 &&
           std::fread(out, 1, n, f) == n;
}

// The samples of a WAV file, read from it whenever they are asked for.
class WavFile final : public SampleSource {
public:
    WavFile(std::string file, std::string clip, WavLayout layout)
        : file_(std::move(file)), clip_(std::move(clip)), layout_(layout) {}

    // `out` must have room for `frames` times the channel count. A request across the end is
    // shortened: with 100 frames, asking for 20 from 90 gives 10. The file is open only during the
    // call, and 0 means either the end or a failed read.
    size_t read(size_t first, size_t frames, std::int16_t* out) const override {
        if (first >= layout_.frames) return 0;
        frames = std::min(frames, layout_.frames - first);
        const size_t bytes = frames * layout_.frameBytes(), at = layout_.dataAt + first * layout_.frameBytes();
        File f(std::fopen(file_.c_str(), "rb"));
        bool ok = false;
        // On a little-endian machine 16-bit samples already have their memory layout, so they go
        // straight into `out` with no buffer between.
        if (f && !layout_.isFloat && layout_.width == 2 && std::endian::native == std::endian::little) {
            ok = readFileAt(f.get(), at, bytes, out);  // already what the players take
        } else if (f) {
            std::vector<std::uint8_t> raw(bytes);
            ok = readFileAt(f.get(), at, bytes, raw.data());
            if (ok) convert(layout_, raw.data(), frames * layout_.channels, out);
        }
        if (ok) return frames;
        if (!reported_) {
            reported_ = true;
            std::cerr << "plinkora: sound clip \"" << clip_ << "\" could not be read from " << file_
                      << "; it plays silent\n";
        }
        return 0;
    }

private:
    std::string file_, clip_;
    WavLayout layout_;
    // Mutable because read() is const; it limits the message to one for each clip object.
    mutable bool reported_ = false;
};

}  // namespace

// Failures are cached as null as well, so a missing sound costs one look at the disk and one
// message; a file added later is not noticed by this object.
ClipPtr Resources::loadClip(std::string_view resourcePath) {
    auto norm = normalise(resourcePath);
    if (!norm) {
        // A refused path has no normalised form to cache under, so it is remembered as given;
        // `second` is true only the first time.
        if (refused_.emplace(resourcePath).second)
            std::cerr << "plinkora: sound clip \"" << resourcePath
                      << "\" refused: not a path inside the assets folder\n";
        return nullptr;
    }
    if (auto it = cache_.find(*norm); it != cache_.end()) return it->second;

    std::shared_ptr<AudioClip> clip;
    std::string why;
    if (root_.empty()) {
        why = "no assets folder is set";
    } else {
        // The game's own sounds are Ogg Vorbis; a WAV of the same name comes first.
        const std::string base = root_ + "/" + *norm, file = base + ".wav", ogg = base + ".ogg";
        std::error_code ec;
        File f;
        size_t size = 0;
        if (std::filesystem::is_regular_file(file, ec)) {
            // When the size or the open fails, `f` stays null and the Ogg file gets its turn. A
            // WAV that opens but does not parse is a failure, with no such second try.
            size = static_cast<size_t>(std::filesystem::file_size(file, ec));
            if (!ec) f.reset(std::fopen(file.c_str(), "rb"));
        }
        if (!f && std::filesystem::is_regular_file(ogg, ec)) {
            clip = openVorbisClip(ogg, *norm, why);
        } else if (!f) {
            why = file + " (or " + ogg + ") is missing or cannot be read";
        } else {
            // One block holds the headers; a chunk beyond it is read where it lies.
            std::vector<std::uint8_t> head(std::min(size, kHeadBlock));
            // Cut to what was really read, so the callback below never copies bytes that did not
            // arrive.
            head.resize(std::fread(head.data(), 1, head.size(), f.get()));
            auto layout = parseWav(size, [&](size_t pos, size_t n, std::uint8_t* out) {
                // A chunk header at 5000 lies outside the 4096-byte block and is fetched from the
                // file.
                if (pos + n > head.size()) return readFileAt(f.get(), pos, n, out);
                std::memcpy(out, head.data() + pos, n);
                return true;
            });
            if (layout)
                clip = std::make_shared<AudioClip>(int(layout->rate), int(layout->channels), layout->frames,
                                                   std::make_shared<WavFile>(file, *norm, *layout));
            else
                why = file + " is not a PCM or float WAV file";
        }
    }
    if (clip) clip->path = *norm;
    else std::cerr << "plinkora: sound clip \"" << *norm << "\" not loaded: " << why << "; it plays silent\n";
    return cache_[*norm] = clip;
}

std::shared_ptr<AudioClip> Resources::decodeWav(const std::vector<std::uint8_t>& bytes) {
    auto layout = parseWav(bytes.size(), [&](size_t pos, size_t n, std::uint8_t* out) {
        std::memcpy(out, bytes.data() + pos, n);  // the walk never asks past the end
        return true;
    });
    if (!layout) return nullptr;
    std::vector<std::int16_t> samples(layout->frames * layout->channels);
    // The parser has capped the frame count by the bytes present, so this stays inside `bytes`.
    convert(*layout, bytes.data() + layout->dataAt, samples.size(), samples.data());
    return std::make_shared<AudioClip>(int(layout->rate), int(layout->channels), std::move(samples));
}

}  // namespace plk
