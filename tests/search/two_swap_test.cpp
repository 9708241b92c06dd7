#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_fixtures.h"
#include "search/two_swap.h"

namespace varno {
namespace {

using testing::evaluated;
using testing::make_problem;
using testing::Node;
using testing::routes_of;

struct Case {
    std::string what;
    std::vector<Node> nodes;
    int capacity;
    std::vector<std::vector<int>> routes;
    std::vector<std::vector<int>> expected;
    int expected_cost;
    int expected_feasible;
};

// Customers 3 (10,0), 5 (20,0) and 7 (-10,5) of the test plane: route 5 costs
// 40, route 7 3 costs 42; exchanging 5 and 7 gives 22 + 40, exchanging 5 and 3
// gives 20 + 61. Capacity 30, customer 3 demands 10.
std::vector<Node> plane_with(int demand5, int demand7) {
    return testing::plane_nodes({10, 10, 10, 10, demand5, 10, demand7, 10});
}

const std::vector<Case> cases = {
    // 2 and 4 are exchanged first; the scan restarts with 4 at position 1 of
    // route 0 and exchanges it with 5, then restarts with 5 and exchanges it
    // with 3 of its own route. Going on with the next partner instead, or
    // with the next position, ends elsewhere.
    {"restart at the exchanged position",
     {{0, 0, 0}, {3, 2, 1}, {12, 15, 1}, {17, -6, 1}, {19, -3, 1}, {12, -12, 1}},
     100,
     {{1, 2, 3}, {4, 5}},
     {{1, 3, 5}, {2, 4}},
     102,
     1},
    // One route: 1 2 3 4 becomes 2 1 3 4, then 3 1 2 4 (2 with 3), then 1 3 2 4.
    {"restart within one route",
     {{0, 0, 0}, {-8, 14, 1}, {20, -7, 1}, {-9, -8, 1}, {4, -1, 1}},
     100,
     {{1, 2, 3, 4}},
     {{1, 3, 2, 4}},
     88,
     1},
    {"capacity test at equality on the partner's side", plane_with(20, 5), 30, {{5}, {7, 3}}, {{7}, {5, 3}}, 62, 1},
    // 5 and 7 no longer fit; 5 and 3 do, and then 3 and 7 would not.
    {"one over on the partner's side", plane_with(21, 5), 30, {{5}, {7, 3}}, {{3}, {7, 5}}, 81, 1},
    {"equality on the own side relieves an overload", plane_with(10, 30), 30, {{5}, {7, 3}}, {{7}, {5, 3}}, 62, 1},
    {"one over on the own side: no exchange, still overloaded",
     plane_with(10, 31),
     30,
     {{5}, {7, 3}},
     {{5}, {7, 3}},
     82 + 100,
     0},
    {"empty routes passed over", plane_with(20, 5), 30, {{}, {5}, {}, {7, 3}}, {{}, {7}, {}, {5, 3}}, 62, 1},
};

TEST(TwoSwap, Cases) {
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int vehicles = static_cast<int>(k.routes.size());
        auto tp = make_problem(k.nodes, k.capacity, vehicles, {{}}, {0});
        const Problem& problem = tp->problem;
        SolutionPool pool(problem.customers_num, vehicles, tp->shared);
        Solution* s = evaluated(pool, problem, k.routes);
        SearchWorkspace ws(problem);

        two_swap(*s, problem, s->route_count, ws);

        EXPECT_EQ(routes_of(*s), k.expected);
        EXPECT_EQ(s->cost, k.expected_cost);
        EXPECT_EQ(s->feasible, k.expected_feasible);
        EXPECT_TRUE(testing::index_consistent(*s));
        Solution* check = copy_solution(pool, *s);
        evaluate(*check, problem);
        EXPECT_EQ(check->cost, s->cost);
        for (int r = 0; r < vehicles; ++r) EXPECT_EQ(s->route_residual[r], check->route_residual[r]);
    }
}

TEST(TwoSwap, TransferCustomersKeepTheirPlaces) {
    // The route customers around 6 and 8 are exchanged, the transfer
    // customers never: an exchange with one is never costed below the cost.
    auto tp = testing::plane_problem(100, 2);
    const Problem& problem = tp->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
    Solution* s = evaluated(pool, problem, {{1, 6, 5, 3}, {8, 4, 2}}, {6, 8});
    SearchWorkspace ws(problem);
    const int before = s->cost;
    two_swap(*s, problem, s->route_count, ws);
    EXPECT_LT(s->cost, before);
    EXPECT_EQ(s->routes(0, 1), 6);
    EXPECT_EQ(s->routes(1, 0), 8);
    Solution* check = copy_solution(pool, *s);
    evaluate(*check, problem);
    EXPECT_EQ(check->cost, s->cost);
}

}  // namespace
}  // namespace varno
