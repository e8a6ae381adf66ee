/*
 * Encodes, signs, checks and reports the saved records. A write holds the value in range, stores
 * its encoded form and signs the text of the plain value; a read goes the other way, from entry
 * type to decoding to signature, and ends as Missing, Refused or Valid. Because that text is
 * rebuilt from the decoded value, encoder, decoder and text format must change together, or
 * existing saves are refused. Readers take the store as const: a value raised to its least is
 * changed only in the result, not in the entry.
 */
#include "state/records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <ostream>
#include <set>
#include <system_error>

#include "platform/extensions.h"
#include "platform/prefs.h"
#include "state/md5.h"

namespace plk::records {
namespace {

constexpr std::int64_t kIntMax = INT32_MAX;

// Encoding in 64 bits, to check the constants: every value from 0 to INT_MAX must
// land inside the signed 32-bit range, or a reachable record would wrap and be refused.
constexpr bool fits(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
// decodeScore divides the stored value and the addend separately, which gives the score back only
// if the addend divides without remainder: INT32_MIN / 2 is exactly -1073741824.
static_assert(kScoreAddend % kScoreMultiplier == 0);
// Score 0 is stored as -2147483648 and INT_MAX as 2147483646. Checking the two ends is enough
// because the encoding is linear.
static_assert(fits(0 * std::int64_t(kScoreMultiplier) + kScoreAddend) &&
              fits(kIntMax * kScoreMultiplier + kScoreAddend));
// Stage 0 gives -2147483647 and INT_MAX gives 2147483647, the very edge: a subtrahend smaller by 1
// would fail here.
static_assert(fits(0 * std::int64_t(kStageMultiplier) - kStageSubtrahend) &&
              fits(kIntMax * kStageMultiplier - kStageSubtrahend));
static_assert(fits(0 * std::int64_t(kGemsMultiplier) - kGemsSubtrahend) &&
              fits(kIntMax * kGemsMultiplier - kGemsSubtrahend));
static_assert(kScoreMultiplier > 0 && kStageMultiplier > 0 && kGemsMultiplier > 0);

// Signed 32-bit arithmetic that wraps instead of overflowing.
std::int32_t wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// `ok` tells a decoded 0 from the 0 returned when the value does not fit.
std::int32_t asInt(std::int64_t v, bool& ok) {
    ok = fits(v);
    return ok ? static_cast<std::int32_t>(v) : 0;
}

bool sameSignature(const std::string& stored, std::string_view text) {
    return stored == signature(text);
}

// The last step of reading a whole-number record: the decoded value is taken when it
// fits in 32 bits and its decimal text matches the stored signature.
IntRecord acceptSigned(IntRecord r, std::int64_t decoded, const std::string& signatureText) {
    bool ok = false;
    const std::int32_t v = asInt(decoded, ok);
    if (!ok || !sameSignature(signatureText, integerText(v))) {
        // `state` is left as it came in, so callers must pass a record already marked Refused.
        r.why = "the signature does not match";
        return r;
    }
    r.state = RecordState::Valid;
    r.value = v;
    return r;
}

// The score and the stage: the decimal text of the encoded integer in a string entry.
IntRecord readTextRecord(const Preferences& prefs, std::string_view key, std::string_view sigKey,
                         std::int64_t (*decode)(std::int32_t)) {
    IntRecord r;
    if (!prefs.hasKey(key)) return r;
    // From here each early return is a refusal; only acceptSigned can turn the record Valid.
    r.state = RecordState::Refused;
    std::int32_t stored = 0;
    if (prefs.kindOf(key) != PrefKind::String || !parseDecimal(prefs.getString(key), stored)) {
        r.why = "the value is not a whole number";
        return r;
    }
    return acceptSigned(r, decode(stored), prefs.getString(sigKey));
}

}  // namespace

// Score 5 becomes -2147483638. A negative score would wrap: -1 becomes 2147483646, which decodes
// to INT_MAX and fails its signature, so writeScore clamps first.
std::int32_t encodeScore(std::int32_t score) {
    return wrap(std::int64_t(score) * kScoreMultiplier + kScoreAddend);
}
std::int64_t decodeScore(std::int32_t stored) {
    // Stored -2147483638 / 2 is -1073741819; taking away -1073741824 gives 5.
    return std::int64_t(stored) / kScoreMultiplier - kScoreAddend / kScoreMultiplier;
}
std::int32_t encodeStage(std::int32_t stage) {
    return wrap(std::int64_t(stage) * kStageMultiplier - kStageSubtrahend);
}
std::int64_t decodeStage(std::int32_t stored) {
    // The sum needs 64 bits: a stored 2147483647 gives 4294967294, and half of that is INT_MAX.
    return (std::int64_t(stored) + kStageSubtrahend) / kStageMultiplier;
}
std::int32_t encodeGems(std::int32_t gems) {
    return wrap(std::int64_t(gems) * kGemsMultiplier - kGemsSubtrahend);
}
std::int64_t decodeGems(std::int32_t stored) {
    return (std::int64_t(stored) + kGemsSubtrahend) / kGemsMultiplier;
}
float encodePlayTime(float seconds) { return seconds * kPlayTimeScale; }
float decodePlayTime(float stored) { return stored / kPlayTimeScale; }

std::string integerText(std::int64_t v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Rounds to seven significant digits in scientific form, then places the digits by hand. The
// result is signed text, so changing a single character of the format makes saved play times
// unreadable.
std::string playTimeText(float seconds, char decimalSeparator) {
    // to_chars ignores the locale; the separator is put in afterwards.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::scientific, 6);
    const std::string sci(buf, res.ptr);  // "-1.234568e+03"; "inf" and "nan" have no exponent
    const auto e = sci.find('e');
    int exponent = 0;
    // from_chars does not accept a plus sign, so the one in "e+03" is stepped over; the minus in
    // "e-02" is kept and parsed.
    if (e != std::string::npos) std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exponent);
    std::string s;
    // Seven digits cannot reach the units place from exponent 7 on, so 12345678 goes out as
    // "1.234568E+07". "inf" and "nan" take this branch too, which keeps them from the digit
    // handling below.
    if (e == std::string::npos || exponent >= 7) {
        res = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::general, 7);
        s.assign(buf, res.ptr);
    } else {
        // Fixed-point however small: the seven rounded digits placed by the exponent.
        std::string digits;
        for (std::size_t i = 0; i < e; ++i)
            if (sci[i] >= '0' && sci[i] <= '9') digits += sci[i];
        std::string whole = "0", fraction;
        if (exponent >= 0) {
            // For "1.234568e+03" the digits are "1234568": four go to the whole part and "568" to
            // the fraction, giving "1234.568".
            whole = digits.substr(0, std::size_t(exponent) + 1);
            fraction = digits.substr(std::size_t(exponent) + 1);
        } else {
            // For "5.000000e-02" one zero goes before the digits, and dropping the trailing zeros
            // leaves "0.05".
            fraction = std::string(std::size_t(-exponent - 1), '0') + digits;
        }
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        s = (sci[0] == '-' ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
    }
    for (char& c : s) {
        if (c == 'e') c = 'E';
        else if (c == '.') c = decimalSeparator;
    }
    return s;
}

std::string signature(std::string_view text) {
    MD5::MD5 md5;
    md5.Value(text);
    return md5.FingerPrint();
}

bool parseDecimal(std::string_view text, std::int32_t& out) {
    // from_chars takes an optional minus and digits only: no '+', no spaces.
    std::int32_t v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end pointer check refuses trailing characters, as in "12x"; empty text and numbers
    // beyond 32 bits fail through the error code. `out` is written only on success.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}

IntRecord readScore(const Preferences& prefs) {
    return readTextRecord(prefs, kScoreKey, kScoreSigKey, decodeScore);
}

IntRecord readStage(const Preferences& prefs) {
    IntRecord r = readTextRecord(prefs, kStageKey, kStageSigKey, decodeStage);
    // The encoding can carry a signed stage 0, which no game reaches.
    if (r.state == RecordState::Valid && r.value < kLeastStage) {
        // The state stays Valid: the signature did match, and only the returned value is raised.
        r.value = kLeastStage;
        r.raised = true;
        r.why = "stage 0 is read as stage 1";
    }
    return r;
}

IntRecord readGems(const Preferences& prefs) {
    IntRecord r;
    if (!prefs.hasKey(kGemsKey)) return r;
    r.state = RecordState::Refused;
    // The gem total is stored as an integer entry, unlike the score and stage, which are decimal
    // text in string entries.
    if (prefs.kindOf(kGemsKey) != PrefKind::Int) {
        r.why = "the value is not a whole number";
        return r;
    }
    return acceptSigned(r, decodeGems(prefs.getInt(kGemsKey)), prefs.getString(kGemsSigKey));
}

FloatRecord readPlayTime(const Preferences& prefs) {
    FloatRecord r;
    if (!prefs.hasKey(kPlayTimeKey)) return r;
    r.state = RecordState::Refused;
    if (prefs.kindOf(kPlayTimeKey) != PrefKind::Float) {
        r.why = "the value is not a number";
        return r;
    }
    const float v = decodePlayTime(prefs.getFloat(kPlayTimeKey));
    if (!std::isfinite(v)) {
        r.why = "the value is not a finite number";
        return r;
    }
    // Saved records are signed with '.'; one signed where the decimal separator
    // is a comma holds the same time and is accepted as well.
    const std::string sig = prefs.getString(kPlayTimeSigKey);
    // The separator is part of the hashed text: "1234.568" and "1234,568" have different
    // fingerprints.
    if (!sameSignature(sig, playTimeText(v, '.')) && !sameSignature(sig, playTimeText(v, ','))) {
        r.why = "the signature does not match";
        return r;
    }
    r.state = RecordState::Valid;
    r.value = v;
    // This comes after the signature check, so a negative time with a wrong signature is refused,
    // not raised.
    if (v < kLeastPlayTime) {
        r.value = kLeastPlayTime;
        r.raised = true;
        r.why = "a negative play time is read as 0 s";
    }
    return r;
}

void writeScore(Preferences& prefs, std::int32_t score) {
    // Clamped before both entries are made, so that the encoded value and the signature speak of
    // the same number. Writing only one of the two would get the record refused at the next read.
    score = std::max(score, 0);
    prefs.setString(kScoreKey, integerText(encodeScore(score)));
    prefs.setString(kScoreSigKey, signature(integerText(score)));
}

void writeStage(Preferences& prefs, std::int32_t stage) {
    stage = std::max(stage, kLeastStage);
    // Stage 1 is stored as "-2147483645", with the fingerprint of "1".
    prefs.setString(kStageKey, integerText(encodeStage(stage)));
    prefs.setString(kStageSigKey, signature(integerText(stage)));
}

void writePlayTime(Preferences& prefs, float seconds) {
    if (!(seconds >= kLeastPlayTime)) seconds = kLeastPlayTime;  // NaN too
    // Scaled by 4 the largest floats would become infinite and be refused.
    seconds = std::min(seconds, std::numeric_limits<float>::max() / kPlayTimeScale);
    // The signature is taken from the unscaled, clamped seconds, the same float that readPlayTime
    // gets back after dividing.
    prefs.setFloat(kPlayTimeKey, encodePlayTime(seconds));
    prefs.setString(kPlayTimeSigKey, signature(playTimeText(seconds)));
}

void writeGems(Preferences& prefs, std::int32_t gems) {
    gems = std::max(gems, 0);
    prefs.setInt(kGemsKey, encodeGems(gems));
    prefs.setString(kGemsSigKey, signature(integerText(gems)));
}

namespace {

// Which raised records this engine has spoken of.
struct RaisedNotes {
    explicit RaisedNotes(Engine&) {}
    std::set<std::string, std::less<>> said;
};

}  // namespace

void sayRaised(Engine& engine, std::string_view record, std::string_view why) {
    auto& notes = extension<RaisedNotes>(engine);
    // Keyed by the record's name alone: a later notice for the same record is dropped even if its
    // reason differs.
    if (!notes.said.emplace(record).second) return;
    std::cerr << "plinkora: the saved " << record << " is signed but below what a game reaches: " << why << ".\n";
}

namespace {

void reportLine(std::ostream& out, std::string_view label, std::string_view key, std::string_view sigKey,
                RecordState state, const std::string& value, std::string_view why) {
    out << label << " (" << key << ", " << sigKey << "): ";
    switch (state) {
        case RecordState::Missing: out << "missing"; break;
        case RecordState::Refused: out << "refused, " << why; break;
        case RecordState::Valid: out << "valid, " << value; break;
    }
    // A reason on a valid record means it was raised, as in "valid, 1 (stage 0 is read as stage
    // 1)".
    if (state == RecordState::Valid && !why.empty()) out << " (" << why << ")";
    out << '\n';
}

}  // namespace

int printRecordsReport(const Preferences& prefs, std::ostream& out) {
    const IntRecord score = readScore(prefs);
    reportLine(out, "score of the game in progress", kScoreKey, kScoreSigKey, score.state,
               integerText(score.value), score.why);
    const IntRecord stage = readStage(prefs);
    reportLine(out, "stage to play next", kStageKey, kStageSigKey, stage.state, integerText(stage.value),
               stage.why);
    const FloatRecord time = readPlayTime(prefs);
    reportLine(out, "total play time", kPlayTimeKey, kPlayTimeSigKey, time.state,
               playTimeText(time.value) + " s", time.why);
    const IntRecord gems = readGems(prefs);
    reportLine(out, "total gems collected", kGemsKey, kGemsSigKey, gems.state, integerText(gems.value),
               gems.why);
    // Refused or missing records do not change the result; they show only in the text.
    return 0;
}

int printRecordsReport(const std::string& path, std::ostream& out) {
    std::error_code ec;
    // With `ec` given, a failed lookup does not throw but returns false, and so is reported as no
    // store yet.
    if (!std::filesystem::exists(path, ec)) {
        out << "store: " << path << " (none yet)\n";
        // An empty store sends the absent file through the same report, giving its "missing" lines
        // without creating anything on disk.
        auto empty = Preferences::inMemory();
        return printRecordsReport(*empty, out);
    }
    // Read only: a report must never rename, repair or lock the player's file.
    auto prefs = Preferences::openReadOnly(path);
    if (!prefs) {
        out << "store: " << path << " (not a usable store; left as it is)\n";
        return 1;
    }
    out << "store: " << path << '\n';
    return printRecordsReport(*prefs, out);
}

}  // namespace plk::records
