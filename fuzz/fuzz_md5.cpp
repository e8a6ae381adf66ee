// The game's MD5 on arbitrary bytes, checked against OpenSSL's for every input:
// the digest of the bytes, its lower-case text, and the signer's digest of the
// low bytes of the text's code units. The UTF-8 decoding is checked on its own:
// a text it decodes without a replacement encodes back to the same bytes.
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "state/md5.h"

namespace {

[[noreturn]] void fault(const char* what, std::string_view ours, std::string_view theirs) {
    std::fprintf(stderr, "fuzz_md5: %s: ours %.*s, OpenSSL's %.*s\n", what, int(ours.size()), ours.data(),
                 int(theirs.size()), theirs.data());
    std::abort();
}

std::string opensslHex(const unsigned char* bytes, std::size_t size, bool upper) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes, size, md, &len, EVP_md5(), nullptr) != 1 || len != 16) std::abort();
    const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 0xf];
    }
    return out;
}

// UTF-16 back to UTF-8, written plainly for the check.
std::string utf8Of(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xd800 && cp <= 0xdbff && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] <= 0xdfff)
            cp = 0x10000 + ((cp - 0xd800) << 10) + (text[++i] - 0xdc00);
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xc0 | cp >> 6), out += char(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += char(0xe0 | cp >> 12), out += char(0x80 | ((cp >> 6) & 0x3f)), out += char(0x80 | (cp & 0x3f));
        } else {
            out += char(0xf0 | cp >> 18), out += char(0x80 | ((cp >> 12) & 0x3f));
            out += char(0x80 | ((cp >> 6) & 0x3f)), out += char(0x80 | (cp & 0x3f));
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string theirs = opensslHex(data, size, true);
    const std::string ours = plk::MD5::compute(data, size).ToString();
    if (ours != theirs) fault("digest of the bytes", ours, theirs);
    const std::string lower = plk::MD5::lowerHex(text);
    if (lower != opensslHex(data, size, false)) fault("lower-case text", lower, opensslHex(data, size, false));

    plk::MD5::MD5 signer;
    signer.Value(text);
    const std::u16string& units = signer.Value();
    std::string low(units.size(), '\0');
    for (std::size_t i = 0; i < units.size(); ++i) low[i] = char(units[i] & 0xff);
    const std::string signerTheirs = opensslHex(reinterpret_cast<const unsigned char*>(low.data()), low.size(), true);
    if (signer.FingerPrint() != signerTheirs) fault("signer's fingerprint", signer.FingerPrint(), signerTheirs);
    if (units != plk::MD5::utf16FromUtf8(text)) fault("signer's text", "", "");

    if (units.size() > size) fault("decoding grew the text", "", "");
    if (units.find(u'\ufffd') == std::u16string::npos && utf8Of(units) != text)
        fault("a text decoded without a replacement does not encode back", utf8Of(units), text);
    return 0;
}
