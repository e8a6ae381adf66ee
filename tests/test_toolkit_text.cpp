// Number formats of the labels and the wrapping of UTF-8 text.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/engine.h"
#include "platform/toolkit/number_format.h"
#include "platform/toolkit/text_measure.h"

using namespace plk::ui;

namespace {

// The grouping belongs to the engine, so nothing is left to reset.
struct NumberFormatTest : ::testing::Test {
    plk::Engine engine;
};

// The minus sign does not count towards the two digits, so -5 becomes "-05". INT64_MIN is in the
// table because its magnitude does not fit in an int64_t, so simply negating the value would
// overflow.
TEST_F(NumberFormatTest, GroupedAndTwoDigitPatternsInEnglishAndGerman) {
    struct Case { std::int64_t v; const char* en; const char* de; const char* twoDigits; };
    const Case cases[] = {
        {0, "00", "00", "00"},
        {5, "05", "05", "05"},
        {59, "59", "59", "59"},
        {125, "125", "125", "125"},
        {999, "999", "999", "999"},
        {1500, "1,500", "1.500", "1500"},
        {17316, "17,316", "17.316", "17316"},
        {1234567, "1,234,567", "1.234.567", "1234567"},
        {-5, "-05", "-05", "-05"},
        {-1234, "-1,234", "-1.234", "-1234"},
        {INT64_MIN, "-9,223,372,036,854,775,808", "-9.223.372.036.854.775.808", "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        // The engine keeps the chosen locale between calls, so each row sets it again before
        // formatting; otherwise the German setting of one row would carry over into the next.
        setNumberLocale(engine, NumberLocale::English);
        EXPECT_EQ(formatGrouped(engine, c.v), c.en);
        EXPECT_EQ(formatTwoDigits(c.v), c.twoDigits);
        setNumberLocale(engine, NumberLocale::German);
        EXPECT_EQ(formatGrouped(engine, c.v), c.de);
        EXPECT_EQ(formatTwoDigits(c.v), c.twoDigits);  // no grouping in "00"
    }
}

TEST_F(NumberFormatTest, SystemLocaleWithoutUsableGroupingFallsBackToEnglish) {
    const char* saved = std::getenv("LC_ALL");
    // Copied before the loop, since setenv may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    for (const char* name : {"C", "POSIX", "xx_NOWHERE.UTF-8"}) {
        SCOPED_TRACE(name);
        setenv("LC_ALL", name, 1);
        setNumberLocale(engine, NumberLocale::System);
        EXPECT_EQ(formatGrouped(engine, 1234567), "1,234,567");
    }
    // A variable that was unset is removed again rather than left empty. The EXPECT checks above
    // do not leave the test on failure, so this is still reached.
    if (saved) setenv("LC_ALL", keep.c_str(), 1);
    else unsetenv("LC_ALL");
}

// Every character 10 pixels wide at size 20, lines 20 apart: easy to reason about.
class MonoMeasurer : public TextMeasurer {
public:
    float width(std::string_view s, float sizePx, bool) const override {
        return static_cast<float>(utf8Length(s)) * sizePx * 0.5f;
    }
    float lineHeight(float sizePx) const override { return sizePx; }
};

TEST(TextWrap, BreaksAtSpacesLineBreaksAndInsideLongWords) {
    MonoMeasurer m;
    using Lines = std::vector<std::string>;
    // A wrap of 0 means no width limit, so the text stays on one line.
    struct Case { const char* text; float wrap; Lines lines; };
    const Case cases[] = {
        // Umlauts and ß are one character each, not two bytes.
        {"Grüße aus Köln", 60.0f, {"Grüße", "aus", "Köln"}},
        {"Grüße aus Köln", 0.0f, {"Grüße aus Köln"}},
        {"Welcome!\n\nLet's go", 200.0f, {"Welcome!", "", "Let's go"}},
        {"ab\r\ncd", 200.0f, {"ab", "cd"}},
        {"Donaudampfschiff", 60.0f, {"Donaud", "ampfsc", "hiff"}},
        {"", 60.0f, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // At size 20 a character is 10 wide, so a wrap of 60 holds exactly six: the 16 letters of
        // "Donaudampfschiff" split 6, 6 and 4. "Grüße aus" would need 90, so it breaks at the
        // space, which neither line keeps.
        EXPECT_EQ(wrapText(c.text, 20.0f, false, c.wrap, m), c.lines);
    }
}

TEST(TextWrap, InstalledMeasurerIsUsedAndResetRestoresTheDefault) {
    plk::Engine engine;
    const unsigned before = textMeasurerGeneration(engine);
    setTextMeasurer(engine, std::make_shared<MonoMeasurer>());
    // Three characters at 10 each give 30; counting the six bytes would give 60.
    EXPECT_FLOAT_EQ(textMeasurer(engine).width("äöü", 20.0f, false), 30.0f);
    EXPECT_NE(textMeasurerGeneration(engine), before);
    setTextMeasurer(engine, nullptr);
    // Casting the address makes a mismatch yield null, where a reference cast would throw.
    EXPECT_NE(dynamic_cast<const ApproximateTextMeasurer*>(&textMeasurer(engine)), nullptr);
    // The estimate treats a multi-byte letter like a letter, not like several.
    EXPECT_NEAR(textMeasurer(engine).width("ö", 20.0f, false), textMeasurer(engine).width("o", 20.0f, false), 1e-4f);
}

}  // namespace
