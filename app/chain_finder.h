#pragma once
// Finds the chain a good player would swipe: the largest group of gems of one
// colour linked by neighbours strictly within reach, in an order in which every
// gem after the first lies within reach of one before it, as the join rule asks.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/math.h"

namespace plk {

struct ChainCandidate {
    std::string color;
    Vec3 position;  // world position; reach is measured in 3D
    bool joinable = true;  // may still join by a swipe (a gem does so once in its life)
};

// Indices into `gems`, in swipe order; empty for no gems. A gem that may no longer
// join can still start a chain, so it only ever comes first. Ties between chains
// of one size go to the one with the lowest first index, and the walk takes
// neighbours breadth first, nearest first, so the result depends on the gems alone.
std::vector<std::size_t> longestChain(const std::vector<ChainCandidate>& gems, float reach = 1.0f);

}  // namespace plk
