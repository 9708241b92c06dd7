#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/repair.h"
#include "search/search_fixtures.h"

namespace varno {
namespace {

using testing::draws_made;
using testing::evaluated;
using testing::plane_problem;
using testing::routes_of;
using testing::seed_drawing;

using Routes = std::vector<std::vector<int>>;

// One overloaded route of n customers (demand 10, capacity 5) and no room
// anywhere: every drawn customer is refused, so the repair gives up after
// one route draw and n + n / 2 customer draws.
TEST(RepairOverload, GivesUpAfterTheDrawLimit) {
    const int limits[] = {1, 3, 4, 6, 7};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("route of " + std::to_string(n));
        auto tp = plane_problem(5, 1);
        const Problem& problem = tp->problem;
        SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
        Routes routes(1);
        for (int c = 1; c <= n; ++c) routes[0].push_back(c);
        Solution* s = evaluated(pool, problem, routes);
        const int before = s->cost;
        Rng rng(77);
        EXPECT_EQ(repair_overload(*s, problem, rng), -1);
        EXPECT_EQ(draws_made(rng, 77), 1 + limits[n - 1]);
        EXPECT_EQ(routes_of(*s), routes);
        EXPECT_EQ(s->cost, before);
        EXPECT_EQ(s->feasible, 0);
    }
}

// Both routes overloaded: only the transfer customers (no demand on the
// route) can be taken, but no route has a residual of 0 or more to take them.
TEST(RepairOverload, GivesUpWithoutDrawingWhenNoRouteHasRoom) {
    auto tp = plane_problem(15, 2);
    const Problem& problem = tp->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
    const Routes routes = {{6, 1, 2}, {7, 3, 4}};
    Solution* s = evaluated(pool, problem, routes, {6, 7});
    const std::uint32_t seed = seed_drawing({{2, 0}, {3, 0}});  // route 0, its transfer customer 6
    Rng rng(seed);
    EXPECT_EQ(repair_overload(*s, problem, rng), -1);
    EXPECT_EQ(draws_made(rng, seed), 2);
    EXPECT_EQ(routes_of(*s), routes);
    EXPECT_EQ(s->feasible, 0);
}

// Capacity 20; route 0 holds 1 (demand 15), 2 and 3 (10 each): 15 over. Route
// 1 is empty (the largest residual, 20), route 2 holds 4 (demand 12, room 8).
// Scripted draws: route 2 (not overloaded, drawn again), route 0; customer 2;
// route 2 (no room, again), route 1. Route 1's room falls to 10, which is
// now the largest. Route 0 is still 5 over: route 0; customer 1 (15, refused
// now), customer 3; route 1.
TEST(RepairOverload, DrawsInOrderAndTracksTheLargestResidual) {
    auto tp = plane_problem(20, 3, 100, 0, {15, 10, 10, 12, 10, 10, 10, 10});
    const Problem& problem = tp->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
    Solution* s = evaluated(pool, problem, {{1, 2, 3}, {}, {4}});
    const std::uint32_t seed = seed_drawing({{3, 2}, {3, 0}, {3, 1}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {2, 1}, {3, 1}});
    Rng rng(seed);

    const int result = repair_overload(*s, problem, rng);

    EXPECT_EQ(draws_made(rng, seed), 9);
    // 3 goes in front of 2 (both ends cost 10 + 10 - 14 more).
    EXPECT_EQ(routes_of(*s), (Routes{{1}, {3, 2}, {4}}));
    EXPECT_EQ(s->feasible, 1);
    EXPECT_EQ(s->cost, 20 + 34 + 44);
    EXPECT_EQ(result, s->cost);
    EXPECT_EQ(s->route_residual[0], 5);
    EXPECT_EQ(s->route_residual[1], 0);
}

// A draw reaches routes 0..32767 only. With a larger fleet whose one
// overloaded route lies beyond them, no draw could ever pick it: the repair
// gives up without drawing instead of drawing for ever. Within reach, the
// same route is repaired as with any fleet.
TEST(RepairOverload, AFleetBeyondTheDrawsEndsWhereNoDrawReachesTheOverload) {
    const int fleet = Rng::max_value + 3;
    const struct {
        int route;
        bool repaired;
    } cases[] = {{Rng::max_value + 1, false}, {fleet - 1, false}, {Rng::max_value, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        auto tp = plane_problem(20, fleet, 100, 0, {15, 10, 10, 12, 10, 10, 10, 10});
        const Problem& problem = tp->problem;
        SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
        Routes routes(static_cast<std::size_t>(fleet));
        routes[static_cast<std::size_t>(c.route)] = {1, 2, 3};
        Solution* s = evaluated(pool, problem, routes);
        Rng rng(5);
        const int result = repair_overload(*s, problem, rng);
        EXPECT_EQ(result, c.repaired ? s->cost : -1);
        EXPECT_EQ(s->feasible, c.repaired ? 1 : 0);
        if (!c.repaired) {
            EXPECT_EQ(draws_made(rng, 5), 0);
        }
    }
}

// The stop is asked before every relocation; unasked it changes no draw.
TEST(RepairOverload, AStopRequestEndsItAndAnUnsetOneChangesNothing) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        auto tp = plane_problem(20, 3, 100, 0, {15, 10, 10, 12, 10, 10, 10, 10});
        const Problem& problem = tp->problem;
        SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
        Solution* s = evaluated(pool, problem, {{1, 2, 3}, {}, {4}});
        const std::uint32_t seed =
            seed_drawing({{3, 2}, {3, 0}, {3, 1}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {2, 1}, {3, 1}});
        Rng rng(seed);
        StopFlag flag;
        if (stop) flag.set();
        const int result = repair_overload(*s, problem, rng, &flag);
        EXPECT_EQ(draws_made(rng, seed), stop ? 0 : 9);
        EXPECT_EQ(routes_of(*s), stop ? (Routes{{1, 2, 3}, {}, {4}}) : (Routes{{1}, {3, 2}, {4}}));
        EXPECT_EQ(result, stop ? -1 : s->cost);
    }
}

TEST(RelocateBest, MovesWhateverTheCost) {
    auto tp = plane_problem(100, 2);
    const Problem& problem = tp->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
    struct Case {
        std::string what;
        Routes routes;
        std::vector<int> transfers;
        int c;
        int f;
        Routes expected;
        int cost_change;
    };
    const std::vector<Case> cases = {
        // Out of 1 2 3 saves 6; alone in a route costs 14 + 14.
        {"route customer into an empty route", {{1, 2, 3}, {}}, {}, 2, 10, {{1, 3}, {2}}, -6 + 28},
        {"transfer customer into an empty route", {{1, 6, 3}, {}}, {6}, 6, 0, {{1, 3}, {6}}, 0},
        {"transfer customer goes first", {{1, 6, 3}, {4, 5}}, {6}, 6, 0, {{1, 3}, {6, 4, 5}}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Solution* s = evaluated(pool, problem, k.routes, k.transfers);
        const int before = s->cost;
        const int residual0 = s->route_residual[0];
        const int residual1 = s->route_residual[1];
        relocate_best(*s, problem, k.c, k.f, 1);
        EXPECT_EQ(routes_of(*s), k.expected);
        EXPECT_EQ(s->cost, before + k.cost_change);
        EXPECT_EQ(s->route_residual[0], residual0 + k.f);
        EXPECT_EQ(s->route_residual[1], residual1 - k.f);
        release_solution(pool, s);
    }
}

}  // namespace
}  // namespace varno
