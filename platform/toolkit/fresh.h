#pragma once

namespace plk::ui {

// A value that a copy (a clone) does not take over: it starts fresh.
template <class T>
struct Fresh {
    T value{};
    Fresh() = default;
    Fresh(T v) : value(v) {}
    Fresh(const Fresh&) {}
    Fresh& operator=(const Fresh&) { return *this; }
    operator T&() { return value; }
    operator const T&() const { return value; }
    Fresh& operator=(T v) { value = v; return *this; }
};

}  // namespace plk::ui
