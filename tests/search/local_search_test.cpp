#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/local_search.h"
#include "search/search_fixtures.h"

namespace varno {
namespace {

using testing::draws_made;
using testing::evaluated;
using testing::plane_problem;
using testing::routes_of;
using testing::seed_drawing;

using Routes = std::vector<std::vector<int>>;

// Shared routes without residual, so that the transfer move never moves and
// each pass makes exactly one draw of its own.
struct Case {
    std::string what;
    int vehicles;
    int capacity;
    Routes routes;
    int draws;
    Routes expected;
    int expected_cost;
    int expected_feasible;
};

// Plane customers 1 (0,10), 2 (10,10), 3 (10,0): the square 0 1 2 3 costs 40.
const std::vector<Case> cases = {
    // Two failed checks in the first pass end the search.
    {"no move improves (no room to join routes)", 2, 25, {{1, 2}, {3}}, 1, {{1, 2}, {3}}, 34 + 20, 1},
    // 3 and 2 are exchanged in pass 1; pass 2 ends at its first check.
    {"only two_swap improves, in pass 1", 2, 100, {{1, 3, 2}, {}}, 2, {{1, 2, 3}, {}}, 40, 1},
    // 1 joins 2 3 in pass 1 (second check); pass 2 fails both checks.
    {"only strong_drop improves, in pass 1", 2, 100, {{1}, {2, 3}}, 2, {{}, {1, 2, 3}}, 40, 1},
    // As above, 5 over capacity: pass 1 ends with a repair that gives up
    // after 1 + 4 draws; pass 2 ends at its first check, before any repair.
    {"pass 2 ends before its repair", 1, 25, {{1, 3, 2}}, 1 + 5 + 1, {{1, 2, 3}}, 40 + 100, 0},
};

TEST(LS, PassesEndAfterTwoChecksWithoutImprovement) {
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto tp = plane_problem(k.capacity, k.vehicles, 0);
        const Problem& problem = tp->problem;
        SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
        SearchWorkspace ws(problem);
        Solution* s = evaluated(pool, problem, k.routes);
        Rng rng(5);
        LS(*s, problem, rng, ws);
        EXPECT_EQ(draws_made(rng, 5), k.draws);
        EXPECT_EQ(routes_of(*s), k.expected);
        EXPECT_EQ(s->cost, k.expected_cost);
        EXPECT_EQ(s->feasible, k.expected_feasible);
    }
}

// Route 1 2 3 is 5 over capacity 25, and moving any of them into the empty
// route costs more. Pass 1 fails both checks, but the repair moves 3 out
// (draws: route 0, customer 3, route 1), which starts the count again: pass 2
// improves at its first check (the 100 is gone), pass 3 fails, and the
// search ends after its first check: three passes.
TEST(LS, ASuccessfulRepairStartsTheCountAgain) {
    auto tp = plane_problem(25, 2, 0);
    const Problem& problem = tp->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
    SearchWorkspace ws(problem);
    Solution* s = evaluated(pool, problem, {{1, 2, 3}, {}});
    const std::uint32_t seed = seed_drawing({{8, 0}, {2, 0}, {3, 2}, {2, 1}});
    Rng rng(seed);
    LS(*s, problem, rng, ws);
    EXPECT_EQ(draws_made(rng, seed), 3 + 3);
    EXPECT_EQ(routes_of(*s), (Routes{{1, 2}, {3}}));
    EXPECT_EQ(s->cost, 34 + 20);
    EXPECT_EQ(s->feasible, 1);
}

// One route: 1 2 3 (30 against capacity 25) with the transfer customers 7, 6
// and 5 stored between them, in that order. The repair draws route 0 and then
// a transfer customer, which no route has room for, and gives up; the
// un-transfer draw picks from 5 6 7, in increasing customer order.
TEST(LS, UntransferDrawsFromTheTransferCustomersInIncreasingOrder) {
    const int listed[] = {5, 6, 7};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("index " + std::to_string(k));
        auto tp = plane_problem(25, 1, 30);
        const Problem& problem = tp->problem;
        SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
        SearchWorkspace ws(problem);
        const Routes routes = {{7, 1, 6, 2, 5, 3}};
        Solution* s = evaluated(pool, problem, routes, {5, 6, 7});
        ASSERT_EQ(s->shared_residual[0], 0);
        // Transfer move, route 0, the transfer customer at position 2, then the pick.
        const std::uint32_t seed = seed_drawing({{8, 0}, {1, 0}, {6, 2}, {3, k}});
        Rng rng(seed);

        LS(*s, problem, rng, ws);

        EXPECT_EQ(draws_made(rng, seed), 4);
        EXPECT_EQ(routes_of(*s), routes);
        for (int c : listed) EXPECT_EQ(s->Customer_Transfer[c], c == listed[k] ? 0 : 1) << "customer " << c;
        // Evaluated in full: the customer is back on the path and the
        // shared route has its demand back.
        Solution* check = copy_solution(pool, *s);
        evaluate(*check, problem);
        EXPECT_EQ(s->cost, check->cost);
        EXPECT_EQ(s->shared_residual[0], 10);
        EXPECT_EQ(s->route_residual[0], 25 - 40);
    }
}

// Without transfer customers a failed repair is followed by the full
// evaluation alone: draws are the transfer move's, the route's and the
// four refused customers' (1 2 3 over capacity 25, no room anywhere).
TEST(LS, FailedRepairWithoutTransferCustomersDrawsNothingMore) {
    auto tp = plane_problem(25, 1, 0);
    const Problem& problem = tp->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
    SearchWorkspace ws(problem);
    Solution* s = evaluated(pool, problem, {{1, 2, 3}});
    Rng rng(9);
    LS(*s, problem, rng, ws);
    EXPECT_EQ(draws_made(rng, 9), 1 + 1 + 4);
    EXPECT_EQ(s->cost, 40 + 100);
    EXPECT_EQ(s->feasible, 0);
}

}  // namespace
}  // namespace varno
