#pragma once

#include <vector>

#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"

namespace varno {

// Scratch arrays of mutation and crossover, made once per run.
struct OperatorWorkspace {
    explicit OperatorWorkspace(int customers_num)
        : pool(static_cast<std::size_t>(customers_num)), placed(static_cast<std::size_t>(customers_num)) {}

    std::vector<int> pool;    // customers not yet drawn by mutate
    std::vector<int> placed;  // customers crossover has placed
};

// Copies base and moves some of its customers to the places they hold in donor.
Solution* mutate(SolutionPool& pool, const Solution& base, const Solution& donor, const Problem& problem,
                 Rng& rng, OperatorWorkspace& ws);

// Copies target and takes over the mutant's genes (binomial, or exponential:
// until the first failed draw).
Solution* crossover(SolutionPool& pool, const Solution& target, const Solution& mutant, const Problem& problem,
                    bool exponential, Rng& rng, OperatorWorkspace& ws);

}  // namespace varno
