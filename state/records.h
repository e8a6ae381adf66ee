#pragma once
// The four signed records of the preferences store. Each is an encoded value
// under one key and the MD5 fingerprint of the plain value's text under another,
// so an edited store grants nothing. GlobalObjects' save and load operations and
// the `--records` report are built on these.
#include <climits>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace plk {
class Engine;
class Preferences;
}

namespace plk::records {

// ---- Encoding constants: the only place they are written. ----
// Score, stage and gem total are ints that never go below 0, so the encodings
// are chosen to map every value from 0 to INT_MAX into the signed 32-bit range
// without wrapping (the static_asserts in records.cpp prove it).
inline constexpr std::int32_t kScoreMultiplier = 2;
inline constexpr std::int32_t kScoreAddend = INT32_MIN;  // a whole multiple of the multiplier
inline constexpr std::int32_t kStageMultiplier = 2;
inline constexpr std::int32_t kStageSubtrahend = INT32_MAX;
inline constexpr std::int32_t kGemsMultiplier = 2;
inline constexpr std::int32_t kGemsSubtrahend = INT32_MAX;
// A power of two: scaling and unscaling a float by it is exact, so the time read
// back is the time saved, bit for bit, and so is its signed text.
inline constexpr float kPlayTimeScale = 4.0f;

// ---- Keys ----
inline constexpr std::string_view kScoreKey = "timer", kScoreSigKey = "tmd5";
inline constexpr std::string_view kStageKey = "gemcount", kStageSigKey = "gcmd5";
inline constexpr std::string_view kPlayTimeKey = "temp", kPlayTimeSigKey = "tempmd5";
inline constexpr std::string_view kGemsKey = "resolution", kGemsSigKey = "resolutionmd5";

// ---- Encoding (wrapping signed 32-bit, as written) and decoding ----
std::int32_t encodeScore(std::int32_t score);
std::int64_t decodeScore(std::int32_t stored);
std::int32_t encodeStage(std::int32_t stage);
std::int64_t decodeStage(std::int32_t stored);
std::int32_t encodeGems(std::int32_t gems);
std::int64_t decodeGems(std::int32_t stored);
float encodePlayTime(float seconds);
float decodePlayTime(float stored);

// ---- Signed texts ----
// Decimal digits with a leading minus when negative.
std::string integerText(std::int64_t v);
// At most 7 significant digits, trailing zeros dropped, fixed-point below ten
// million and "1.234568E+07" above; `decimalSeparator` between the parts.
std::string playTimeText(float seconds, char decimalSeparator = '.');
// The upper-case MD5 fingerprint of a signed text.
std::string signature(std::string_view text);
// A whole decimal integer ("-12", "0", "123"): an optional minus and digits only.
bool parseDecimal(std::string_view text, std::int32_t& out);

// ---- Reading and writing ----
enum class RecordState { Missing, Refused, Valid };

// A validly signed value below the least the game can have reached (stage 0, a
// negative play time) reads as that least value, `raised` set and `why` saying so.
struct IntRecord {
    RecordState state = RecordState::Missing;
    std::int32_t value = 0;     // valid only
    std::string_view why;       // refused: what did not match; raised: what was raised
    bool raised = false;
};
struct FloatRecord {
    RecordState state = RecordState::Missing;
    float value = 0.0f;
    std::string_view why;
    bool raised = false;
};

// The least values of the records; a save below them stores them instead.
inline constexpr std::int32_t kLeastStage = 1;
inline constexpr float kLeastPlayTime = 0.0f;

IntRecord readScore(const Preferences& prefs);
IntRecord readStage(const Preferences& prefs);
FloatRecord readPlayTime(const Preferences& prefs);
IntRecord readGems(const Preferences& prefs);

// Every value is held within what its record can be read back as: a score or gem
// total below 0 is saved as 0, a stage below 1 as 1, a play time that is negative
// or not a number as 0 (and an infinite one as the largest float).
void writeScore(Preferences& prefs, std::int32_t score);
void writeStage(Preferences& prefs, std::int32_t stage);
void writePlayTime(Preferences& prefs, float seconds);
void writeGems(Preferences& prefs, std::int32_t gems);

// Says on stderr, once per engine and record, that a record was raised.
void sayRaised(Engine& engine, std::string_view record, std::string_view why);

// `plinkora --records`: one line per record, valid (with its value), refused or
// missing. Reads only; nothing is written or committed. Returns 0.
int printRecordsReport(const Preferences& prefs, std::ostream& out);
// The same for the store file at `path`, as last committed; a file that does not
// exist is reported as four missing records and is not created. Returns 0, or 1
// when the file is not a usable store.
int printRecordsReport(const std::string& path, std::ostream& out);

}  // namespace plk::records
