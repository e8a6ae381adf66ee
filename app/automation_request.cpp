/*
 * Turns one line of driver input into checked values. readLine cuts a bounded line off the stream,
 * parseRequest turns it into a JSON object, and Fields hands that object's members out by key with
 * their kind and range checked. Each lookup leaves its key in a shared set, which done() compares
 * with the members actually sent, so done() has to come after the last read. A line that yields no
 * object throws Malformed; a field that does not fit throws BadRequest.
 */
#include "app/automation_request.h"

#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <optional>

#include "app/automation.h"
#include "app/json_text.h"

namespace plk::automation {

namespace {

// Whether arrays and objects nest deeper than `limit` in the text, strings left
// aside. Looked at before parsing: the copy and the dump of a request recurse.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and a bracket after it still counts as text.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// A float of the request: finite and within a float's range.
std::optional<float> finiteFloat(const Json& v) {
    if (!v.isNumber()) return std::nullopt;
    const double d = v.asDouble();
    // Checked before the cast, because converting a double beyond a float's range is undefined;
    // 1e39, a valid double, is refused here.
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

}  // namespace

std::string inQuotes(std::string_view s) { return '"' + std::string(s) + '"'; }

std::string tooLong() { return "longer than " + std::to_string(AutomationDriver::kMaxLineBytes) + " bytes"; }

Json parseRequest(std::string_view line) {
    if (line.size() > AutomationDriver::kMaxLineBytes) throw Malformed(tooLong());
    if (nestsDeeperThan(line, AutomationDriver::kMaxNesting))
        throw Malformed("nested deeper than " + std::to_string(AutomationDriver::kMaxNesting) + " levels");
    Json request;
    try {
        request = parseJson(line);
    } catch (const JsonSyntaxError& e) {
        throw Malformed("not JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const JsonNumberOutOfRange&) {
        throw Malformed("a number out of range");
    }
    if (!request.isObject()) throw Malformed("not a JSON object");
    return request;
}

LineRead readLine(std::istream& in, std::string& line, std::size_t max) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf) return LineRead::End;
    using Traits = std::streambuf::traits_type;
    for (;;) {
        const Traits::int_type c = buf->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            // Reading straight from the buffer leaves the stream's state alone, so the end is
            // flagged by hand. A last line without a newline still counts as a Line; the next call
            // gives End.
            in.setstate(std::ios::eofbit);
            return line.empty() ? LineRead::End : LineRead::Line;
        }
        if (Traits::to_char_type(c) == '\n') return LineRead::Line;
        // Tested after the newline, so a line of exactly `max` bytes passes. With max 3, "abc" is
        // a Line, while "abcd" is TooLong and keeps "abc". The skip takes the newline too, so the
        // next call starts on a fresh line.
        if (line.size() == max) {
            for (Traits::int_type d = c; !Traits::eq_int_type(d, Traits::eof()) && Traits::to_char_type(d) != '\n';)
                d = buf->sbumpc();
            return LineRead::TooLong;
        }
        line.push_back(Traits::to_char_type(c));
    }
}

float Fields::number(const char* key) {
    auto f = finiteFloat(required(key));
    if (!f) throw BadRequest(inQuotes(key) + " must be a finite number of a float's range");
    return *f;
}

// `max` must not be negative: the unsigned comparison below would turn it into a huge bound. `def`
// is returned without a range check.
int Fields::whole(const char* key, int min, int max, std::optional<int> def) {
    const Json* v = find(key);
    if (!v) {
        if (def) return *def;
        throw BadRequest("missing " + inQuotes(key));
    }
    const std::string bad =
        inQuotes(key) + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    if (!v->isInteger()) throw BadRequest(bad);
    // Non-negative numbers arrive unsigned; ones past `max` are refused before the signed read.
    if (v->isUnsigned() && v->asUint64() > std::uint64_t(max)) throw BadRequest(bad);
    const std::int64_t n = v->asInt64();
    if (n < min || n > max) throw BadRequest(bad);
    return static_cast<int>(n);
}

std::string Fields::text(const char* key) {
    const Json& v = required(key);
    if (!v.isString() || v.asString().empty()) throw BadRequest(inQuotes(key) + " must be a non-empty string");
    return v.asString();
}

bool Fields::flag(const char* key, bool def) {
    const Json* v = find(key);
    if (!v) return def;
    if (!v->isBool()) throw BadRequest(inQuotes(key) + " must be true or false");
    return v->asBool();
}

std::vector<Vec2> Fields::points(const char* key) {
    const Json& v = required(key);
    const std::string bad = inQuotes(key) + " must be a list of [x, y] points, at least one";
    if (!v.isArray() || v.empty()) throw BadRequest(bad);
    std::vector<Vec2> out;
    for (const Json& p : v.items()) {
        if (!p.isArray() || p.size() != 2) throw BadRequest(bad);
        auto x = finiteFloat(p.items()[0]), y = finiteFloat(p.items()[1]);
        if (!x || !y) throw BadRequest(bad);
        out.emplace_back(*x, *y);
    }
    return out;
}

void Fields::done() const {
    for (const Json::Member& m : j_.members())
        if (!used_.count(m.key)) throw BadRequest("unknown field " + inQuotes(m.key));
}

// The key is noted even when the field is absent, so an optional field counts as known either way.
// The request is held by reference and must outlive this object.
const Json* Fields::find(const char* key) {
    used_.insert(key);
    return j_.find(key);
}

const Json& Fields::required(const char* key) {
    const Json* v = find(key);
    if (!v) throw BadRequest("missing " + inQuotes(key));
    return *v;
}

}  // namespace plk::automation
