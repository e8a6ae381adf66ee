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
};

// Indices into `gems`, in swipe order; empty for no gems. Ties between groups of
// one size go to the group with the lowest first index, and within a group the
// walk starts at its lowest index and takes neighbours breadth first, nearest
// first, so the result depends on the gems alone.
std::vector<std::size_t> longestChain(const std::vector<ChainCandidate>& gems, float reach = 1.0f);

}  // namespace plk
