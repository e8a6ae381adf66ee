#include "app/json_text.h"

#include <nlohmann/json.hpp>

namespace plk::automation {

Json parseJson(std::string_view text) { return Json::parse(text); }

std::string jsonText(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace plk::automation
