#pragma once

// Shared helpers of the local-search tests: a small plane of customers whose
// distances are easy to check by hand, evaluated solutions built from route
// lists, and tools to steer and count random draws.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "model/evaluate.h"
#include "model/rng.h"
#include "support/fixtures.h"

namespace varno::testing {

// Nine nodes (the depot and customers 1..8), demand 10 each unless given.
// Rounded distances used by the hand-computed expectations:
//        0   1   2   3   4   5   6   7   8
//   0    0  10  14  10  22  20  21  11  29
//   1   10   0  10  14  20  22  11  11  21
//   2   14  10   0  10  10  14  11  21  16
//   3   10  14  10   0  14  10  21  21  25
//   4   22  20  10  14   0  10  18  30  16
//   5   20  22  14  10  10   0  25  30  25
//   6   21  11  11  21  18  25   0  21  11
//   7   11  11  21  21  30  30  21   0  32
//   8   29  21  16  25  16  25  11  32   0
inline std::vector<Node> plane_nodes(const std::vector<int>& demands = {}) {
    std::vector<Node> nodes = {{0, 0, 0},   {0, 10, 10}, {10, 10, 10}, {10, 0, 10}, {20, 10, 10},
                               {20, 0, 10}, {5, 20, 10}, {-10, 5, 10}, {15, 25, 10}};
    for (std::size_t c = 1; c < nodes.size() && c - 1 < demands.size(); ++c) nodes[c].demand = demands[c - 1];
    return nodes;
}

// All customers on one shared route with the given residual.
inline std::unique_ptr<TestProblem> plane_problem(int capacity, int vehicles_num, int shared_residual = 100,
                                                  int transfer_cost_once = 0, const std::vector<int>& demands = {}) {
    return make_problem(plane_nodes(demands), capacity, vehicles_num, {{1, 2, 3, 4, 5, 6, 7, 8}}, {shared_residual},
                        transfer_cost_once);
}

// A solution with these routes and transfer customers, fully evaluated.
inline Solution* evaluated(SolutionPool& pool, const Problem& problem, const std::vector<std::vector<int>>& routes,
                           const std::vector<int>& transfers = {}) {
    Solution* s = make_solution(pool, routes, transfers);
    evaluate(*s, problem);
    return s;
}

// The first seed whose fresh generator satisfies pred (which may draw from it).
template <class Pred>
std::uint32_t seed_where(Pred pred) {
    for (std::uint32_t seed = 1;; ++seed) {
        Rng rng(seed);
        if (pred(rng)) return seed;
    }
}

// A seed whose first draws, reduced by the given moduli, give the given values.
inline std::uint32_t seed_drawing(const std::vector<std::pair<int, int>>& modulus_value) {
    return seed_where([&](Rng& rng) {
        for (auto [modulus, value] : modulus_value)
            if (rng.draw() % modulus != value) return false;
        return true;
    });
}

// How many draws a generator seeded with seed has made to reach the state of
// after (compared over the next few draws).
inline int draws_made(const Rng& after, std::uint32_t seed, int at_most = 1000) {
    Rng replay(seed);
    for (int k = 0; k <= at_most; ++k) {
        Rng a = after;
        Rng b = replay;
        bool same = true;
        for (int t = 0; t < 4 && same; ++t) same = a.draw() == b.draw();
        if (same) return k;
        replay.draw();
    }
    return -1;
}

}  // namespace varno::testing
