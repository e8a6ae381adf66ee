#pragma once
// The game's own MD5 (RFC 1321). The saved records are signed with it: assign the
// signed text to `Value`, read the 32 upper-case hex digits from `FingerPrint`.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plk::MD5 {

// The standard initial words of the digest.
struct MD5InitializerConstant {
    static constexpr std::uint32_t A = 0x67452301u;
    static constexpr std::uint32_t B = 0xefcdab89u;
    static constexpr std::uint32_t C = 0x98badcfeu;
    static constexpr std::uint32_t D = 0x10325476u;
};

struct MD5Helper {
    static constexpr std::uint32_t RotateLeft(std::uint32_t x, int n) {
        return (x << n) | (x >> (32 - n));
    }
    // The text form prints each word with its bytes in memory (little-endian) order.
    static constexpr std::uint32_t ReverseByte(std::uint32_t x) {
        return (x >> 24) | ((x >> 8) & 0x0000ff00u) | ((x << 8) & 0x00ff0000u) | (x << 24);
    }
};

struct Digest {
    std::uint32_t A = MD5InitializerConstant::A;
    std::uint32_t B = MD5InitializerConstant::B;
    std::uint32_t C = MD5InitializerConstant::C;
    std::uint32_t D = MD5InitializerConstant::D;

    // 32 upper-case hexadecimal digits, A first.
    std::string ToString() const;
};

// The digest of a byte string.
Digest compute(const unsigned char* bytes, std::size_t size);

class MD5 {
public:
    // Assigning computes the digest at once. Each character (UTF-8 is decoded to
    // 16-bit code units) gives one byte: the low 8 bits of its code unit.
    void Value(std::string_view text);
    void Value(std::u16string_view text);
    const std::u16string& Value() const { return value_; }

    std::string FingerPrint() const { return digest_.ToString(); }
    const Digest& digest() const { return digest_; }

private:
    std::u16string value_;
    Digest digest_ = compute(nullptr, 0);
};

// The UTF-8 text decoded to 16-bit code units; a malformed sequence gives U+FFFD.
std::u16string utf16FromUtf8(std::string_view utf8);

// 32 lower-case hex digits of the MD5 of the bytes as they are (UTF-8 text).
std::string lowerHex(std::string_view bytes);

}  // namespace plk::MD5
