#pragma once
// What each stage shows and plays with: the tutorial's twenty rows and the rule
// for every later stage, as a pure function of the stage and the few flags that
// change its text. NewGame applies the answer to the scene.
#include <string>
#include <string_view>
#include <vector>

namespace plk {

class Engine;

struct StageScriptInput {
    int stage = 1;
    std::string_view language = "EN";  // "DE" is German, anything else English
    bool is_continue = false;          // leave out the praise for the stage before
    bool quick_game = false;           // the quick game's closing message, with its score
    bool leaderboards_available = false;
    std::string score_text;            // the quick game's score as shown (closingScoreText)
};

struct StageScript {
    std::string text;
    // Stage 1's long welcome, which goes to the scrolling label where there is room.
    bool welcome = false;
    // Colour words of the templates to put in play, in the order they are activated.
    std::vector<std::string_view> colours;
    int max_gems = 0;
    // The refill scale once the initial fill is done.
    float live_value = 0.0f;
};

StageScript stageScript(const StageScriptInput& in);

// The later-stage refill scale: 2 - 0.0075 per stage in single precision, never below 0.
float laterStageRefillScale(int stage);

// A quick game's score in its closing message: "0" alone, else grouped with at
// least two digits in the engine's number format.
std::string closingScoreText(Engine& engine, int score);

}  // namespace plk
