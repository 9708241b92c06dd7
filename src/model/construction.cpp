#include "model/construction.h"

#include <vector>

#include "model/evaluate.h"

namespace varno {
namespace {

// Fills the routes in the order first, first + step, ... (step +1 or -1) and
// hands the customers left over to the last route of that order.
Solution* construct(SolutionPool& pool, const Problem& problem, Rng& rng, int first, int step) {
    const int n = problem.customers_num;
    const int vehicles = problem.vehicles_num;
    const int capacity = problem.capacity;

    // drawn[c]: c may not be drawn again in the current route; assigned[c]: c
    // has its place. The depot is both from the start.
    std::vector<int> drawn(static_cast<std::size_t>(n), 0);
    std::vector<int> assigned(static_cast<std::size_t>(n), 0);
    if (n > 0) drawn[0] = assigned[0] = 1;

    Solution* s = new_solution(pool);
    // Only drawn from when there are customers (n > 1).
    const DrawModulus customers_drawn(n > 1 ? n - 1 : 1);
    int placed = 1;  // the depot counts as placed
    int d = 1;       // draws made in this route, plus the already assigned customers

    bool complete = false;
    int last = first;
    for (int i = 0; i < vehicles && !complete; ++i) {
        const int r = first + i * step;
        last = r;
        int load = 0;
        while (d < n) {
            // One draw per attempt, rejected attempts included: the order of
            // draws is what makes a seeded run repeatable.
            int c = customers_drawn(rng.draw()) + 1;
            while (drawn[c] == 1) c = customers_drawn(rng.draw()) + 1;
            const int q = problem.customers[c].demand;
            if (load + q < capacity) {
                append_customer(*s, c, r);
                load += q;
                assigned[c] = 1;
                ++placed;
            }
            drawn[c] = 1;
            ++d;
        }
        // Everything not yet placed is drawable again in the next route.
        int assigned_count = 0;
        for (int k = 1; k < n; ++k) {
            drawn[k] = assigned[k];
            assigned_count += assigned[k];
        }
        d = 1 + assigned_count;
        // The routes not reached stay empty, as new_solution made them.
        if (placed == n) complete = true;
    }

    // The routes ran out first: the last route of the order takes the rest,
    // in increasing customer number, whatever its load becomes.
    if (!complete && vehicles > 0) {
        for (int c = 1; c < n; ++c)
            if (assigned[c] == 0) append_customer(*s, c, last);
    }

    evaluate(*s, problem, vehicles);
    return s;
}

}  // namespace

Solution* construct_forward(SolutionPool& pool, const Problem& problem, Rng& rng) {
    return construct(pool, problem, rng, 0, 1);
}

Solution* construct_backward(SolutionPool& pool, const Problem& problem, Rng& rng) {
    return construct(pool, problem, rng, problem.vehicles_num - 1, -1);
}

}  // namespace varno
