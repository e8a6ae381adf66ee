/*
 * Computes MD5 digests and prints them as hex. The block function transform is driven by compute,
 * which takes raw bytes and adds the padding. Two routes lead there: MD5::Value decodes UTF-8 to
 * 16-bit units and hashes one byte per unit, while lowerHex hashes the UTF-8 bytes as they stand.
 * For ASCII text both give the same digest, apart from letter case; beyond ASCII they differ, so
 * one cannot replace the other for existing signatures.
 */
#include "state/md5.h"

#include <array>
#include <vector>

namespace plk::MD5 {
namespace {

// Per-round shift amounts and the sine table of RFC 1321, section 3.4.
constexpr std::array<int, 64> kShift = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr std::array<std::uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Mixes one 64-byte block into the running digest. The words are assembled byte by byte, lowest
// first, so the result does not depend on the machine's byte order. The local e holds the digest's
// D word, as d is already the digest.
void transform(Digest& d, const unsigned char* block) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
               std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
    std::uint32_t a = d.A, b = d.B, c = d.C, e = d.D;
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        // The quarter of the 64 steps picks the mixing function f and the message word g. Step 17
        // is in the second quarter and reads word (5 * 17 + 1) % 16 = 6.
        switch (i / 16) {
            case 0: f = (b & c) | (~b & e); g = i; break;
            case 1: f = (e & b) | (~e & c); g = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ e; g = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~e); g = (7 * i) % 16; break;
        }
        // The words move along one place per step. The old e is kept aside because a is still
        // needed for the new b and can only be overwritten last.
        const std::uint32_t next = e;
        e = c;
        c = b;
        b = b + MD5Helper::RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = next;
    }
    d.A += a;
    d.B += b;
    d.C += c;
    d.D += e;
}

}  // namespace

// A null pointer is fine with size 0, since no byte is then read; a default MD5 object gets its
// digest that way.
Digest compute(const unsigned char* bytes, std::size_t size) {
    Digest d;
    std::size_t whole = size / 64 * 64;
    for (std::size_t off = 0; off < whole; off += 64) transform(d, bytes + off);

    // Padding: a 1 bit, zeros up to 56 mod 64, then the bit length, little-endian.
    unsigned char tail[128] = {};
    const std::size_t rest = size - whole;
    for (std::size_t i = 0; i < rest; ++i) tail[i] = bytes[whole + i];
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 length bytes must fit after the rest. With 55 bytes left over they
    // end exactly at 64; with 56 the length no longer fits and a second block is needed.
    const std::size_t tailSize = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8u;
    for (int i = 0; i < 8; ++i) tail[tailSize - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    transform(d, tail);
    if (tailSize == 128) transform(d, tail + 64);
    return d;
}

std::string Digest::ToString() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(32);
    for (std::uint32_t w : {A, B, C, D}) {
        // Turning the bytes round first lets the loop print from the top digit down: the word
        // 0x67452301 comes out as "01234567".
        const std::uint32_t r = MD5Helper::ReverseByte(w);
        for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(r >> shift) & 0xf];
    }
    return out;
}

std::u16string utf16FromUtf8(std::string_view s) {
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The number of continuation bytes the lead byte calls for; -1 stays for a byte that
        // cannot start a sequence.
        int extra = -1;
        std::uint32_t cp = 0;
        if (c < 0x80) { extra = 0; cp = c; }
        else if ((c & 0xe0) == 0xc0) { extra = 1; cp = c & 0x1f; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; cp = c & 0x0f; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; cp = c & 0x07; }
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xc0) == 0x80;
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (ok && (cp < kMin[extra] || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff)) ok = false;
        // Only one byte is skipped, so decoding resumes right after the bad lead byte. A text
        // ending in the cut-off sequence E2 82 gives two U+FFFD, one for each byte.
        if (!ok) {
            out += u'\ufffd';
            ++i;
            continue;
        }
        // Values past 16 bits become a surrogate pair: U+1F600 leaves 0xF600 after the subtraction
        // and gives D83D, DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xd800 + (cp >> 10));
            out += static_cast<char16_t>(0xdc00 + (cp & 0x3ff));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The high half of each unit is dropped before hashing, so U+00FC contributes the byte FC and
// U+20AC the byte AC. Text and digest are replaced together and stay in step.
void MD5::Value(std::u16string_view text) {
    value_.assign(text);
    std::vector<unsigned char> bytes(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<unsigned char>(text[i] & 0xff);
    digest_ = compute(bytes.data(), bytes.size());
}

void MD5::Value(std::string_view text) { Value(utf16FromUtf8(text)); }

// Here U+00FC counts as its two UTF-8 bytes, C3 BC. The digits are then lowered by hand, as
// ToString gives upper case.
std::string lowerHex(std::string_view bytes) {
    std::string hex = compute(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()).ToString();
    for (char& c : hex)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return hex;
}

}  // namespace plk::MD5
