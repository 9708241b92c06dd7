#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/repair.h"
#include "search/search_fixtures.h"
#include "search/strong_drop.h"

namespace varno {
namespace {

using testing::evaluated;
using testing::make_problem;
using testing::Node;
using testing::routes_of;

std::vector<Node> unit_demand(std::vector<Node> nodes) {
    for (std::size_t c = 1; c < nodes.size(); ++c) nodes[c].demand = 1;
    return nodes;
}

std::vector<Node> with_demands(std::vector<Node> nodes, const std::vector<int>& demands) {
    for (std::size_t c = 1; c < nodes.size(); ++c) nodes[c].demand = demands[c - 1];
    return nodes;
}

const std::vector<Node> skip_plane =
    unit_demand({{0, 0, 0}, {-8, -12, 0}, {6, 4, 0}, {-13, 5, 0}, {6, -7, 0}, {-20, -3, 0}});
const std::vector<Node> reuse_plane = {{0, 0, 0}, {2, -5, 0}, {4, -13, 0}, {4, -18, 0}, {-12, 20, 0}};
const std::vector<Node> rebuild_plane = {{0, 0, 0}, {-5, 10, 0}, {2, 5, 0}, {9, -7, 0}, {-8, -3, 0}, {-8, -1, 0}};
const std::vector<Node> onward_plane = unit_demand({{0, 0, 0}, {7, -7, 0}, {-10, -10, 0}, {-12, 1, 0}, {20, -13, 0}});

struct Case {
    std::string what;
    std::vector<Node> nodes;
    int capacity;
    std::vector<std::vector<int>> routes;
    std::vector<std::vector<int>> expected;
    int expected_cost;
    int expected_feasible;
};

const std::vector<Case> cases = {
    // 1 leaves route 0; 2 moves up into its place and is passed over (moving
    // it would save more); 3 is examined next and leaves too.
    {"the follower of a moved customer is skipped", skip_plane, 100, {{1, 2, 3}, {4, 5}}, {{2}, {4, 1, 5, 3}}, 78, 1},
    // Route 1 (residual 4) has no room for 1 (demand 5); 2 (demand 3) would
    // gain there but inherits 1's list, which lacks route 1.
    {"the list of a larger demand is reused",
     with_demands(reuse_plane, {5, 3, 6, 1}),
     10,
     {{1, 2}, {3}, {4}},
     {{1, 2}, {3}, {4}},
     109,
     1},
    {"a larger demand rebuilds the list",
     with_demands(reuse_plane, {2, 3, 6, 1}),
     10,
     {{1, 2}, {3}, {4}},
     {{1}, {2, 3}, {4}},
     93,
     1},
    // 1 (demand 5) moves to route 2; 3 (demand 3) gets a fresh list that
    // holds route 1 (residual 4) and moves there.
    {"a move rebuilds the list",
     with_demands(rebuild_plane, {5, 1, 3, 6, 1}),
     10,
     {{1, 2, 3}, {4}, {5}},
     {{2}, {3, 4}, {1, 5}},
     77,
     1},
    // 1 moves into route 1, then on from there into route 2; 2 follows later.
    {"a moved customer goes on through the list", onward_plane, 10, {{1}, {2}, {3, 4}}, {{}, {}, {3, 2, 1, 4}}, 78, 1},
    // Plane customers 3, 5 (demand 10) and 4 (demand 5): 5 moves in front of
    // 4 for 12 less, which also ends the overload of route 0.
    {"an overload relieved",
     testing::plane_nodes({10, 10, 10, 5, 10, 10, 10, 10}),
     15,
     {{3, 5}, {4}},
     {{3}, {5, 4}},
     20 + 52,
     1},
    {"one route: nothing to move to",
     testing::plane_nodes({10, 10, 10, 5, 10, 10, 10, 10}),
     15,
     {{3, 5, 4}},
     {{3, 5, 4}},
     10 + 10 + 10 + 22 + 100,
     0},
};

TEST(StrongDropOnePoint, Cases) {
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int vehicles = static_cast<int>(k.routes.size());
        auto tp = make_problem(k.nodes, k.capacity, vehicles, {{}}, {0});
        const Problem& problem = tp->problem;
        SolutionPool pool(problem.customers_num, vehicles, tp->shared);
        SearchWorkspace ws(problem);
        Solution* s = evaluated(pool, problem, k.routes);

        strong_drop_one_point(*s, problem, ws);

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

// Customer 3 at (0,1) fits at both ends of route 1 2, (-10,10) and (10,10),
// for 1 + 13 - 14 = 0, against 13 + 13 - 20 = 6 in between; leaving 4 3
// (4 at (0,-10)) saves 11 + 1 - 10 = 2.
class FirstOfEqualPositions : public ::testing::Test {
protected:
    std::unique_ptr<testing::TestProblem> tp =
        make_problem({{0, 0, 0}, {-10, 10, 1}, {10, 10, 1}, {0, 1, 1}, {0, -10, 1}}, 100, 2, {{}}, {0});
    const Problem& problem = tp->problem;
    SolutionPool pool{problem.customers_num, problem.vehicles_num, tp->shared};
    Solution* s = evaluated(pool, problem, {{4, 3}, {1, 2}});
};

TEST_F(FirstOfEqualPositions, RelocateIfBetter) {
    const int before = s->cost;
    EXPECT_EQ(relocate_if_better(*s, problem, 3, 1, 1), 1);
    EXPECT_EQ(routes_of(*s), (std::vector<std::vector<int>>{{4}, {3, 1, 2}}));
    EXPECT_EQ(s->cost, before - 2);
    EXPECT_EQ(s->route_residual[0], 100 - 2 + 1);
    EXPECT_EQ(s->route_residual[1], 100 - 2 - 1);
}

TEST_F(FirstOfEqualPositions, RelocateBest) {
    const int before = s->cost;
    relocate_best(*s, problem, 3, 1, 1);
    EXPECT_EQ(routes_of(*s), (std::vector<std::vector<int>>{{4}, {3, 1, 2}}));
    EXPECT_EQ(s->cost, before - 2);
}

TEST(RelocateIfBetter, NoGainNoChangeAndTransferCustomersStay) {
    auto tp = testing::plane_problem(100, 2);
    const Problem& problem = tp->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
    // 3 lies on the straight way from the depot to 5: leaving saves nothing,
    // and every place in route 1 costs more (14, 24, 20).
    Solution* s = evaluated(pool, problem, {{3, 5}, {1, 7}}, {});
    EXPECT_EQ(relocate_if_better(*s, problem, 3, 10, 1), 0);
    // A transfer customer costs the same everywhere.
    s->Customer_Transfer[5] = 1;
    evaluate(*s, problem);
    const int before = s->cost;
    EXPECT_EQ(relocate_if_better(*s, problem, 5, 0, 1), 0);
    EXPECT_EQ(routes_of(*s), (std::vector<std::vector<int>>{{3, 5}, {1, 7}}));
    EXPECT_EQ(s->cost, before);
}

}  // namespace
}  // namespace varno
