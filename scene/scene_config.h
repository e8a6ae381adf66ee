#pragma once
// What the scene takes from configuration rather than from code: the switches a
// level designer would set on the scene, and the maker's page addresses.
#include <string>

namespace plk {

struct SceneConfig {
    bool force_english_language = false;  // texts in English whatever the system says
    bool is_ipad = false;                 // the tablet layout (--tablet)
    bool demonstration_mode = false;      // a drawn cursor follows the pointer (--demo)
    std::string facebook_url = "https://www.facebook.com/plinkoragame";
    std::string twitter_url = "https://twitter.com/plinkoragame";
    float pause_game_in_seconds = 0.0f;   // read by nothing: the game has no timed pause
};

}  // namespace plk
