// The game's own MD5: the RFC 1321 test suite, the padding boundaries, the
// upper-case record form against the lower-case UTF-8 one, and how text becomes bytes.
#include <gtest/gtest.h>

#include <string>

#include "state/md5.h"

using namespace plk;

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string fingerPrint(std::string_view text) {
    MD5::MD5 m;
    m.Value(text);
    return m.FingerPrint();
}

struct Vector {
    std::string input;
    const char* hex;  // lower case, as the RFC prints it
};

// RFC 1321, appendix A.5, plus message lengths around the 56- and 64-byte padding edges.
const Vector kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
    {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
    {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
};

TEST(Md5, KnownDigestsInBothForms) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE("length " + std::to_string(v.input.size()));
        EXPECT_EQ(fingerPrint(v.input), upper(v.hex));
        EXPECT_EQ(MD5::lowerHex(v.input), v.hex);
    }
}

TEST(Md5, DigestWordsAndTheirTextForm) {
    // A fresh digest holds the initial words; its text is their bytes in memory order.
    MD5::Digest fresh;
    EXPECT_EQ(fresh.A, MD5::MD5InitializerConstant::A);
    EXPECT_EQ(fresh.D, MD5::MD5InitializerConstant::D);
    EXPECT_EQ(fresh.ToString(), "0123456789ABCDEFFEDCBA9876543210");

    EXPECT_EQ(MD5::MD5Helper::ReverseByte(0x12345678u), 0x78563412u);
    EXPECT_EQ(MD5::MD5Helper::RotateLeft(0x80000001u, 1), 0x00000003u);

    // The digest of "abc" begins 90 01 50 98, so its first word reads 0x98500190.
    MD5::MD5 m;
    m.Value("abc");
    EXPECT_EQ(m.digest().A, 0x98500190u);
}

TEST(Md5, ValueKeepsTheTextAndReassigningRecomputes) {
    MD5::MD5 m;
    EXPECT_EQ(m.FingerPrint(), "D41D8CD98F00B204E9800998ECF8427E");  // nothing assigned: the empty text
    m.Value("0");
    EXPECT_EQ(m.FingerPrint(), "CFCD208495D565EF66E7DFF9F98764DA");
    EXPECT_EQ(m.Value(), u"0");
    m.Value("12");
    EXPECT_EQ(m.FingerPrint(), "C20AD4D76FE97759AA27A0C99BFF6710");
}

TEST(Md5, EachCodeUnitGivesItsLowByteWhileMd5HashesUtf8) {
    struct Case {
        const char* utf8;
        const char* codeUnitDigest;  // of the low bytes of the UTF-16 code units
        const char* utf8Digest;      // of the UTF-8 bytes
    };
    const Case cases[] = {
        // U+00E4: one code unit 0x00E4 -> byte E4; UTF-8 C3 A4.
        {"\xc3\xa4", "C15BCC5577F9FADE4B4A3256190A59B0", "8419b71c87a225a2c70b50486fbee545"},
        // U+20AC: code unit 0x20AC -> byte AC.
        {"\xe2\x82\xac", "20A7F30FB9F8E145422B66B3D4F4DA70", nullptr},
        // U+1F600: surrogates D83D DE00 -> bytes 3D 00.
        {"\xf0\x9f\x98\x80", "C151C5FA0F424DBF71E349896C45EC16", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(fingerPrint(c.utf8), c.codeUnitDigest);
        if (c.utf8Digest) {
            EXPECT_EQ(MD5::lowerHex(c.utf8), c.utf8Digest);
        }
    }
    // Assigning the same text as code units gives the same digest.
    MD5::MD5 m;
    m.Value(std::u16string(u"\u00e4"));
    EXPECT_EQ(m.FingerPrint(), "C15BCC5577F9FADE4B4A3256190A59B0");
}

TEST(Md5, MalformedUtf8BecomesReplacementCharacters) {
    // A lone continuation byte, a truncated sequence, an overlong slash, an encoded surrogate.
    for (const char* bad : {"\x80", "\xc3", "\xc0\xaf", "\xed\xa0\x80"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(bad)));
        const std::u16string units = MD5::utf16FromUtf8(bad);
        ASSERT_FALSE(units.empty());
        for (char16_t u : units) EXPECT_EQ(u, u'\ufffd');
    }
    EXPECT_EQ(MD5::utf16FromUtf8("a\xc3" "b"), u"a\ufffdb");  // the next character survives
}

}  // namespace
