#pragma once
// How each award is won, in the player's words and both languages: what the
// awards screen shows under an award not yet won.
#include <string>
#include <string_view>

namespace plk {

struct AwardCondition {
    std::string en;
    std::string de;
};

// By the award's identifier constant ("achievement_gem_warrior"); empty texts for
// one the game does not award.
AwardCondition awardCondition(std::string_view constant);

}  // namespace plk
