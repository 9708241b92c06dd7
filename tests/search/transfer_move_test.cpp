/*
 * Runs transfer_move on small problems worked out by hand, where it may turn one drawn route
 * customer into a transfer customer. Each table case first finds a seed that makes the move pick
 * the wanted customer, then compares the result with a copy taken before the move. Flag, cost, car
 * count, car room and shared residual must change at once, while routes, route residuals and
 * feasibility stay as they were. A refused move still uses up its one draw.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_fixtures.h"
#include "search/transfer_move.h"

namespace varno {
namespace {

using testing::draws_made;
using testing::evaluated;
using testing::make_problem;
using testing::plane_nodes;
using testing::seed_where;

// The formula has to match the pick inside transfer_move, or the cases test the wrong customer.
// customers_num counts the depot, so nine nodes give draw % 8 + 1, which is 1..8 and never 0. A c
// outside that range would keep the search running without end.
std::uint32_t seed_drawing_customer(int c, int customers_num) {
    return seed_where([&](Rng& rng) { return rng.draw() % (customers_num - 1) + 1 == c; });
}

struct Case {
    std::string what;
    std::vector<int> demands;       // customers 1..8, 10 when not given
    std::vector<int> shared_route;  // customers the one shared route names
    int shared_residual;
    int capacity;
    std::vector<std::vector<int>> routes;
    std::vector<int> transfers;
    int c;  // the customer the draw picks
    bool moves;
    int cost_change;  // route saving plus any new car (price 50)
    int cars;
    // Summed over all cars: with 95 of 100 taken by customer 8, a new car for customer 2 gives 5 +
    // 100 - 10 = 95.
    int car_room;
    int shared_left;
};

const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<std::vector<int>> routes = {{1, 2, 3, 6}, {4, 5, 7, 8}};

// Removing 2 from 1 2 3 saves 10 + 10 - 14 = 6; removing 4 alone saves 22 + 22.
const std::vector<Case> cases = {
    {"already a transfer customer", {}, all, 100, 100, routes, {2}, 2, false, 0, 1, 90, 90},
    {"named by no shared route", {}, {1, 3, 4, 5, 6, 7, 8}, 100, 100, routes, {}, 2, false, 0, 0, 0, 100},
    {"shared route without room", {}, all, 9, 100, routes, {}, 2, false, 0, 0, 0, 9},
    {"removal saves nothing (0, 3, 5 on a line)",
     {},
     all,
     100,
     100,
     {{3, 5}, {1, 2, 4, 6, 7, 8}},
     {},
     3,
     false,
     0,
     0,
     0,
     100},
    {"shared room equal to the demand, first car", {}, all, 10, 100, routes, {}, 2, true, -6 + 50, 1, 90, 0},
    {"free car room equal to the demand",
     {10, 10, 10, 10, 10, 10, 10, 90},
     all,
     100,
     100,
     routes,
     {8},
     2,
     true,
     -6,
     1,
     0,
     0},
    {"free car room below the demand: a new car, dearer",
     {10, 10, 10, 10, 10, 10, 10, 95},
     all,
     200,
     100,
     routes,
     {8},
     2,
     true,
     -6 + 50,
     2,
     95,
     95},
    {"only customer of its route", {}, all, 100, 100, {{4}, {1, 2, 3, 5, 6, 7, 8}}, {}, 4, true, -44 + 50, 1, 90, 90},
    {"relieves an overload, which stays on record",
     {10, 10, 10, 5, 5, 5, 5, 5},
     all,
     100,
     25,
     {{1, 2, 3}, {4, 5, 6, 7, 8}},
     {},
     2,
     true,
     -6 + 50,
     1,
     25 - 10,
     90},
};

TEST(TransferMove, Cases) {
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto tp = make_problem(plane_nodes(k.demands), k.capacity, 2, {k.shared_route}, {k.shared_residual}, 50);
        const Problem& problem = tp->problem;
        SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
        Solution* s = evaluated(pool, problem, k.routes, k.transfers);
        // The move works in place, so the old values must be copied first.
        Solution* before = copy_solution(pool, *s);
        const std::uint32_t seed = seed_drawing_customer(k.c, problem.customers_num);
        Rng rng(seed);

        transfer_move(*s, problem, rng);

        EXPECT_EQ(draws_made(rng, seed), 1);
        EXPECT_EQ(s->Customer_Transfer[k.c], k.moves ? 1 : before->Customer_Transfer[k.c]);
        EXPECT_EQ(s->cost, before->cost + k.cost_change);
        EXPECT_EQ(s->Transfer_Car_Number, k.cars);
        EXPECT_EQ(s->transfer_residual, k.car_room);
        EXPECT_EQ(s->shared_residual[0], k.shared_left);
        // The customer keeps its place; its route's residual and the
        // feasibility flag wait for the next evaluation.
        EXPECT_EQ(testing::routes_of(*s), k.routes);
        for (int r = 0; r < 2; ++r) EXPECT_EQ(s->route_residual[r], before->route_residual[r]);
        EXPECT_EQ(s->feasible, before->feasible);
        // Only the overload case has capacity 25: route 1 2 3 carries 30, and although 20 would
        // fit once 2 is gone, the flag stays 0 and the penalty stays in the cost.
        EXPECT_EQ(s->feasible, k.capacity == 25 ? 0 : 1);
    }
}

TEST(TransferMove, WithOneCustomerEveryDrawPicksIt) {
    // Two nodes make the draw's modulus 1, so each seed gives customer 1. Its demand 7 just equals
    // the shared residual, which leaves 0.
    auto tp = make_problem({{0, 0, 0}, {3, 4, 7}}, 10, 1, {{1}}, {7}, 5);
    const Problem& problem = tp->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
    for (std::uint32_t seed : {1u, 2u, 3u, 12345u}) {
        Solution* s = evaluated(pool, problem, {{1}});
        Rng rng(seed);
        transfer_move(*s, problem, rng);
        EXPECT_EQ(s->Customer_Transfer[1], 1);
        EXPECT_EQ(s->cost, 5);  // both legs of 5 saved, one car of 5 paid
        EXPECT_EQ(s->shared_residual[0], 0);
        release_solution(pool, s);
    }
}

}  // namespace
}  // namespace varno
