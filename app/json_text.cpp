/*
 * Turns text into Json values and back by way of the JSON library's own value type. Parsing builds
 * a library value and then carries it over into a Json; writing carries the Json into a library
 * value and dumps that. Both crossings keep a stack of source and destination pairs, and lay out a
 * container's places before visiting what goes in them. Reading sets no limit on depth, while
 * writing refuses what would take the library's recursive writer too deep. The library's parse
 * exceptions are turned into our own error types on the way out.
 */
#include "app/json_text.h"

#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace plk::automation {

namespace {

using Library = nlohmann::ordered_json;

// Both ways level by level, with a list of work instead of recursion: the parser
// takes any depth. Items are made first and filled in after, so the places
// pointed at no longer move. The keys of an object are known to differ, so they
// are appended without a look-up: a request may hold a hundred thousand.
Json fromLibrary(const Library& root) {
    Json out;
    std::vector<std::pair<const Library*, Json*>> todo{{&root, &out}};
    while (!todo.empty()) {
        auto [from, to] = todo.back();
        todo.pop_back();
        switch (from->type()) {
            case Library::value_t::null:
            case Library::value_t::discarded: *to = nullptr; break;
            case Library::value_t::boolean: *to = from->get<bool>(); break;
            case Library::value_t::number_integer: *to = from->get<std::int64_t>(); break;
            // The parser gives this kind to a whole number without a minus sign, so 5 arrives as
            // Unsigned and -5 as Signed.
            case Library::value_t::number_unsigned: *to = from->get<std::uint64_t>(); break;
            case Library::value_t::number_float: *to = from->get<double>(); break;
            case Library::value_t::string: *to = from->get_ref<const std::string&>(); break;
            case Library::value_t::binary: *to = nullptr; break;  // not made by parsing text
            case Library::value_t::array: {
                *to = Json::array();
                for (std::size_t i = 0; i < from->size(); ++i) to->push_back(nullptr);
                for (std::size_t i = 0; i < from->size(); ++i) todo.emplace_back(&(*from)[i], &(*to)[i]);
                break;
            }
            case Library::value_t::object: {
                Json::Object members;
                members.reserve(from->size());
                for (auto it = from->begin(); it != from->end(); ++it) members.push_back({it.key(), Json()});
                *to = Json::object(std::move(members));
                // The members were made in the iterator's order, so counting along with it pairs
                // each value with its place without a search by key.
                std::size_t i = 0;
                for (auto it = from->begin(); it != from->end(); ++it, ++i) todo.emplace_back(&it.value(), &to->valueAt(i));
                break;
            }
        }
    }
    return out;
}

Library toLibrary(const Json& root) {
    Library out;
    std::vector<std::tuple<const Json*, Library*, int>> todo{{&root, &out, 0}};
    while (!todo.empty()) {
        auto [from, to, depth] = todo.back();
        todo.pop_back();
        // Tested as a container is taken up, with the root at depth 0: a thousand lists one inside
        // another reach depth 999 and pass, and one more throws. A plain value at depth 1000 is
        // still written.
        if ((from->isArray() || from->isObject()) && depth >= kMaxWrittenNesting)
            throw std::length_error("a JSON value nested deeper than " + std::to_string(kMaxWrittenNesting) +
                                    " levels to write");
        switch (from->kind()) {
            case Json::Kind::Null: *to = nullptr; break;
            case Json::Kind::Bool: *to = from->asBool(); break;
            case Json::Kind::Signed: *to = from->asInt64(); break;
            case Json::Kind::Unsigned: *to = from->asUint64(); break;
            case Json::Kind::Double: *to = from->asDouble(); break;
            case Json::Kind::String: *to = from->asString(); break;
            case Json::Kind::Array: {
                *to = Library::array();
                const auto& items = from->items();
                for (std::size_t i = 0; i < items.size(); ++i) to->push_back(nullptr);
                for (std::size_t i = 0; i < items.size(); ++i) todo.emplace_back(&items[i], &(*to)[i], depth + 1);
                break;
            }
            case Json::Kind::Object: {
                *to = Library::object();
                const auto& members = from->members();
                // The library's object is a list of pairs underneath.
                auto& pairs = to->get_ref<Library::object_t&>();
                pairs.reserve(members.size());
                // The underlying vector's emplace_back is named on purpose: the ordered map's own
                // insertion searches the keys already there each time. That is only right because
                // the members' keys differ already.
                for (const auto& m : members) pairs.Container::emplace_back(m.key, nullptr);
                auto it = to->begin();
                for (std::size_t i = 0; i < members.size(); ++i, ++it)
                    todo.emplace_back(&members[i].value, &it.value(), depth + 1);
                break;
            }
        }
    }
    return out;
}

}  // namespace

Json parseJson(std::string_view text) {
    Library parsed;
    try {
        parsed = Library::parse(text);
    } catch (const Library::parse_error& e) {
        throw JsonSyntaxError(e.what(), e.byte);
    } catch (const Library::out_of_range& e) {
        throw JsonNumberOutOfRange(e.what());
    }
    return fromLibrary(parsed);
}

std::string jsonText(const Json& value, int indent) {
    return toLibrary(value).dump(indent, ' ', false, Library::error_handler_t::replace);
}

std::ostream& operator<<(std::ostream& out, const Json& value) { return out << jsonText(value); }

}  // namespace plk::automation
