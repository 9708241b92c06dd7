#pragma once

#include <vector>

#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"
#include "evolution/operators.h"
#include "search/workspace.h"

namespace varno {

// Generation numbers run on over the runs of one invocation. Each run holds its
// own counter, started at the value where the previous run left it, so that a
// run's state is self-contained.
struct GenerationCounter {
    int next = 1;
    int take() { return next++; }
};

// Everything one run owns: its generator, its records, its scratch arrays and
// its generation numbering.
struct RunContext {
    RunContext(const Problem& problem, int run_seed, int first_generation_number)
        : rng(static_cast<std::uint32_t>(run_seed)),
          counter{first_generation_number},
          pool(problem.customers_num, problem.vehicles_num, *problem.shared),
          search(problem.customers_num, problem.vehicles_num),
          operators(problem.customers_num) {}

    Rng rng;
    GenerationCounter counter;
    SolutionPool pool;
    SearchWorkspace search;
    OperatorWorkspace operators;
};

// One generation. Owns its population array, not the Solutions it refers to.
struct Generation {
    int number = 0;
    std::vector<Solution*> population;  // NP members
    Solution* best = nullptr;
    int feasible_count = 0;
};

inline const char* technique_name(int technique) {
    switch (technique) {
        case 0: return "DE/rand/1/bin";
        case 1: return "DE/rand/1/exp";
        case 2: return "DE/best/1/bin";
        case 3: return "DE/best/1/exp";
        default: return nullptr;
    }
}

// Makes the next generation from old at temperature T, marking with survives
// the Solutions of old that the new generation still refers to.
// NP is old.population.size().
Generation new_generation(Generation& old, const Problem& problem, int technique, double T, RunContext& run);

}  // namespace varno
