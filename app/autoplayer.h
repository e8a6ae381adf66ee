#pragma once
// Plays the game as a player would, through the pointer alone: starts a game from
// the main menu, confirms every message, swipes the longest chain it can find,
// taps a lone gem when there is no chain, and stirs the pile when nothing joins.
// It reads the game's state to choose, and never writes it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace plk {

class Engine;

struct AutoplayOptions {
    int stages = 0;      // stop after this many stage ends; 0 plays on
    bool quick = false;  // quick games instead of the tutorial and the stages after it
};

struct AutoplayReport {
    int stagesCleared = 0;
    std::int64_t score = 0;
    std::map<int, int> chainsByLength;  // swiped or tapped, by the number of gems the game took
    int shortSwipes = 0;                 // swipes that took fewer gems than were aimed at
    std::vector<double> stageSeconds;   // game time from the first spawn to the end
    std::uint64_t frames = 0;
    double wallSeconds = 0.0;
    long peakMemoryKb = 0;
    // The report as one JSON object.
    std::string json() const;
};

class Autoplayer {
public:
    Autoplayer(Engine& engine, AutoplayOptions options);
    ~Autoplayer();
    Autoplayer(const Autoplayer&) = delete;
    Autoplayer& operator=(const Autoplayer&) = delete;

    // Between two frames: looks at the game and feeds the input of the next one.
    void beforeFrame();
    // The stages asked for have ended.
    bool finished() const;
    AutoplayReport report() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plk
