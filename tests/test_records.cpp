// The four signed records: what reaches the store, which edits are refused, exact
// round trips (play time included, through a real SQLite file) and the report.
#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "state/config.h"
#include "state/global_objects.h"
#include "state/md5.h"
#include "state/records.h"

using namespace plk;
namespace fs = std::filesystem;

namespace {

// Drives the signed records through the shared object's save and load calls, through the records
// functions directly and through the printed report. A record is an encoded entry beside an MD5
// signature of its plain text, so a test can edit either half in the preferences and check what a
// load then returns. The RecordsTest fixture works on an in-memory store, while the tests about
// restarts, killed runs and untouched files open a real file in a temporary folder. Files are
// written and closed in an inner block first, so that what follows sees only what was committed.
std::string md5Upper(std::string_view text) {
    std::string s = MD5::lowerHex(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Only A to F need changing, since a signature is hex digits. The result names the same digest in
// other letters, which lets a test show that the signature's case counts.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

using plk::test::readFile;

struct TempDir : plk::test::TempDir {
    TempDir() : plk::test::TempDir("plk-records") {}
};

// An engine on an in-memory store, and the shared state on it.
struct RecordsTest : ::testing::Test {
    // The order matters: members are initialised top to bottom, and both lines below use the
    // engine. A fixture object is built anew for each test, so no record carries over from one
    // test to the next.
    Engine engine;
    Preferences& prefs = engine.prefs();
    GlobalObjects* g = findOrCreateGlobalObjects(engine);
};

// Filled by position in braces, so the order score, stage, time, gems has to match loadAll and the
// expected values in the tamper cases.
struct Loaded {
    int score, stage;
    float time;
    int gems;
};

// A record that is missing or refused shows up here as its fallback: -1 for score and stage, 0 for
// time and gems.
Loaded loadAll(GlobalObjects& g) {
    return {g.loadScore(), g.loadCurrentStage(), g.loadOverallPlayingTime(), g.loadOverallGemsCollected()};
}

// Reads the entries back directly, not through the loads, so an encoding error that saving and
// loading shared would still be seen.
TEST_F(RecordsTest, WhatASaveWrites) {
    g->saveScore(0);
    g->saveCurrentStage(12);
    g->saveOverallPlayingTime(3600.5f);
    g->saveOverallGemsCollected(4321);

    // The signatures are of the plain values' texts, upper-case.
    EXPECT_EQ(prefs.getString("tmd5"), md5Upper("0"));
    EXPECT_EQ(prefs.getString("gcmd5"), md5Upper("12"));
    EXPECT_EQ(prefs.getString("tempmd5"), md5Upper("3600.5"));
    EXPECT_EQ(prefs.getString("resolutionmd5"), md5Upper("4321"));

    // Score and stage are decimal texts in string entries, the gem total an int, the time a float.
    EXPECT_EQ(prefs.kindOf("timer"), PrefKind::String);
    EXPECT_EQ(prefs.kindOf("gemcount"), PrefKind::String);
    EXPECT_EQ(prefs.kindOf("resolution"), PrefKind::Int);
    EXPECT_EQ(prefs.kindOf("temp"), PrefKind::Float);
    // The gem total and the play time are stored as numbers, yet their signatures are texts like
    // the other two.
    for (const char* sig : {"tmd5", "gcmd5", "tempmd5", "resolutionmd5"}) EXPECT_EQ(prefs.kindOf(sig), PrefKind::String);

    // The stored values are encoded, not the plain ones.
    EXPECT_NE(prefs.getString("timer"), "0");
    EXPECT_NE(prefs.getString("gemcount"), "12");
    EXPECT_NE(prefs.getInt("resolution"), 4321);
    EXPECT_NE(prefs.getFloat("temp"), 3600.5f);
}

TEST_F(RecordsTest, SignatureAndTamperCases) {
    // The expected values cover all four records, so a case also proves that damage to one leaves
    // the other three loading.
    struct Case {
        const char* name;
        std::function<void(Preferences&)> edit;  // applied after the four saves below
        Loaded expected;
    };
    // Values that differ from every fallback, so a refused record can't be mistaken for a loaded
    // one.
    const Loaded saved{5400, 12, 3600.5f, 4321};
    // An edit alters the value, the signature or the kind of an entry. In the swapped stage, for
    // instance, the entry decodes to 40 but the signature is still that of "12", so the stage
    // loads as -1.
    const Case cases[] = {
        {"untouched", [](Preferences&) {}, saved},
        {"lower-case score signature",
         [](Preferences& p) { p.setString("tmd5", lower(p.getString("tmd5"))); }, {-1, 12, 3600.5f, 4321}},
        {"score signature removed", [](Preferences& p) { p.deleteKey("tmd5"); }, {-1, 12, 3600.5f, 4321}},
        {"stage swapped for the encoding of another stage",
         [](Preferences& p) { p.setString("gemcount", records::integerText(records::encodeStage(40))); },
         {5400, -1, 3600.5f, 4321}},
        {"stage signature copied onto the score", [](Preferences& p) { p.setString("tmd5", p.getString("gcmd5")); },
         {-1, 12, 3600.5f, 4321}},
        {"signature of the encoded text",
         [](Preferences& p) { p.setString("tmd5", md5Upper(p.getString("timer"))); }, {-1, 12, 3600.5f, 4321}},
        {"gem total raised", [](Preferences& p) { p.setInt("resolution", p.getInt("resolution") + 2000); },
         {5400, 12, 3600.5f, 0}},
        {"play time doubled", [](Preferences& p) { p.setFloat("temp", p.getFloat("temp") * 2.0f); },
         {5400, 12, 0.0f, 4321}},
        {"play-time signature emptied", [](Preferences& p) { p.setString("tempmd5", ""); }, {5400, 12, 0.0f, 4321}},
        {"score stored as an int entry", [](Preferences& p) { p.setInt("timer", 5); }, {-1, 12, 3600.5f, 4321}},
        {"gem total stored as text",
         [](Preferences& p) { p.setString("resolution", std::to_string(p.getInt("resolution"))); },
         {5400, 12, 3600.5f, 0}},
        {"plain stage written with a matching signature",
         [](Preferences& p) { p.setString("gemcount", "12"); }, {5400, -1, 3600.5f, 4321}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case can leave an entry of another kind or without its signature, such as "timer" as
        // an int. Clearing all eight keys keeps that from reaching the next case.
        for (const char* k : {"timer", "tmd5", "gemcount", "gcmd5", "temp", "tempmd5", "resolution", "resolutionmd5"})
            prefs.deleteKey(k);
        g->saveScore(saved.score);
        g->saveCurrentStage(saved.stage);
        g->saveOverallPlayingTime(saved.time);
        g->saveOverallGemsCollected(saved.gems);
        // The edit has to come after the saves, which would otherwise write over it.
        c.edit(prefs);
        // Flushes the saves and the edit, so a pending write seen after the loads can only have
        // come from the loads.
        prefs.commit();

        const Loaded got = loadAll(*g);
        EXPECT_EQ(got.score, c.expected.score);
        EXPECT_EQ(got.stage, c.expected.stage);
        EXPECT_EQ(got.time, c.expected.time);
        EXPECT_EQ(got.gems, c.expected.gems);
        // Loading never repairs or removes anything.
        EXPECT_FALSE(prefs.hasPendingWrites());
    }
    // The last case leaves its entries in place, so the score is still stored after being loaded.
    EXPECT_TRUE(prefs.hasKey("timer"));
}

TEST_F(RecordsTest, FreshStoreAndTheContinuePair) {
    // Nothing has been saved yet, so these are the fallbacks for missing records, the same numbers
    // a refused record gives.
    const Loaded fresh = loadAll(*g);
    EXPECT_EQ(fresh.score, -1);
    EXPECT_EQ(fresh.stage, -1);
    EXPECT_EQ(fresh.time, 0.0f);
    EXPECT_EQ(fresh.gems, 0);

    // What the confirmed new game writes: both load, so a saved game exists.
    g->saveScore(0);
    g->saveCurrentStage(1);
    // A score of 0 must come back as 0 and not as -1, or a game just begun would look like no
    // saved game.
    EXPECT_EQ(g->loadScore(), 0);
    EXPECT_EQ(g->loadCurrentStage(), 1);

    // Only the value key decides "missing": a lone signature is not a record.
    prefs.deleteKey("resolution");
    // The signature is a correct one for "0", so a reader that began with the signature could take
    // this for a total of 0.
    prefs.setString("resolutionmd5", md5Upper("0"));
    // Asks for the state because loadOverallGemsCollected returns 0 for a missing total and for a
    // real 0 alike.
    EXPECT_EQ(records::readGems(prefs).state, records::RecordState::Missing);
}

// Covers signs, blanks, fractions, other notations, non-ASCII bytes and range. 2147483648 is one
// above INT_MAX and -2147483649 one below INT_MIN, so both must be refused and not wrapped.
TEST_F(RecordsTest, ValueTextThatIsNotADecimalIntegerLoadsAsMinusOne) {
    for (const char* text : {"", "-", "+4", " 4", "4 ", "4.0", "0x10", "1e3", "--4", "12a", "\xd9\xa3",
                             "2147483648", "-2147483649", "99999999999999999999"}) {
        // PrintToString adds quotes and escapes, which keeps the empty text and the ones with
        // blanks readable in a failure message.
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        // A signature that would fit the text's digits, so only the parse can refuse it.
        prefs.setString("timer", text);
        prefs.setString("tmd5", md5Upper(text));
        prefs.setString("gemcount", text);
        prefs.setString("gcmd5", md5Upper(text));
        EXPECT_EQ(g->loadScore(), -1);
        EXPECT_EQ(g->loadCurrentStage(), -1);
    }
    // "-0" is still a whole number (it decodes like "0").
    std::int32_t v = 1;
    // v starts at 1, so a parser that returned true without storing a result would fail the next
    // check.
    EXPECT_TRUE(records::parseDecimal("-0", v));
    EXPECT_EQ(v, 0);
}

// The encodings must not overflow at the top of the range: INT_MAX itself has to survive a save
// and a load in all three integer records.
TEST_F(RecordsTest, IntegerRecordsRoundTripOverTheirWholeRange) {
    // 17280000 is the spawner's largest bound; INT_MAX the top of an int field.
    for (int v : {0, 1, 19, 20, 101, 102, 5400, 999999, 17280000, 1000000000, INT_MAX - 1, INT_MAX}) {
        SCOPED_TRACE(v);
        g->saveScore(v);
        g->saveCurrentStage(v);
        g->saveOverallGemsCollected(v);
        EXPECT_EQ(g->loadScore(), v);
        // For v = 0 the expected stage is kLeastStage; max leaves every other value in the list as
        // it is.
        EXPECT_EQ(g->loadCurrentStage(), std::max(v, records::kLeastStage)) << "no game has a stage 0";
        EXPECT_EQ(g->loadOverallGemsCollected(), v);
    }
}

TEST_F(RecordsTest, ValuesBelowWhatAGameReachesAreSavedAsTheLeastAndNeverWrap) {
    // A negative score or total used to wrap in its encoding and be refused at the next start.
    for (int v : {-1, -5400, INT_MIN}) {
        SCOPED_TRACE(v);
        g->saveScore(v);
        g->saveCurrentStage(v);
        g->saveOverallGemsCollected(v);
        // The least value differs by record: 0 for score and gems, 1 for the stage. All three load
        // as valid records, not as the -1 of a refused score or stage.
        EXPECT_EQ(g->loadScore(), 0);
        EXPECT_EQ(g->loadCurrentStage(), 1);
        EXPECT_EQ(g->loadOverallGemsCollected(), 0);
    }
    const float inf = std::numeric_limits<float>::infinity();
    // Negative times, NaN and times too large for the encoding must all be stored as something
    // finite that loads again.
    for (float t : {-1.0f, -inf, std::numeric_limits<float>::quiet_NaN(), inf, std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(t);
        g->saveOverallPlayingTime(t);
        const auto r = records::readPlayTime(prefs);
        // Stops here on a refused record, whose value would say nothing about the clamping.
        ASSERT_EQ(r.state, records::RecordState::Valid) << r.why;
        EXPECT_TRUE(std::isfinite(r.value));
        EXPECT_GE(r.value, 0.0f);
        // True for infinity and the largest float only, since a comparison with NaN is false.
        // Those two must be held near the top of the range and not dropped to 0.
        if (t > 0.0f) {
            EXPECT_GT(r.value, 1e37f) << "the largest time the record holds";
        }
    }
}

TEST_F(RecordsTest, ASignedStageZeroOrNegativePlayTimeIsReadAsTheLeastValue) {
    // Written as an older game or an editor could: the encoding carries both, signed.
    prefs.setString("gemcount", records::integerText(records::encodeStage(0)));
    // The signature fits the plain text "0", so the record is genuine and only its value is below
    // the least stage. That is why it is raised and not refused.
    prefs.setString("gcmd5", records::signature("0"));
    prefs.setFloat("temp", records::encodePlayTime(-12.5f));
    prefs.setString("tempmd5", records::signature("-12.5"));

    EXPECT_EQ(g->loadCurrentStage(), 1);
    EXPECT_EQ(g->loadOverallPlayingTime(), 0.0f);
    // The raised flag tells this stage 1 from a stored stage 1, which the loaded number alone
    // can't do.
    EXPECT_TRUE(records::readStage(prefs).raised);
    EXPECT_TRUE(records::readPlayTime(prefs).raised);

    std::ostringstream out;
    records::printRecordsReport(prefs, out);
    EXPECT_NE(out.str().find("valid, 1 (stage 0 is read as stage 1)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("valid, 0 s (a negative play time is read as 0 s)"), std::string::npos) << out.str();

    // Said once for each record and engine however often it is read.
    Engine other;
    // The loads above already ran on the fixture's engine. A second engine starts with nothing
    // said, so its output can be counted from zero.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        records::sayRaised(other, "stage", records::readStage(prefs).why);
        records::sayRaised(other, "play time", records::readPlayTime(prefs).why);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    // Three rounds of two calls make six, but only the first for each record may print, which
    // leaves two lines.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

TEST(PlayTimeText, SevenSignificantDigitsInTheGeneralFormat) {
    // The separator is the decimal mark to print with, a point or a comma.
    struct Case {
        float seconds;
        char separator;
        const char* text;
    };
    // Seven digits decide the form. 1234.5678 rounds to 1234.568, and 9999999 still fits, but 1e7
    // needs an eighth digit and turns to 1E+07. Small values never take an exponent, and
    // 9.99999999e-5 rounds up to 0.0001.
    const Case cases[] = {
        {0.0f, '.', "0"},           {1.0f, '.', "1"},           {3600.5f, '.', "3600.5"},
        {0.1f, '.', "0.1"},         {1234.5678f, '.', "1234.568"}, {123456.789f, '.', "123456.8"},
        {86400.25f, '.', "86400.25"}, {9999999.0f, '.', "9999999"}, {0.0001f, '.', "0.0001"},
        {1e7f, '.', "1E+07"},       {12345678.0f, '.', "1.234568E+07"}, {3600.5f, ',', "3600,5"},
        // Fixed-point however small, rounded to seven significant digits.
        {0.00001f, '.', "0.00001"}, {0.00001f, ',', "0,00001"}, {0.000012345678f, '.', "0.00001234568"},
        {-0.00005f, '.', "-0.00005"}, {9.99999999e-5f, '.', "0.0001"}, {1.5e-9f, '.', "0.0000000015"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(records::playTimeText(c.seconds, c.separator), c.text);
    }
}

TEST_F(RecordsTest, RecordsSignedOverTheSevenDigitTextAreAccepted) {
    // Written by hand the way any earlier build wrote them: encoded value, 7-digit text signed.
    struct Case {
        float seconds;
        const char* signedText;
    };
    // The signed text may hold fewer digits than the float: 12345678 is signed as 1.234568E+07.
    // Texts with a decimal comma must be accepted as well.
    for (const Case& c : {Case{1234.5678f, "1234.568"}, Case{12345678.0f, "1.234568E+07"}, Case{3600.5f, "3600,5"},
                          Case{0.1f, "0.1"}, Case{0.00001f, "0.00001"}, Case{0.00001f, "0,00001"}}) {
        SCOPED_TRACE(c.signedText);
        prefs.setFloat("temp", records::encodePlayTime(c.seconds));
        prefs.setString("tempmd5", md5Upper(c.signedText));
        // The comparison is exact because the time comes from the stored float. The rounded text
        // serves only to check the signature.
        EXPECT_EQ(g->loadOverallPlayingTime(), c.seconds);
    }
}

// The signature must be that of "0.00001" and not of an exponent form, matching what playTimeText
// gives for small values.
TEST_F(RecordsTest, ATinyPlayTimeIsSignedFixedPointAndLoadsBack) {
    g->saveOverallPlayingTime(0.00001f);
    EXPECT_EQ(prefs.getString("tempmd5"), md5Upper("0.00001"));
    EXPECT_EQ(g->loadOverallPlayingTime(), 0.00001f);
}

// Returns 15 chosen times followed by the asked number of random ones. The chosen ones include the
// smallest positive float, a third, and 2^24 + 1, which a float can't hold and rounds to 2^24.
std::vector<float> playTimes(int random) {
    std::vector<float> times = {0.0f, 1e-45f, 1e-6f, 0.02f, 0.1f, 1.0f / 3.0f, 59.99f, 1799.999f, 3599.9998f,
                                86400.01f, 9999999.0f, 1e7f, 16777217.0f, 123456789.0f, 3.0e37f};
    // Spread over every binary exponent a play time can have, from microseconds to centuries.
    std::mt19937 gen(7);
    // The exponent carries a bias of 127, so 107 to 167 stands for 2^-20 to 2^40 seconds.
    std::uniform_int_distribution<std::uint32_t> mantissa(0, (1u << 23) - 1), exponent(127 - 20, 127 + 40);
    // Puts the float together from its bits. The sign bit stays 0 and the exponent stays below
    // 255, so the result is positive and finite.
    for (int i = 0; i < random; ++i) times.push_back(std::bit_cast<float>(exponent(gen) << 23 | mantissa(gen)));
    return times;
}

TEST(PlayTimeRecord, EverySavedTimeReadsBackBitForBit) {
    auto prefs = Preferences::inMemory();
    for (float t : playTimes(100000)) {
        records::writePlayTime(*prefs, t);
        // The read has to accept the very float that was written, although its signature covers
        // only a decimal text.
        const records::FloatRecord r = records::readPlayTime(*prefs);
        ASSERT_EQ(r.state, records::RecordState::Valid) << "time " << t << " was refused";
        // Comparing bits is stricter than ==, which would let -0 pass for 0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(r.value), std::bit_cast<std::uint32_t>(t));
    }
}

TEST(PlayTimeRecord, SurvivesQuittingAndStartingAgain) {
    TempDir dir;
    const std::string file = (dir.path / "plinkora.db").string();
    for (float t : playTimes(100)) {
        {
            // The inner block destroys the store before it is opened again, so the value read
            // below comes from the file. The same file serves all rounds, so a lost commit would
            // show up as the previous time.
            auto prefs = Preferences::openFile(file);
            records::writePlayTime(*prefs, t);
            ASSERT_TRUE(prefs->commit());
        }
        auto prefs = Preferences::openFile(file);
        const records::FloatRecord r = records::readPlayTime(*prefs);
        ASSERT_EQ(r.state, records::RecordState::Valid) << "time " << t << " was refused";
        ASSERT_EQ(std::bit_cast<std::uint32_t>(r.value), std::bit_cast<std::uint32_t>(t));
    }
}

// Saving clamps such values, so they are put straight into the entry here, with a signature made
// from the text of the same value. A signature must not be enough to get a non-finite time
// accepted.
TEST(PlayTimeRecord, NonFiniteStoredTimeIsRefused) {
    auto prefs = Preferences::inMemory();
    for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        prefs->setFloat("temp", bad);
        prefs->setString("tempmd5", records::signature(records::playTimeText(bad)));
        EXPECT_EQ(records::readPlayTime(*prefs).state, records::RecordState::Refused);
    }
}

// ---- The `--records` report ----

std::string report(const std::string& path) {
    std::ostringstream out;
    // An EXPECT is used because an ASSERT can't stand in a function that returns a value. On a
    // failure the text is still returned for the caller's checks.
    EXPECT_EQ(records::printRecordsReport(path, out), 0);
    return out.str();
}

// Moves on by one character after a match, so overlapping matches count too.
int count(const std::string& s, const std::string& word) {
    int n = 0;
    for (auto p = s.find(word); p != std::string::npos; p = s.find(word, p + 1)) ++n;
    return n;
}

TEST(RecordsReport, FreshDataFolderShowsFourMissingAndStaysEmpty) {
    TempDir dir;
    // The file lies one folder deeper than the temporary one, so a report that created its data
    // folder would be caught.
    const fs::path file = dir.path / "plinkora" / "plinkora.db";
    const std::string text = report(file.string());
    EXPECT_EQ(count(text, ": missing"), 4) << text;
    EXPECT_FALSE(fs::exists(file.parent_path())) << "the report made the data folder";
}

TEST(RecordsReport, ValidRefusedAndMissingFromAFileThatItLeavesAsItWas) {
    TempDir dir;
    const fs::path file = dir.path / "plinkora.db";
    {
        auto prefs = Preferences::openFile(file.string());
        // Three records are written and the gem total is left out, so one report shows valid and
        // missing records together.
        records::writeScore(*prefs, 123456);
        records::writeStage(*prefs, 21);
        records::writePlayTime(*prefs, 4000.25f);
        ASSERT_TRUE(prefs->commit());
    }
    std::string text = report(file.string());
    // The line break right after the number makes sure no remark, such as the one for a raised
    // value, follows it.
    EXPECT_NE(text.find("(timer, tmd5): valid, 123456\n"), std::string::npos) << text;
    EXPECT_NE(text.find("(gemcount, gcmd5): valid, 21\n"), std::string::npos) << text;
    EXPECT_NE(text.find("(temp, tempmd5): valid, 4000.25 s\n"), std::string::npos) << text;
    EXPECT_NE(text.find("(resolution, resolutionmd5): missing\n"), std::string::npos) << text;

    // Tamper with the stage, as an editor of the file would.
    {
        auto prefs = Preferences::openFile(file.string());
        // Only the value changes. The signature is still that of "21", so the stage must be
        // refused.
        prefs->setString("gemcount", records::integerText(records::encodeStage(99)));
        ASSERT_TRUE(prefs->commit());
    }
    // Taken after the edit is committed and the store closed, so any later difference is the
    // report's doing.
    const std::string before = readFile(file);
    text = report(file.string());
    EXPECT_NE(text.find("(gemcount, gcmd5): refused"), std::string::npos) << text;
    // Score and play time stay valid, since a refused record does not affect its neighbours.
    EXPECT_EQ(count(text, ": valid"), 2) << text;
    EXPECT_EQ(readFile(file), before) << "the report changed the store";
}

TEST(RecordsReport, ShowsWhatAKilledRunCommittedAndChangesNothing) {
    TempDir dir;
    const fs::path file = dir.path / "plinkora.db";
    // Two stage ends committed, then killed: the second is only in the write-ahead log.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child leaves through _exit, which runs no destructors, so the store is never closed
        // and its log stays on disk as after a kill. It makes no test checks, because their
        // results would not reach the parent process.
        auto prefs = Preferences::openFile(file.string());
        records::writeScore(*prefs, 65550);
        prefs->commit();
        records::writeScore(*prefs, 65587);
        prefs->commit();
        ::_exit(0);
    }
    int status = 0;
    // Waits for the child to end, so that both commits are done before the folder is looked at.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Without a log left behind, the checks below would pass without testing anything.
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
    // Pairs names with contents and sorts them, because a directory is listed in no fixed order.
    auto files = [&] {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& e : fs::directory_iterator(dir.path)) out.emplace_back(e.path().filename().string(), readFile(e.path()));
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = files();
    const std::string text = report(file.string());
    // 65587 is the second commit. A report that skipped the log could not show it.
    EXPECT_NE(text.find("(timer, tmd5): valid, 65587\n"), std::string::npos) << text;
    // A log merged into the main file, a removed file or a new one beside it would all make the
    // two lists differ.
    EXPECT_EQ(files(), before) << "the report changed what is on disk";
}

TEST(RecordsReport, ADamagedStoreIsReportedAndNeitherRenamedNorRepaired) {
    TempDir dir;
    const fs::path file = dir.path / "plinkora.db";
    {
        // The block closes the stream, so the text is on disk before it is read back.
        std::ofstream f(file, std::ios::binary);
        f << "this is not a database, just some bytes the player's disk left behind";
    }
    const std::string before = readFile(file);
    std::ostringstream out;
    // Calls the function directly because the report helper expects a result of 0, and an unusable
    // store gives 1.
    EXPECT_EQ(records::printRecordsReport(file.string(), out), 1);
    EXPECT_NE(out.str().find("not a usable store"), std::string::npos) << out.str();
    EXPECT_EQ(readFile(file), before);
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir.path)) { (void)e; ++entries; }
    // The one entry is the damaged file itself.
    EXPECT_EQ(entries, 1) << "nothing was put aside or created beside it";
}

}  // namespace
