#pragma once
// One request of the automation driver as it comes in: a line read within the
// driver's bounds, parsed, and its fields taken one by one.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/automation_json.h"
#include "platform/math.h"

namespace plk::automation {

// A request the driver refuses; `extra` goes into the error response. The reason
// is kept whole: a name from the request may hold a NUL, where what() would stop.
struct BadRequest : std::runtime_error {
    explicit BadRequest(const std::string& why, Json more = Json::object())
        : std::runtime_error(why), reason(why), extra(std::move(more)) {}
    std::string reason;
    Json extra;
};

// A line the driver cannot read as a request.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string inQuotes(std::string_view s);

// Why a line past the driver's length bound is refused.
std::string tooLong();

// The request object of one line; throws Malformed.
Json parseRequest(std::string_view line);

enum class LineRead { Line, TooLong, End };

// One line without its newline. Of a line longer than `max` no more than `max`
// bytes are kept; the rest is skipped.
LineRead readLine(std::istream& in, std::string& line, std::size_t max);

// The fields of one request. Every handler reads all it takes, then calls done(),
// so a misspelt field fails the request before anything happens. A field that is
// missing or of the wrong kind throws BadRequest.
class Fields {
public:
    explicit Fields(const Json& request) : j_(request) {}

    float number(const char* key);
    int whole(const char* key, int min, int max, std::optional<int> def = std::nullopt);
    std::string text(const char* key);  // not empty
    bool flag(const char* key, bool def);
    // A list of [x, y] pixel points, at least one.
    std::vector<Vec2> points(const char* key);
    void done() const;

private:
    const Json* find(const char* key);
    const Json& required(const char* key);
    const Json& j_;
    std::set<std::string> used_{"cmd", "id"};
};

}  // namespace plk::automation
