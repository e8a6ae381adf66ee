#pragma once
// How long a press on a control holds the gems back, and how soon a control takes
// its next click: long enough that the press that hit a control starts no chain.
namespace plk {

inline constexpr float kClickWait = 0.02f;

}  // namespace plk
