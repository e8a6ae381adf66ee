// The four signed records read from any stored values and any signature texts.
// Whatever is stored, a read is missing, refused with a reason, or valid; a valid
// record saved again reads back as the same value, and the report prints.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/prefs.h"
#include "state/records.h"

namespace {

using namespace plk;
using namespace plk::records;

// A stored value of any kind, or none: the key as an edited store may hold it.
void storeAnyValue(FuzzedDataProvider& in, Preferences& p, std::string_view key) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: break;
        case 1: p.setInt(key, in.ConsumeIntegral<int>()); break;
        case 2: p.setFloat(key, in.ConsumeFloatingPoint<float>()); break;
        default: p.setString(key, in.ConsumeRandomLengthString(64)); break;
    }
}

// A signature: none, any text, or (most useful to the fuzzer) one of a text it chose.
void storeAnySignature(FuzzedDataProvider& in, Preferences& p, std::string_view key) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0: break;
        case 1: p.setString(key, in.ConsumeRandomLengthString(40)); break;
        default: p.setString(key, signature(in.ConsumeRandomLengthString(40))); break;
    }
}

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_records: %s\n", what);
    std::abort();
}

template <class R> void expectSane(const R& r) {
    if (r.state == RecordState::Refused && r.why.empty()) fault("a refused record gives no reason");
}

// A valid record saved again, alone in a fresh store, reads back as that value.
template <class T, class Write, class Read>
void expectRoundTrip(T value, Write write, Read read) {
    auto p = Preferences::inMemory();
    write(*p, value);
    const auto again = read(*p);
    if (again.state != RecordState::Valid) fault("a valid record saved again is not valid");
    if constexpr (std::is_same_v<T, float>) {
        if (std::memcmp(&again.value, &value, sizeof value) != 0) fault("a valid time saved again reads otherwise");
    } else if (again.value != value) {
        fault("a valid record saved again reads otherwise");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    auto p = Preferences::inMemory();
    for (auto [key, sig] : {std::pair{kScoreKey, kScoreSigKey}, std::pair{kStageKey, kStageSigKey},
                            std::pair{kPlayTimeKey, kPlayTimeSigKey}, std::pair{kGemsKey, kGemsSigKey}}) {
        storeAnyValue(in, *p, key);
        storeAnySignature(in, *p, sig);
    }

    const IntRecord score = readScore(*p), stage = readStage(*p), gems = readGems(*p);
    const FloatRecord time = readPlayTime(*p);
    expectSane(score), expectSane(stage), expectSane(gems), expectSane(time);
    if (score.state == RecordState::Valid) {
        if (score.value < 0) fault("a valid score is negative");
        expectRoundTrip(score.value, writeScore, readScore);
    }
    if (stage.state == RecordState::Valid) {
        if (stage.value < kLeastStage) fault("a valid stage is below the first");
        expectRoundTrip(stage.value, writeStage, readStage);
    }
    if (gems.state == RecordState::Valid) {
        if (gems.value < 0) fault("a valid gem total is negative");
        expectRoundTrip(gems.value, writeGems, readGems);
    }
    if (time.state == RecordState::Valid) {
        if (!std::isfinite(time.value)) fault("a valid play time is not finite");
        if (time.value < kLeastPlayTime) fault("a valid play time is negative");
        expectRoundTrip(time.value, writePlayTime, readPlayTime);
    }

    std::ostringstream report;
    if (printRecordsReport(*p, report) != 0 || report.str().empty()) fault("the report failed");

    // The texts on their own: a decimal text parses only when it is an optional minus
    // and digits, to the number it spells; every float has a short signed text.
    const std::string text = in.ConsumeRandomLengthString(32);
    std::int32_t parsed = 0;
    if (parseDecimal(text, parsed)) {
        const std::size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
        if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
            fault("a text that is not a whole number parses");
        if (std::strtoll(text.c_str(), nullptr, 10) != parsed) fault("a parsed decimal is not the number it spells");
    }
    const float f = in.ConsumeFloatingPoint<float>();
    if (playTimeText(f, ',').size() > 16) fault("a play time text is longer than it can be");
    return 0;
}
