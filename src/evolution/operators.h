#pragma once

#include <vector>

#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"

namespace varno {

// Scratch arrays of mutation and crossover, made once per run.
struct OperatorWorkspace {
    explicit OperatorWorkspace(int customers_num)
        : pool(static_cast<std::size_t>(customers_num)), placed(static_cast<std::size_t>(customers_num)) {
        modulus.reserve(static_cast<std::size_t>(customers_num));
        modulus.emplace_back();
        for (int m = 1; m < customers_num; ++m) modulus.emplace_back(m);
    }

    std::vector<int> pool;             // customers not yet drawn by mutate
    std::vector<int> placed;           // customers crossover has placed
    std::vector<DrawModulus> modulus;  // modulus[m] reduces a draw % m, for mutate
};

// Scale factor of the mutation and crossover rate of the evolution.
inline constexpr double mutation_scale = 0.7;
inline constexpr double crossover_rate = 0.7;
// A gene is taken over when fraction() <= crossover_rate, that is when the
// draw is at most this.
inline constexpr int crossover_threshold = fraction_threshold(crossover_rate);

// Number of customers a mutation moves: customers_num * 0.5 * 0.7 in double
// precision, truncated. The order of the products matters (180 gives 62).
// mutate makes at least one move even when this is 0.
int mutation_moves(int customers_num);

// Copies base and moves some of its customers to the places they hold in donor.
// One draw per move. Only routes, route_len and the position index of the
// result are meaningful; the caller releases it to pool.
Solution* mutate(SolutionPool& pool, const Solution& base, const Solution& donor, const Problem& problem, Rng& rng,
                 OperatorWorkspace& ws);

// Copies target and takes over the mutant's genes (binomial, or exponential:
// until the first failed draw). Two draws for the forced gene, then one per
// visited position of the mutant. The trial keeps the target's transfer flags;
// its derived fields are stale until it is evaluated.
Solution* crossover(SolutionPool& pool, const Solution& target, const Solution& mutant, const Problem& problem,
                    bool exponential, Rng& rng, OperatorWorkspace& ws);

}  // namespace varno
