/*
 * Holds a JSON value in a variant and gives typed access to it, building lists and objects on
 * demand. Copying, comparing and destroying each keep a stack of work on the heap, so the depth of
 * a value costs memory there and not call stack. Assignment and destruction lean on each other:
 * the old value is swapped into a temporary, whose destructor takes it apart level by level.
 * Objects are plain vectors of members searched from the front, which keeps their order but makes
 * each look-up by key linear.
 */
#include "app/json_value.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace plk::automation {

namespace {

std::logic_error notA(const char* what) { return std::logic_error(std::string("a JSON value that is not ") + what); }

// Looks one level down only. When it is false, the variant's own destructor cannot nest further,
// so clearDeep has nothing to do.
bool holdsContainers(const Json& v) {
    if (v.isArray())
        return std::any_of(v.items().begin(), v.items().end(), [](const Json& i) { return i.isArray() || i.isObject(); });
    if (v.isObject())
        return std::any_of(v.members().begin(), v.members().end(),
                           [](const Json::Member& m) { return m.value.isArray() || m.value.isObject(); });
    return false;
}

}  // namespace

Json::Json(const char* s) : value_(std::string(s)) {}
Json::Json(std::string s) : value_(std::move(s)) {}

Json::Json(std::initializer_list<Json> items) {
    // Two pairs such as {"a", 1} and {"b", 2} make an object, while {1, 2} makes a list. An empty
    // initializer list passes this test too and gives an empty object; Json::array() is the way to
    // an empty list.
    const bool pairs = std::all_of(items.begin(), items.end(), [](const Json& i) {
        return i.isArray() && i.size() == 2 && i.items()[0].isString();
    });
    if (!pairs) {
        value_ = Array(items);
        return;
    }
    Object members;
    members.reserve(items.size());
    for (const Json& pair : items) {
        const std::string& key = pair.items()[0].asString();
        if (std::none_of(members.begin(), members.end(), [&](const Member& m) { return m.key == key; }))
            members.push_back({key, pair.items()[1]});
    }
    value_ = std::move(members);
}

Json Json::array(std::initializer_list<Json> items) {
    Json j;
    j.value_ = Array(items);
    return j;
}

Json Json::object() {
    Json j;
    j.value_ = Object();
    return j;
}

// The keys are taken as they come, without a test for repeats; with a repeated key, find would
// reach only the first.
Json Json::object(Object members) {
    Json j;
    j.value_ = std::move(members);
    return j;
}

// Copied level by level: each list or object gets its items as shallow copies
// first, and those that hold more are filled in from a list of work.
Json::Json(const Json& other) {
    std::vector<std::pair<Json*, const Json*>> todo{{this, &other}};
    while (!todo.empty()) {
        auto [to, from] = todo.back();
        todo.pop_back();
        if (from->isArray()) {
            // Sized in full before pointers to its items are put on the work list, because a later
            // growth would move them.
            Array out(from->items().size());
            to->value_ = std::move(out);
            auto& dst = std::get<Array>(to->value_);
            for (std::size_t i = 0; i < dst.size(); ++i) todo.emplace_back(&dst[i], &from->items()[i]);
        } else if (from->isObject()) {
            Object out;
            out.reserve(from->members().size());
            for (const Member& m : from->members()) out.push_back({m.key, Json()});
            to->value_ = std::move(out);
            auto& dst = std::get<Object>(to->value_);
            for (std::size_t i = 0; i < dst.size(); ++i) todo.emplace_back(&dst[i].value, &from->members()[i].value);
        } else {
            // Only plain values and strings get here, so the variant's copy does not call back
            // into this constructor for nested items.
            to->value_ = from->value_;
        }
    }
}

// Leaves the source null, where a plain move of the variant would leave it an emptied list or
// object of the same kind.
Json::Json(Json&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}

Json& Json::operator=(const Json& other) {
    // The copy is complete before this value changes, so a failed allocation leaves it as it was,
    // and assigning a value from inside itself works.
    Json copy(other);
    std::swap(value_, copy.value_);
    return *this;
}

Json& Json::operator=(Json&& other) noexcept {
    // The old value goes with `taken`, after `other` (which may lie inside it) has been moved out.
    Json taken(std::move(other));
    std::swap(value_, taken.value_);
    return *this;
}

Json::~Json() { clearDeep(); }

// Lists and objects inside are taken out before they go, so no destructor
// reaches further than one level down.
void Json::clearDeep() noexcept {
    if (!holdsContainers(*this)) return;
    std::vector<Json> doomed;
    // Moving a child out leaves null in its place, so the parent can then be destroyed without
    // going deeper. For [[[1]], 2] the stack receives [[1]], then [1], and each is destroyed after
    // its own lists have been taken.
    auto takeChildren = [&doomed](Json& v) {
        if (auto* a = std::get_if<Array>(&v.value_)) {
            for (Json& i : *a)
                if (i.isArray() || i.isObject()) doomed.push_back(std::move(i));
        } else if (auto* o = std::get_if<Object>(&v.value_)) {
            for (Member& m : *o)
                if (m.value.isArray() || m.value.isObject()) doomed.push_back(std::move(m.value));
        }
    };
    takeChildren(*this);
    while (!doomed.empty()) {
        Json last = std::move(doomed.back());
        doomed.pop_back();
        takeChildren(last);
    }
}

bool Json::asBool() const {
    if (auto* b = std::get_if<bool>(&value_)) return *b;
    throw notA("true or false");
}

double Json::asDouble() const {
    switch (kind()) {
        // Whole numbers beyond 2^53 may be rounded here, as a double cannot hold them all.
        case Kind::Signed: return double(std::get<std::int64_t>(value_));
        case Kind::Unsigned: return double(std::get<std::uint64_t>(value_));
        case Kind::Double: return std::get<double>(value_);
        default: throw notA("a number");
    }
}

std::int64_t Json::asInt64() const {
    if (auto* n = std::get_if<std::int64_t>(&value_)) return *n;
    // The cast wraps instead of failing: 18446744073709551615 reads as -1, and asUint64 turns -1
    // back into it. Test the kind first where the sign matters.
    if (auto* u = std::get_if<std::uint64_t>(&value_)) return std::int64_t(*u);
    throw notA("a whole number");
}

std::uint64_t Json::asUint64() const {
    if (auto* u = std::get_if<std::uint64_t>(&value_)) return *u;
    if (auto* n = std::get_if<std::int64_t>(&value_)) return std::uint64_t(*n);
    throw notA("a whole number");
}

const std::string& Json::asString() const {
    if (auto* s = std::get_if<std::string>(&value_)) return *s;
    throw notA("a string");
}

const Json::Array& Json::items() const {
    if (auto* a = std::get_if<Array>(&value_)) return *a;
    throw notA("a list");
}

const Json::Object& Json::members() const {
    if (auto* o = std::get_if<Object>(&value_)) return *o;
    throw notA("an object");
}

std::size_t Json::size() const {
    if (auto* a = std::get_if<Array>(&value_)) return a->size();
    if (auto* o = std::get_if<Object>(&value_)) return o->size();
    return 0;
}

// The pointer leads into the member vector, so adding a member to this object may leave it
// dangling.
const Json* Json::find(std::string_view key) const {
    auto* o = std::get_if<Object>(&value_);
    if (!o) return nullptr;
    for (const Member& m : *o)
        if (m.key == key) return &m.value;
    return nullptr;
}

Json& Json::operator[](std::string_view key) {
    if (isNull()) value_ = Object();
    auto* o = std::get_if<Object>(&value_);
    if (!o) throw notA("an object");
    for (Member& m : *o)
        if (m.key == key) return m.value;
    // The vector may move its members here, so references got from earlier calls must not be kept
    // across the adding of a key.
    o->push_back({std::string(key), Json()});
    return o->back().value;
}

const Json& Json::operator[](std::string_view key) const {
    if (const Json* v = find(key)) return *v;
    throw std::out_of_range("no member \"" + std::string(key) + "\"");
}

Json& Json::operator[](std::size_t i) {
    if (isNull()) value_ = Array();
    auto* a = std::get_if<Array>(&value_);
    if (!a) throw notA("a list");
    // Index 3 on a null value makes a list of four nulls and returns the last.
    if (i >= a->size()) a->resize(i + 1);
    return (*a)[i];
}

// Unlike the subscripts it never adds anything. It lets a caller who knows the place fill a member
// in without searching for its key.
Json& Json::valueAt(std::size_t i) {
    auto* o = std::get_if<Object>(&value_);
    if (!o) throw notA("an object");
    if (i >= o->size()) throw std::out_of_range("no member " + std::to_string(i));
    return (*o)[i].value;
}

void Json::push_back(Json item) {
    if (isNull()) value_ = Array();
    auto* a = std::get_if<Array>(&value_);
    if (!a) throw notA("a list");
    a->push_back(std::move(item));
}

void Json::update(const Json& other) {
    // Throws if `other` is not an object. A null value becomes an object at the first member set,
    // so updating it from an empty object leaves it null.
    for (const Member& m : other.members()) (*this)[m.key] = m.value;
}

bool operator==(const Json& a, const Json& b) {
    std::vector<std::pair<const Json*, const Json*>> todo{{&a, &b}};
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        // Numbers come before the test of kinds, which would otherwise call 2 and 2.0 different.
        if (x->isNumber() && y->isNumber()) {
            using K = Json::Kind;
            const K kx = x->kind(), ky = y->kind();
            bool same;
            // Once either side is a double both are compared as doubles, so a large whole number
            // can equal a double it only rounds to.
            if (kx == K::Double || ky == K::Double) same = x->asDouble() == y->asDouble();
            else if (kx == ky) same = x->asUint64() == y->asUint64();
            // One signed, one not: equal only where both are not negative.
            else same = x->asInt64() >= 0 && y->asInt64() >= 0 && x->asUint64() == y->asUint64();
            if (!same) return false;
        } else if (x->kind() != y->kind()) {
            return false;
        } else if (x->isArray()) {
            if (x->size() != y->size()) return false;
            for (std::size_t i = 0; i < x->size(); ++i) todo.emplace_back(&x->items()[i], &y->items()[i]);
        } else if (x->isObject()) {
            if (x->size() != y->size()) return false;
            for (std::size_t i = 0; i < x->size(); ++i) {
                // Keys are compared place by place, so the same members in another order count as
                // different; the values wait on the work list.
                if (x->members()[i].key != y->members()[i].key) return false;
                todo.emplace_back(&x->members()[i].value, &y->members()[i].value);
            }
        } else if (x->isBool() ? x->asBool() != y->asBool() : x->isString() && x->asString() != y->asString()) {
            return false;
        }
    }
    return true;
}

}  // namespace plk::automation
