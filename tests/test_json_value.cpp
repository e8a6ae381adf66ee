// The automation driver's JSON values: read from text and written back exactly
// as the answers have always been written, built in code the way the driver
// builds its answers, and nested deeper than any stack would hold by recursion.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/automation_json.h"
#include "app/json_text.h"
#include "app/json_value.h"

namespace plk::automation {

namespace {

std::string rewritten(const std::string& text) { return jsonText(parseJson(text)); }

std::string nestedLists(int levels) { return std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']'); }

// Text in, text out on one line: numbers keep their kind and their shortest
// form, keys their order, strings their escapes.
TEST(JsonText, TextComesBackAsTheDriverHasAlwaysWrittenIt) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"null", "null"},
        {"true", "true"},
        {"false", "false"},
        {"0", "0"},
        {"-0", "0"},  // a whole number: the sign goes
        {"-0.0", "-0.0"},
        {"1.0", "1.0"},
        {"1e3", "1000.0"},
        {"1E-2", "0.01"},
        {"1.5e300", "1.5e+300"},
        {"2.5e-8", "2.5e-08"},
        {"0.1", "0.1"},
        {"4.9e-324", "5e-324"},
        {"1e-400", "0.0"},
        {"123456789012345678", "123456789012345678"},
        {"18446744073709551615", "18446744073709551615"},  // the largest unsigned
        {"18446744073709551616", "1.8446744073709552e+19"},  // one more is a double
        {"-9223372036854775808", "-9223372036854775808"},
        {"-9223372036854775809", "-9.223372036854776e+18"},
        {"[]", "[]"},
        {"{}", "{}"},
        {"[[],{},[{}]]", "[[],{},[{}]]"},
        {R"(  { "a" : [ 1 , -2 ] ,"b":"" }  )", R"({"a":[1,-2],"b":""})"},
        {R"({"b":1,"a":2,"c":{"z":null,"y":[true]}})", R"({"b":1,"a":2,"c":{"z":null,"y":[true]}})"},
        // A key given twice: the last value, in the first one's place.
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
        {R"("\u00e9\u0001\u001f\u007f\/\\\"\b\f\n\r\t")", "\"\xc3\xa9\\u0001\\u001f\x7f/\\\\\\\"\\b\\f\\n\\r\\t\""},
        {R"("\ud83d\ude00 €")", "\"\xf0\x9f\x98\x80 \xe2\x82\xac\""},
        {R"("\u0000x")", R"("\u0000x")"},
    };
    for (const auto& c : cases) EXPECT_EQ(rewritten(c.in), c.out) << c.in;
}

TEST(JsonText, IndentedTextPutsEachItemOnItsLine) {
    const Json v = parseJson(R"({"a":[1,{"b":[]},{}],"c":"d"})");
    EXPECT_EQ(jsonText(v, 2), "{\n  \"a\": [\n    1,\n    {\n      \"b\": []\n    },\n    {}\n  ],\n  \"c\": \"d\"\n}");
    EXPECT_EQ(jsonText(v, 0), "{\n\"a\": [\n1,\n{\n\"b\": []\n},\n{}\n],\n\"c\": \"d\"\n}");
}

// Names come from the game and may hold any bytes: what is not UTF-8 is written
// as U+FFFD, and the line stays valid JSON that reads back.
TEST(JsonText, BytesThatAreNotUtf8AreWrittenAsReplacementCharacters) {
    const std::string fffd = "\xef\xbf\xbd";
    EXPECT_EQ(jsonText(Json(std::string("a\xff" "b \xc3"))), "\"a" + fffd + "b " + fffd + "\"");
    EXPECT_EQ(jsonText(Json(std::string("\xe2\x82"))), "\"" + fffd + "\"");
    const std::string line = jsonText(Json{{"name", std::string("\xfe\x80")}});
    EXPECT_EQ(parseJson(line)["name"], fffd + fffd);
}

// Where the parse stops is what the driver tells the client; a number no double
// holds is its own fault.
TEST(JsonText, TextThatIsNotJsonSaysWhereItFails) {
    struct Case { std::string text; std::size_t byte; };
    const Case cases[] = {
        {R"({"a": 1)", 8}, {"not json", 2}, {"[1,]", 4}, {"\"\xff\"", 2}, {"\"\xc3\"", 3},
        {"", 1}, {R"({"a" 1})", 6}, {"[1] 2", 5}, {R"("\ud800")", 8}, {"01", 2},
    };
    for (const auto& c : cases) {
        try {
            parseJson(c.text);
            ADD_FAILURE() << "read as JSON: " << c.text;
        } catch (const JsonSyntaxError& e) {
            EXPECT_EQ(e.byte, c.byte) << c.text << ": " << e.what();
        }
    }
    for (const char* text : {"1e400", "-1e400", R"({"n": [1e999]})"})
        EXPECT_THROW(parseJson(text), JsonNumberOutOfRange) << text;
}

// Built in code as the driver builds its answers.
TEST(JsonValue, BracedListsOfKeyValuePairsAreObjectsAndAnythingElseALists) {
    EXPECT_EQ(jsonText(Json{{"f", double(0.1f)}, {"i", -3}, {"u", std::uint64_t(3)},
                            {"m", std::numeric_limits<std::int64_t>::min()}}),
              R"({"f":0.10000000149011612,"i":-3,"u":3,"m":-9223372036854775808})");
    EXPECT_EQ(jsonText(Json{{"a", 1}, {"a", 2}}), R"({"a":1})") << "the first of a repeated key stays";
    EXPECT_EQ(jsonText(Json{{"a", 1}, {"b"}}), R"([["a",1],["b"]])");
    EXPECT_EQ(jsonText(Json{{1, 2}}), "[[1,2]]");
    EXPECT_EQ(jsonText(Json::array({Json::array({"a", 1})})), R"([["a",1]])");
    EXPECT_EQ(jsonText(Json{{"ok", true}, {"list", Json::array()}, {"none", nullptr}, {"empty", Json::object()}}),
              R"({"ok":true,"list":[],"none":null,"empty":{}})");
    EXPECT_EQ(jsonText(Json{{"x", number(0.02f)}, {"inf", number(1.0f / 0.0f)}, {"v", vec(Vec2(1.5f, -0.1f))}}),
              R"({"x":0.02,"inf":null,"v":[1.5,-0.1]})");
    EXPECT_EQ(Json(std::uint64_t(5)).kind(), Json::Kind::Unsigned);
    EXPECT_EQ(Json(5).kind(), Json::Kind::Signed);
    EXPECT_EQ(Json(5.0f).kind(), Json::Kind::Double);
    EXPECT_EQ(Json(true).kind(), Json::Kind::Bool);
}

TEST(JsonValue, MembersAndItemsAreAddedWhereTheyAreAskedFor) {
    Json r;
    r["b"] = 1;
    r["a"]["deep"] = "x";
    r["b"] = 2;  // keeps its place
    r.update(Json{{"c", 3}, {"a", 4}});
    EXPECT_EQ(jsonText(r), R"({"b":2,"a":4,"c":3})");

    Json list;
    list[2] = true;
    list.push_back("end");
    EXPECT_EQ(jsonText(list), R"([null,null,true,"end"])");

    const Json& seen = r;
    EXPECT_EQ(seen["c"], 3);
    EXPECT_THROW(seen["nothing"], std::out_of_range);
    EXPECT_EQ(seen.find("nothing"), nullptr);
    EXPECT_EQ(Json(3).find("a"), nullptr) << "nothing is found in what is no object";
    EXPECT_THROW(Json(3)["a"], std::logic_error);
    EXPECT_THROW(Json("text").push_back(1), std::logic_error);
}

TEST(JsonValue, TypedReadsTakeOnlyTheirKind) {
    const Json big = parseJson("18446744073709551615"), negative = parseJson("-5"), half = parseJson("0.5");
    EXPECT_TRUE(big.isUnsigned());
    EXPECT_EQ(big.asUint64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(negative.isInteger());
    EXPECT_FALSE(negative.isUnsigned());
    EXPECT_EQ(negative.asInt64(), -5);
    EXPECT_FALSE(half.isInteger());
    EXPECT_TRUE(half.isNumber());
    EXPECT_EQ(parseJson("7").asDouble(), 7.0);
    EXPECT_THROW(half.asInt64(), std::logic_error);
    EXPECT_THROW(Json("7").asDouble(), std::logic_error);
    EXPECT_THROW(Json(1).asBool(), std::logic_error);
    EXPECT_THROW(Json(nullptr).asString(), std::logic_error);
    EXPECT_THROW(Json::object().items(), std::logic_error);
    EXPECT_EQ(Json(nullptr).size(), 0u);
    EXPECT_EQ(Json("abc").size(), 0u);
}

TEST(JsonValue, NumbersCompareByValueAndObjectsByTheirOrder) {
    struct Case { Json a, b; bool same; };
    const Case cases[] = {
        {Json(2), Json(std::uint64_t(2)), true},
        {Json(2), Json(2.0), true},
        {Json(std::uint64_t(2)), Json(2.5), false},
        {Json(-1), Json(std::numeric_limits<std::uint64_t>::max()), false},
        {Json(std::numeric_limits<std::int64_t>::min()), Json(std::uint64_t(1) << 63), false},
        {Json(true), Json(1), false},
        {Json(nullptr), Json(false), false},
        {Json("2"), Json(2), false},
        {Json::array(), Json::object(), false},
        {parseJson(R"({"a":1,"b":2})"), parseJson(R"({"a":1.0,"b":2})"), true},
        {parseJson(R"({"a":1,"b":2})"), parseJson(R"({"b":2,"a":1})"), false},
        {parseJson("[1,[2,[3]]]"), parseJson("[1,[2,[3]]]"), true},
        {parseJson("[1,[2,[3]]]"), parseJson("[1,[2,[4]]]"), false},
        {parseJson("[1,[2]]"), parseJson("[1,[2],3]"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.same) << jsonText(c.a) << " == " << jsonText(c.b);
}

// A copy is a value of its own, and taking a value from within itself keeps it whole.
TEST(JsonValue, CopiesAndSelfAssignmentsKeepTheirValues) {
    const Json original = parseJson(R"({"a":{"b":[1,2,{"c":3}]},"d":"e"})");
    Json copy = original;
    copy["a"]["b"][2]["c"] = 4;
    EXPECT_EQ(jsonText(original), R"({"a":{"b":[1,2,{"c":3}]},"d":"e"})");
    EXPECT_EQ(jsonText(copy), R"({"a":{"b":[1,2,{"c":4}]},"d":"e"})");

    Json inner = original;
    inner = inner["a"];
    EXPECT_EQ(jsonText(inner), R"({"b":[1,2,{"c":3}]})");
    Json moved = original;
    moved = std::move(moved["a"]["b"]);
    EXPECT_EQ(jsonText(moved), R"([1,2,{"c":3}])");
    Json same = original;
    const Json& alias = same;
    same = alias;
    EXPECT_EQ(same, original);
}

// The parser takes any depth, so a request's text may nest further than a
// recursive walk could go: read, copied, compared and let go here without one.
// Writing such a value is refused with a reason, not with a crash.
TEST(JsonValue, ValuesNestedAHundredThousandDeepAreReadCopiedAndLetGo) {
    const int levels = 100000;
    Json deep = parseJson(nestedLists(levels));
    Json copy = deep;
    EXPECT_EQ(copy, deep);
    const Json* at = &copy;
    int depth = 1;
    while (!at->empty()) at = &at->items()[0], ++depth;
    EXPECT_EQ(depth, levels);
    EXPECT_NE(parseJson(nestedLists(levels - 1)), deep);
    EXPECT_THROW(jsonText(deep), std::length_error);

    EXPECT_EQ(jsonText(parseJson(nestedLists(kMaxWrittenNesting))), nestedLists(kMaxWrittenNesting));
    EXPECT_THROW(jsonText(parseJson(nestedLists(kMaxWrittenNesting + 1))), std::length_error);
    Json objects;
    Json* o = &objects;
    for (int i = 0; i < levels; ++i) o = &(*o)["a"];
    EXPECT_THROW(jsonText(objects), std::length_error);
}

}  // namespace
}  // namespace plk::automation
