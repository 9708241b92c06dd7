#include <gtest/gtest.h>

#include <vector>

#include "evolution/operators.h"
#include "support/fixtures.h"

namespace varno {
namespace {

using testing::index_consistent;
using testing::make_problem;
using testing::make_solution;
using testing::routes_of;
using Routes = std::vector<std::vector<int>>;

// Seed 1 yields 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, ...
constexpr int seed_one[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464, 5705};

// Number of draws made between two generator states (the copy `before` is
// advanced until it agrees with `after` on the next few draws).
int draws_between(const Rng& before, const Rng& after) {
    for (int k = 0; k < 200; ++k) {
        Rng a = before;
        for (int j = 0; j < k; ++j) a.draw();
        Rng b = after;
        bool same = true;
        for (int j = 0; j < 4 && same; ++j) same = a.draw() == b.draw();
        if (same) return k;
    }
    return -1;
}

// A generator whose third draw is exactly value (the earlier draws are
// whatever the recurrence gives).
Rng rng_with_third_draw(int value) {
    const std::uint32_t a_inverse = [] {
        std::uint32_t x = 1;  // Newton iteration for the inverse of 214013 modulo 2^32
        for (int i = 0; i < 6; ++i) x *= 2u - 214013u * x;
        return x;
    }();
    std::uint32_t state = static_cast<std::uint32_t>(value) << 16;
    for (int i = 0; i < 3; ++i) state = (state - 2531011u) * a_inverse;
    return Rng(state);
}

// Problems of n nodes on a line; the coordinates play no part in the operators.
std::unique_ptr<testing::TestProblem> line_problem(int n, int vehicles) {
    std::vector<testing::Node> nodes;
    for (int i = 0; i < n; ++i) nodes.push_back({static_cast<double>(i), 0.0, 1});
    return make_problem(nodes, 100, vehicles, {}, {});
}

TEST(MutationMoves, DoubleProductsInTheirOrderTruncated) {
    const struct {
        int customers_num;
        int moves;
    } cases[] = {{2, 0}, {7, 2}, {10, 3}, {20, 7}, {21, 7}, {100, 35}, {180, 62}, {340, 118}, {360, 125}};
    for (const auto& c : cases) EXPECT_EQ(mutation_moves(c.customers_num), c.moves) << c.customers_num;
}

struct MutateCase {
    const char* name;
    int customers_num;
    int vehicles_num;
    Routes base;
    Routes donor;
    Routes expected;
    int draws;
};

TEST(Mutate, HandTracedMovesWithSeedOne) {
    const MutateCase cases[] = {
        // 3 moves; pool 1..9. Draws: 41 % 9 = 5 -> customer 6; 18467 % 8 = 3 -> 4
        // (pool without 6); 6334 % 7 = 6 -> 9 (7 if the pool kept 6).
        // 6 swaps with 1 at (0,0); 4 swaps with 1 at (1,2), so 1 moves a second
        // time; (0,5) lies beyond route 0, so 9 goes to its end.
        {"swap, second displacement, append beyond the end",
         10,
         3,
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
         {{6, 1, 2, 3, 5, 9}, {7, 8, 4}, {}},
         {{6, 2, 3, 9}, {1, 5, 4}, {7, 8}},
         3},
        // 2 moves. 41 % 6 = 5 -> 6, whose donor place (1,3) is at the end of its
        // own route: taken out and appended to the same route. 18467 % 5 = 2 -> 3,
        // swapped with 1 at (0,1).
        {"append within the own route",
         7,
         2,
         {{3, 1, 2}, {6, 4, 5}},
         {{2, 3}, {1, 4, 5, 6}},
         {{1, 3, 2}, {4, 5, 6}},
         2},
        // One customer: no move is due, yet one is made (41 % 1 = 0 -> 1).
        {"one move even when none is due", 2, 2, {{1}, {}}, {{}, {1}}, {{}, {1}}, 1},
        // Base and donor alike: every drawn customer is already at its place.
        {"identical base and donor",
         10,
         3,
         {{3, 1, 8}, {2, 9, 4, 7}, {5, 6}},
         {{3, 1, 8}, {2, 9, 4, 7}, {5, 6}},
         {{3, 1, 8}, {2, 9, 4, 7}, {5, 6}},
         3},
    };
    for (const MutateCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto tp = line_problem(c.customers_num, c.vehicles_num);
        SolutionPool pool(c.customers_num, c.vehicles_num, tp->shared);
        OperatorWorkspace ws(c.customers_num);
        Solution* base = make_solution(pool, c.base, {1});
        Solution* donor = make_solution(pool, c.donor);
        Rng rng(1);
        const Rng before = rng;

        Solution* mutant = mutate(pool, *base, *donor, tp->problem, rng, ws);

        EXPECT_EQ(routes_of(*mutant), c.expected);
        EXPECT_TRUE(index_consistent(*mutant));
        EXPECT_EQ(draws_between(before, rng), c.draws);
        EXPECT_EQ(routes_of(*base), c.base);
        EXPECT_EQ(routes_of(*donor), c.donor);
        // Transfer flags travel with the copy of the base.
        for (int k = 0; k < c.customers_num; ++k) EXPECT_EQ(mutant->Customer_Transfer[k], base->Customer_Transfer[k]);
        release_solution(pool, mutant);
        release_solution(pool, donor);
        release_solution(pool, base);
        EXPECT_EQ(pool.live(), 0u);
    }
}

struct CrossoverCase {
    const char* name;
    bool exponential;
    Routes target;
    Routes mutant;
    Routes expected;
    int draws;
};

TEST(Crossover, HandTracedGenesWithSeedOne) {
    // Seed 1: forced route 41 % 2 = 1, forced position 18467 % len; then the
    // scan draws 6334 (take), 26500 (fail), 19169, 15724, 11478 (take), 29358 (fail).
    const CrossoverCase cases[] = {
        // Forced gene (1, 18467 % 2 = 1) = 4 swaps with 6. Scan: (0,0) 5 swaps
        // with 1; (0,1) fails; (0,2) 1 was displaced, so it is not taken over;
        // (0,3) 3 swaps with 6, which is displaced a second time; (1,0) 6 is
        // placed already; (1,1) fails. 2 + 6 draws.
        {"binomial", false, {{1, 2, 3, 4}, {5, 6}}, {{5, 2, 1, 3}, {6, 4}}, {{5, 2, 6, 3}, {1, 4}}, 8},
        // The same until the first failed draw at (0,1).
        {"exponential", true, {{1, 2, 3, 4}, {5, 6}}, {{5, 2, 1, 3}, {6, 4}}, {{5, 2, 3, 6}, {1, 4}}, 4},
        // Forced gene (1, 18467 % 5 = 2) = 4: the trial's route 1 is shorter, so 4
        // goes to its end. (0,0) finds 1 already in place. (1,0) fails.
        {"gene beyond the end of the trial's route",
         true,
         {{1, 2, 3, 4, 5}, {6}},
         {{1}, {2, 3, 4, 5, 6}},
         {{1, 2, 3, 5}, {6, 4}},
         4},
        // Route 1 of the mutant is empty: the forced gene moves on to route 0
        // without a draw; (0, 18467 % 3 = 2) = 1 goes to the end of [1 2] -> [2 1];
        // (0,0) 3 swaps with 2; (0,1) fails.
        {"forced gene skips an empty route", true, {{1, 2}, {3}}, {{3, 2, 1}, {}}, {{3, 1}, {2}}, 4},
        // Every taken gene finds its customer at its place; 2 + 6 draws.
        {"identical target and mutant",
         false,
         {{4, 1}, {2, 6, 5, 3}},
         {{4, 1}, {2, 6, 5, 3}},
         {{4, 1}, {2, 6, 5, 3}},
         8},
    };
    for (const CrossoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto tp = line_problem(7, 2);
        SolutionPool pool(7, 2, tp->shared);
        OperatorWorkspace ws(7);
        Solution* target = make_solution(pool, c.target, {3});
        Solution* mutant = make_solution(pool, c.mutant, {5});
        Rng rng(1);
        const Rng before = rng;

        Solution* trial = crossover(pool, *target, *mutant, tp->problem, c.exponential, rng, ws);

        EXPECT_EQ(routes_of(*trial), c.expected);
        EXPECT_TRUE(index_consistent(*trial));
        EXPECT_EQ(draws_between(before, rng), c.draws);
        EXPECT_EQ(routes_of(*target), c.target);
        EXPECT_EQ(routes_of(*mutant), c.mutant);
        // The trial's transfer flags are the target's, whatever the mutant says.
        for (int k = 0; k < 7; ++k) EXPECT_EQ(trial->Customer_Transfer[k], k == 3 ? 1 : 0) << k;
        release_solution(pool, trial);
        release_solution(pool, mutant);
        release_solution(pool, target);
        EXPECT_EQ(pool.live(), 0u);
    }
}

TEST(Crossover, RateBoundIsInclusive) {
    // Mutant [1] [2]: the forced gene takes two draws, the first scan draw
    // decides gene (0,0). An exponential scan stops after it when it fails
    // (3 draws), and draws again for gene (1,0) when it succeeds.
    const struct {
        int third_draw;
        int draws;
    } cases[] = {{22936, 4}, {22937, 3}, {0, 4}, {32767, 3}};
    auto tp = line_problem(3, 2);
    SolutionPool pool(3, 2, tp->shared);
    OperatorWorkspace ws(3);
    Solution* target = make_solution(pool, {{1}, {2}});
    Solution* mutant = make_solution(pool, {{1}, {2}});
    for (const auto& c : cases) {
        Rng rng = rng_with_third_draw(c.third_draw);
        Rng probe = rng;
        probe.draw();
        probe.draw();
        ASSERT_EQ(probe.draw(), c.third_draw);
        const Rng before = rng;
        Solution* trial = crossover(pool, *target, *mutant, tp->problem, true, rng, ws);
        EXPECT_EQ(draws_between(before, rng), c.draws) << c.third_draw;
        release_solution(pool, trial);
    }
}

TEST(Crossover, SeedOneSequenceIsWhatTheTracesAssume) {
    Rng rng(1);
    for (int v : seed_one) EXPECT_EQ(rng.draw(), v);
}

}  // namespace
}  // namespace varno
