#include "platform/toolkit/number_format.h"

#include <cstdio>
#include <fmt/format.h>

#include "platform/extensions.h"

namespace plk::ui {
namespace {

// Groups of three with a fixed separator: our own English and German rules,
// so the result never depends on the locale data a machine has installed.
class FixedGrouping : public std::numpunct<char> {
public:
    explicit FixedGrouping(char sep) : sep_(sep) {}

protected:
    char do_thousands_sep() const override { return sep_; }
    std::string do_grouping() const override { return "\3"; }
    char do_decimal_point() const override { return sep_ == '.' ? ',' : '.'; }

private:
    char sep_;
};

std::locale fixedLocale(char sep) { return std::locale(std::locale::classic(), new FixedGrouping(sep)); }

// The system's locale when it groups digits with a plain ASCII separator.
std::locale systemLocale() {
    try {
        std::locale sys("");
        const auto& np = std::use_facet<std::numpunct<char>>(sys);
        const unsigned char sep = static_cast<unsigned char>(np.thousands_sep());
        const std::string grouping = np.grouping();
        if (!grouping.empty() && grouping[0] > 0 && sep != 0 && sep < 0x80) return sys;
    } catch (const std::exception&) {
        std::fprintf(stderr, "plinkora: the system locale is not available; numbers use English grouping\n");
    }
    return fixedLocale(',');
}

// An engine's grouping, read from the system when first needed.
struct Grouping {
    explicit Grouping(Engine&) {}
    NumberLocale which = NumberLocale::System;
    std::locale loc = systemLocale();
};

}  // namespace

void setNumberLocale(Engine& engine, NumberLocale which) {
    Grouping& s = extension<Grouping>(engine);
    s.which = which;
    switch (which) {
        case NumberLocale::System: s.loc = systemLocale(); break;
        case NumberLocale::English: s.loc = fixedLocale(','); break;
        case NumberLocale::German: s.loc = fixedLocale('.'); break;
    }
}

NumberLocale numberLocale(Engine& engine) { return extension<Grouping>(engine).which; }
const std::locale& numberFormatLocale(Engine& engine) { return extension<Grouping>(engine).loc; }

std::string formatGrouped(Engine& engine, std::int64_t value) {
    // The magnitude as unsigned, so the most negative value does not overflow.
    const std::uint64_t mag = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = fmt::format(numberFormatLocale(engine), "{:L}", mag);
    if (mag < 10) digits.insert(0, 1, '0');
    return value < 0 ? "-" + digits : digits;
}

std::string formatTwoDigits(std::int64_t value) {
    const std::uint64_t mag = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return fmt::format("{}{:02}", value < 0 ? "-" : "", mag);
}

}  // namespace plk::ui
