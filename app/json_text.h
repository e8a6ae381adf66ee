#pragma once
// JSON read from and written as text. The JSON library's parser and writer are
// most of what it costs a file that uses them, so they are compiled here once;
// everyone else builds and reads values only.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace plk::automation {

using Json = nlohmann::ordered_json;

// The value that `text` holds; throws Json::parse_error, or Json::out_of_range
// for a number too large, as the library's own parse does.
Json parseJson(std::string_view text);

// `value` as text: on one line, or indented by `indent` spaces a level. Bytes
// that are not UTF-8 are written as U+FFFD, so the text is always valid.
std::string jsonText(const Json& value, int indent = -1);

}  // namespace plk::automation
