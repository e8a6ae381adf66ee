/*
 * Grows a group of linked gems from each possible start and keeps the largest. The work can rise
 * with the cube of the number of gems, when all of them link up.
 */
#include "app/chain_finder.h"

#include <algorithm>

namespace plk {

std::vector<std::size_t> longestChain(const std::vector<ChainCandidate>& gems, float reach) {
    const std::size_t n = gems.size();
    // Squared once, so the link test needs no square root; a gem at exactly the reach is not
    // linked.
    const float reach2 = reach * reach;
    auto linked = [&](std::size_t a, std::size_t b) {
        const Vec3 d = gems[a].position - gems[b].position;
        return gems[a].color == gems[b].color && glm::dot(d, d) < reach2;
    };
    std::vector<bool> seen(n, false);
    std::vector<std::size_t> best, group, next;
    for (std::size_t start = 0; start < n; ++start) {
        // Breadth first from the first gem: each gem is reached from one already in
        // the chain, so it joins when the pointer gets to it.
        std::fill(seen.begin(), seen.end(), false);
        group.assign(1, start);
        seen[start] = true;
        // The group is both result and queue: it grows during the walk, so it is indexed rather
        // than iterated.
        for (std::size_t k = 0; k < group.size(); ++k) {
            const std::size_t from = group[k];
            next.clear();
            for (std::size_t j = 0; j < n; ++j)
                if (!seen[j] && gems[j].joinable && linked(from, j)) next.push_back(j);
            const Vec3 at = gems[from].position;
            std::stable_sort(next.begin(), next.end(), [&](std::size_t a, std::size_t b) {
                return glm::distance(gems[a].position, at) < glm::distance(gems[b].position, at);
            });
            for (std::size_t j : next) {
                seen[j] = true;
                group.push_back(j);
            }
        }
        // Strictly larger, so the earliest start wins a tie.
        if (group.size() > best.size()) best = group;
    }
    return best;
}

}  // namespace plk
