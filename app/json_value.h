#pragma once
// A JSON value of the automation driver's requests and answers: null, a flag, a
// whole number (signed or not, as it was read or made), a double, a text, a list,
// or an object whose keys keep the order they were first set in. It is cheap to
// include; reading and writing it as text happens in json_text.cpp alone.
//
// A request's text may nest lists a hundred thousand deep, so copying, comparing
// and destroying a value walk it with a list of their own, not by recursion.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace plk::automation {

class Json {
public:
    struct Member;
    using Array = std::vector<Json>;
    using Object = std::vector<Member>;
    // In the order of the stored alternatives.
    enum class Kind { Null, Bool, Signed, Unsigned, Double, String, Array, Object };

    Json();
    Json(std::nullptr_t);
    template <class T>
        requires std::same_as<T, bool>
    Json(T b);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    Json(T n);
    template <std::floating_point T>
    Json(T d);
    Json(const char* s);
    Json(std::string s);
    // Of [key, value] pairs, every key a text: an object (the first of a repeated
    // key stays). Anything else: a list.
    Json(std::initializer_list<Json> items);

    static Json array(std::initializer_list<Json> items = {});
    static Json object();
    // An object of these members, whose keys must all differ (a parser's are).
    static Json object(Object members);

    Json(const Json& other);
    Json(Json&& other) noexcept;
    Json& operator=(const Json& other);
    Json& operator=(Json&& other) noexcept;
    ~Json();

    Kind kind() const { return Kind(value_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isInteger() const { return kind() == Kind::Signed || kind() == Kind::Unsigned; }
    bool isUnsigned() const { return kind() == Kind::Unsigned; }
    bool isNumber() const { return isInteger() || kind() == Kind::Double; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }

    // Typed reads; a value of another kind throws std::logic_error.
    bool asBool() const;
    double asDouble() const;         // any number
    std::int64_t asInt64() const;    // a whole number, cast
    std::uint64_t asUint64() const;  // a whole number, cast
    const std::string& asString() const;
    const Array& items() const;     // of a list
    const Object& members() const;  // of an object, in their order

    // Items of a list or members of an object; 0 for anything else.
    std::size_t size() const;
    bool empty() const { return size() == 0; }

    // The member named `key` of an object; null when there is none or this is no object.
    const Json* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // A missing member is added as null, and null becomes an object first.
    Json& operator[](std::string_view key);
    // Throws std::out_of_range for a missing member.
    const Json& operator[](std::string_view key) const;
    // Null becomes a list first, and a list grows with nulls to reach `i`.
    Json& operator[](std::size_t i);

    // The value of an object's member by its place; throws std::out_of_range past the end.
    Json& valueAt(std::size_t i);

    // Null becomes a list first.
    void push_back(Json item);
    // Every member of `other` set here: a key already here keeps its place.
    void update(const Json& other);

    // Numbers compare by value across their kinds (2 == 2u == 2.0); objects by
    // their members in order.
    friend bool operator==(const Json& a, const Json& b);

private:
    using Value = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object>;
    Value value_;

    void clearDeep() noexcept;
};

struct Json::Member {
    std::string key;
    Json value;
};

// Here, not in the class: making the value needs the member type whole.
inline Json::Json() = default;
inline Json::Json(std::nullptr_t) {}

template <class T>
    requires std::same_as<T, bool>
Json::Json(T b) : value_(b) {}

template <std::integral T>
    requires(!std::same_as<T, bool>)
Json::Json(T n) {
    if constexpr (std::is_signed_v<T>) value_ = std::int64_t(n);
    else value_ = std::uint64_t(n);
}

template <std::floating_point T>
Json::Json(T d) : value_(double(d)) {}

}  // namespace plk::automation
