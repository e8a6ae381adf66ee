#pragma once
// JSON read from and written as text. The JSON library's parser and writer are
// most of what it costs a file that uses them, so they are compiled here once;
// everyone else builds and reads values of our own.
#include <cstddef>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/json_value.h"

namespace plk::automation {

// Text that is not JSON; `byte` counts the bytes read up to the fault.
struct JsonSyntaxError : std::runtime_error {
    JsonSyntaxError(const std::string& why, std::size_t at) : std::runtime_error(why), byte(at) {}
    std::size_t byte;
};

// A number written in the text that no double holds (1e400).
struct JsonNumberOutOfRange : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The value that `text` holds, nested as deep as it may be; throws JsonSyntaxError
// or JsonNumberOutOfRange. Of a key given twice, the last value stays, in the
// first one's place.
Json parseJson(std::string_view text);

// `value` as text: on one line, or indented by `indent` spaces a level. Bytes
// that are not UTF-8 are written as U+FFFD, so the text is always valid. A value
// nested deeper than kMaxWrittenNesting throws std::length_error: the writer
// goes down by recursion.
std::string jsonText(const Json& value, int indent = -1);

inline constexpr int kMaxWrittenNesting = 1000;

// The text on one line; a failed check of the tests shows values so.
std::ostream& operator<<(std::ostream& out, const Json& value);

}  // namespace plk::automation
