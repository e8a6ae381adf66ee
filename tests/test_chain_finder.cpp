// The autoplayer's chain finder on fixed piles.
#include <gtest/gtest.h>

#include <random>

#include "app/chain_finder.h"

using namespace plk;

namespace {

using Pile = std::vector<ChainCandidate>;

// Every gem after the first is strictly within reach of one before it, all of one
// colour, and may still join.
bool joinable(const Pile& pile, const std::vector<std::size_t>& order) {
    // Starts at 1, so an empty or one-gem order passes without a look at the pile, and the first
    // gem's own joinable flag is never tested: a spent gem may lead.
    for (std::size_t k = 1; k < order.size(); ++k) {
        bool reached = false;
        // Only gems earlier in the order count, so the sequence matters as well as the set. For
        // gems at x = 0, 0.9 and 1.8 the order 0, 1, 2 passes, while 0, 2, 1 fails because gem 2
        // is 1.8 away from gem 0.
        for (std::size_t j = 0; j < k; ++j)
            reached |= glm::distance(pile[order[j]].position, pile[order[k]].position) < 1.0f;
        if (!reached || pile[order[k]].color != pile[order[0]].color || !pile[order[k]].joinable) return false;
    }
    return true;
}

}  // namespace

TEST(ChainFinder, FixedPiles) {
    struct Case {
        const char* what;
        Pile pile;
        std::vector<std::size_t> expected;
    };
    // A third value of false marks a spent gem; left out, the gem may join. In the 3D case the gap
    // is sqrt(0.64 + 0.49), about 1.06, so it does not link. In the pink case gem 0 takes gem 2
    // (0.5 away) before gem 1 (0.9), then gem 2 brings 4 and gem 1 brings 3, giving 0, 2, 1, 4, 3.
    const std::vector<Case> cases = {
        {"no gems", {}, {}},
        {"a lone gem is a chain of one", {{"red", {0, 0, 0}}}, {0}},
        {"exactly 1.0 apart does not link", {{"red", {0, 0, 0}}, {"red", {1, 0, 0}}}, {0}},
        {"just within links", {{"red", {0, 0, 0}}, {"red", {0.99f, 0, 0}}}, {0, 1}},
        {"reach is measured in 3D", {{"red", {0, 0, 0}}, {"red", {0.8f, 0, 0.7f}}}, {0}},
        {"another colour between two reds links nothing",
         {{"red", {0, 0, 0}}, {"blue", {0.9f, 0, 0}}, {"red", {1.8f, 0, 0}}},
         {0}},
        {"the larger group wins, whatever comes first",
         {{"red", {0, 0, 0}}, {"red", {0.9f, 0, 0}}, {"blue", {0, 3, 0}}, {"blue", {0.9f, 3, 0}}, {"blue", {1.8f, 3, 0}}},
         {2, 3, 4}},
        {"a tie goes to the group found first",
         {{"green", {0, 3, 0}}, {"red", {0, 0, 0}}, {"green", {0.9f, 3, 0}}, {"red", {0.9f, 0, 0}}},
         {0, 2}},
        {"branches are taken breadth first, nearest first",
         {{"pink", {0, 0, 0}}, {"pink", {0, 0.9f, 0}}, {"pink", {0.5f, 0, 0}}, {"pink", {0, 1.8f, 0}}, {"pink", {1.4f, 0, 0}}},
         {0, 2, 1, 4, 3}},
        // A gem that joined an earlier swipe once may only start a chain.
        {"a spent gem starts the chain",
         {{"red", {0, 0, 0}}, {"red", {0.9f, 0, 0}, false}, {"red", {1.8f, 0, 0}}},
         {1, 0, 2}},
        {"two spent gems never share a chain",
         {{"red", {0, 0, 0}, false}, {"red", {0.9f, 0, 0}, false}, {"red", {0, 0.9f, 0}}},
         {0, 2}},
        {"a spent gem cuts the chain that would run through it",
         {{"red", {0, 0, 0}}, {"red", {0.9f, 0, 0}, false}, {"red", {1.8f, 0, 0}}, {"red", {2.7f, 0, 0}, false},
          {"red", {3.6f, 0, 0}}},
         {1, 0, 2}},
        {"all spent: a lone gem", {{"red", {0, 0, 0}, false}, {"red", {0.5f, 0, 0}, false}}, {0}},
    };
    for (const auto& c : cases) {
        const auto got = longestChain(c.pile);
        EXPECT_EQ(got, c.expected) << c.what;
        // Checks the answer against the linking rule independently of the table, so a wrongly
        // written expected order shows up too.
        EXPECT_TRUE(joinable(c.pile, got)) << c.what;
    }
}

// Random piles of seven colours: the chain is joinable in its order, one colour,
// and no group of any colour is larger.
TEST(ChainFinder, RandomPilesGiveTheLargestJoinableGroup) {
    std::mt19937 rng(5);
    const char* colours[] = {"red", "blue", "green", "orange", "pink", "yellow", "purple"};
    for (int round = 0; round < 40; ++round) {
        Pile pile;
        const int n = 10 + round;
        // Odd rounds draw from two colours only, which makes large groups likely; even rounds use
        // all seven. Braced values are evaluated left to right, so the generator is drawn for
        // colour, x and y in that fixed order.
        for (int i = 0; i < n; ++i)
            pile.push_back({colours[rng() % (round % 2 ? 2 : 7)],
                            {std::uniform_real_distribution<float>(-3, 3)(rng), std::uniform_real_distribution<float>(-6, 0)(rng), 0}});
        const auto chain = longestChain(pile);
        ASSERT_FALSE(chain.empty());
        EXPECT_TRUE(joinable(pile, chain));
        // Grow every group by brute force and compare sizes.
        std::size_t largest = 0;
        for (std::size_t s = 0; s < pile.size(); ++s) {
            std::vector<std::size_t> g{s};
            // Passes repeat until one adds nothing, because a gem with a low index may come within
            // reach only through a gem added later in the same pass.
            for (bool grew = true; grew;) {
                grew = false;
                for (std::size_t j = 0; j < pile.size(); ++j) {
                    if (std::find(g.begin(), g.end(), j) != g.end() || pile[j].color != pile[s].color) continue;
                    for (std::size_t m : g)
                        if (glm::distance(pile[m].position, pile[j].position) < 1.0f) {
                            g.push_back(j);
                            grew = true;
                            // Leaving at once keeps the gem from being added twice, and the
                            // push_back above may have invalidated the iterators this loop runs
                            // on.
                            break;
                        }
                }
            }
            largest = std::max(largest, g.size());
        }
        // Only sizes are compared, since several groups can tie for the largest.
        EXPECT_EQ(chain.size(), largest) << "round " << round;
    }
}
