#pragma once
// SIGTERM and SIGINT end the game in bounded time wherever it is. The first asks
// the loops to finish (they look at stopRequested() between frames, so the store
// commits as at any frame's end); if the game is stuck somewhere that never
// reaches a loop (a blocking open, a library that hangs), it ends by itself
// kGraceSeconds later, with the status 128 + the signal's number, as a shell
// reports a process ended by it. A second signal ends it so at once.
namespace plk {

inline constexpr unsigned kGraceSeconds = 3;

// Installs the handlers; again after a library put in its own (SDL does).
void installStopSignals();
bool stopRequested();

}  // namespace plk
