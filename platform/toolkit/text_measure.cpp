/*
 * Measures and wraps UTF-8 text, with a measurer installed per engine or a fixed estimate when
 * there is none. wrapText() takes its widths from the measurer it is given and cuts overlong words
 * at code point borders found by nextCodePoint(). Installing a different measurer raises a
 * generation number, by which cached layouts notice that they are out of date.
 */
#include "platform/toolkit/text_measure.h"

#include <cstdint>

#include "platform/extensions.h"

namespace plk::ui {
namespace {

// Decodes one code point at s[i] and advances i; an invalid byte reads as itself.
std::uint32_t nextCodePoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The leading bits give the length; 0 marks a byte that cannot start a character, such as a
    // continuation byte.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) { ++i; return b; }
    // Keeps the payload bits of the first byte. For C3 9F the mask is 0x1F, leaving 3, and the
    // next byte adds its low six bits: 3 * 64 + 31 = 0xDF.
    std::uint32_t cp = len == 1 ? b : b & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        // Only the first byte is consumed, so decoding resumes at the byte that broke the sequence
        // and loses no valid character there.
        if ((c & 0xC0) != 0x80) { ++i; return b; }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += len;
    return cp;
}

// Width of one character in ems, by rough classes of a sans-serif face.
float emWidth(std::uint32_t cp) {
    if (cp == ' ') return 0.32f;
    if (cp < 0x80) {
        const char c = static_cast<char>(cp);
        switch (c) {
            case 'i': case 'j': case 'l': case '.': case ',': case ':': case ';': case '\'':
            case '!': case '|': return 0.28f;
            case 'f': case 't': case 'r': case 'I': case '(': case ')': case '-': return 0.38f;
            case 'm': case 'w': case 'M': case 'W': return 0.86f;
            default: break;
        }
        if (c >= 'A' && c <= 'Z') return 0.68f;
        if (c >= '0' && c <= '9') return 0.6f;
        return 0.56f;
    }
    if (cp == 0x00DF) return 0.6f;                 // ß
    if (cp >= 0x00C0 && cp <= 0x00DE) return 0.68f;  // accented capitals
    return 0.56f;
}

// The engine's measurer; an engine that never had one set uses the estimate.
struct InstalledMeasurer {
    explicit InstalledMeasurer(Engine&) {}
    std::shared_ptr<const TextMeasurer> measurer;
    // Starts at the 1 that textMeasurerGeneration() reports without a slot, so merely creating the
    // slot makes no layout stale. Label uses 0 for having no engine, so this must not start there.
    unsigned generation = 1;
};

// Splits off the longest prefix of `word` that fits `limit` (at least one character).
size_t fittingPrefix(std::string_view word, float sizePx, bool bold, float limit, const TextMeasurer& m) {
    size_t i = 0, best = 0;
    while (i < word.size()) {
        size_t j = i;
        nextCodePoint(word, j);
        // Measures the whole prefix each time, not a sum of characters. The first character is
        // taken whatever its width, so a caller cutting in a loop always advances.
        if (best > 0 && m.width(word.substr(0, j), sizePx, bold) > limit) break;
        best = j;
        i = j;
    }
    return best;
}

}  // namespace

float ApproximateTextMeasurer::width(std::string_view utf8, float sizePx, bool bold) const {
    float em = 0.0f;
    for (size_t i = 0; i < utf8.size();) em += emWidth(nextCodePoint(utf8, i));
    return em * sizePx * (bold ? 1.08f : 1.0f);
}

const TextMeasurer& approximateTextMeasurer() {
    static const ApproximateTextMeasurer estimate;  // stateless: nothing to share between engines
    return estimate;
}

void setTextMeasurer(Engine& engine, std::shared_ptr<const TextMeasurer> m) {
    auto& slot = extension<InstalledMeasurer>(engine);
    if (slot.measurer == m) return;  // the same one again changes no layout
    slot.measurer = std::move(m);
    ++slot.generation;
}

const TextMeasurer& textMeasurer(const Engine& engine) {
    const auto* slot = findExtension<InstalledMeasurer>(engine);
    // Looks the slot up without creating it; a null measurer in it also means the estimate.
    return slot && slot->measurer ? *slot->measurer : approximateTextMeasurer();
}

unsigned textMeasurerGeneration(const Engine& engine) {
    const auto* slot = findExtension<InstalledMeasurer>(engine);
    return slot ? slot->generation : 1;
}

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) nextCodePoint(s, i);
    return n;
}

std::vector<std::string> wrapText(std::string_view text, float sizePx, bool bold, float wrapWidth,
                                  const TextMeasurer& m) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // Drops the carriage return of a "\r\n" break, which would otherwise be measured as a
        // character.
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (wrapWidth <= 0.0f) {
            lines.emplace_back(para);
        } else {
            std::string line;
            size_t p = 0;
            bool any = false;
            // The end itself is included, so an empty paragraph still makes one empty line and a
            // trailing space is kept.
            while (p <= para.size()) {
                size_t sp = para.find(' ', p);
                if (sp == std::string_view::npos) sp = para.size();
                std::string_view word = para.substr(p, sp - p);
                // `any` tells an empty first word from no word yet, so leading spaces survive. The
                // space at which a line wraps is dropped.
                std::string candidate = line.empty() && !any ? std::string(word) : line + " " + std::string(word);
                // By the estimate at size 10, "aa bb" is 11.2 + 3.2 + 11.2 = 25.6 wide, so a width
                // of 20 gives "aa" and "bb".
                if (!any || m.width(candidate, sizePx, bold) <= wrapWidth) {
                    line = std::move(candidate);
                    any = true;
                } else {
                    lines.push_back(line);
                    line = std::string(word);
                }
                // A single word wider than the line is cut between characters.
                while (m.width(line, sizePx, bold) > wrapWidth) {
                    const size_t cut = fittingPrefix(line, sizePx, bold, wrapWidth, m);
                    // A single character wider than the line stays whole; cutting on would never
                    // end.
                    if (cut >= line.size()) break;
                    lines.push_back(line.substr(0, cut));
                    // The rest stays in `line`, so the next word can still join the tail of a cut
                    // one.
                    line.erase(0, cut);
                }
                p = sp + 1;
            }
            lines.push_back(line);
        }
        // Tested after the line is added, so empty text gives one empty line and a final "\n" adds
        // one more.
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace plk::ui
