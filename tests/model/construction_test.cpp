#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/construction.h"
#include "model/evaluate.h"
#include "support/fixtures.h"

namespace varno {
namespace {

using testing::index_consistent;
using testing::make_problem;
using testing::routes_of;
using Routes = std::vector<std::vector<int>>;
using Construct = Solution* (*)(SolutionPool&, const Problem&, Rng&);

std::vector<int> residuals_of(const Solution& s) {
    return std::vector<int>(s.route_residual, s.route_residual + s.route_count);
}

// Depot (0,0); customers 1 (3,4), 2 (6,8), 3 (0,4), 4 (3,0); capacity 10.
// Distances: 0-1 5, 0-2 10, 0-3 4, 0-4 3, 1-2 5, 1-3 3, 1-4 4, 2-3 7, 2-4 9, 3-4 5.
std::unique_ptr<testing::TestProblem> four_customers(const std::vector<int>& demands, int vehicles_num) {
    const std::vector<testing::Node> nodes = {
        {0, 0, 0}, {3, 4, demands[0]}, {6, 8, demands[1]}, {0, 4, demands[2]}, {3, 0, demands[3]}};
    return make_problem(nodes, 10, vehicles_num, {{1, 2}, {3, 4}}, {50, 30}, 7);
}

// With seed 1 the generator gives 41, 18467, 6334, 26500, 19169, 15724, 11478,
// 29358, 26962, 24464, 5705, 28145, 23281, 16827, 9961, 491, 2995, ...; with
// four customers a draw v names customer v % 4 + 1: 2 4 3 1 2 1 3 3 3 1 2 2 2 4
// 2 4 4.
struct TraceCase {
    const char* name;
    Construct construct;
    std::vector<int> demands;
    int vehicles_num;
    Routes routes;
    int feasible;
    int cost;
    std::vector<int> route_residual;
    int next_draw;  // the draw that follows the construction
};

void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }

class HandTraced : public ::testing::TestWithParam<TraceCase> {};

TEST_P(HandTraced, FollowsTheDrawSequence) {
    const TraceCase& c = GetParam();
    auto tp = four_customers(c.demands, c.vehicles_num);
    SolutionPool pool(5, c.vehicles_num, tp->shared);
    Rng rng(1);
    Solution* s = c.construct(pool, tp->problem, rng);
    EXPECT_EQ(routes_of(*s), c.routes);
    EXPECT_TRUE(index_consistent(*s));
    EXPECT_EQ(s->feasible, c.feasible);
    EXPECT_EQ(s->cost, c.cost);
    EXPECT_EQ(residuals_of(*s), c.route_residual);
    EXPECT_EQ(rng.draw(), c.next_draw);
    release_solution(pool, s);
}

INSTANTIATE_TEST_SUITE_P(
    Construction, HandTraced,
    ::testing::Values(
        // Demands 4 5 3 6. First route: 2 taken (5), 4 refused (11), 3 taken
        // (8), 1 refused (12). Second route: 2 is redrawn, 1 taken (4); 3 3 3 1
        // 2 2 2 are redrawn; 4 refused because it would fill the route exactly
        // (10). Third route: 2 redrawn, 4 taken. Every customer placed by draws.
        TraceCase{"Forward", construct_forward, {4, 5, 3, 6}, 3, {{2, 3}, {1}, {4}}, 1, 37, {2, 6, 4}, 2995},
        TraceCase{"Backward", construct_backward, {4, 5, 3, 6}, 3, {{4}, {1}, {2, 3}}, 1, 37, {4, 6, 2}, 2995},
        // Demands 10 2 15 3. First route: 2 and 4 taken, 3 and 1 refused.
        // Second route: 2 redrawn, 1 (equal to the capacity) and 3 refused, so
        // the route stays empty. Third route: 3 and 1 are drawable again and
        // refused again (3 redrawn once). Both are appended in increasing
        // order to the last route filled: load 25, penalty 100.
        TraceCase{
            "ForwardLeftOvers", construct_forward, {10, 2, 15, 3}, 3, {{2, 4}, {}, {1, 3}}, 0, 134, {5, 10, -15}, 5705},
        TraceCase{"BackwardLeftOvers",
                  construct_backward,
                  {10, 2, 15, 3},
                  3,
                  {{1, 3}, {}, {2, 4}},
                  0,
                  134,
                  {-15, 10, 5},
                  5705}),
    [](const auto& test) { return std::string(test.param.name); });

// A problem with more customers, demands spread from 1 to 30 and room for a
// left-over now and then.
std::unique_ptr<testing::TestProblem> medium_problem(int capacity, int vehicles_num, bool unit_demands) {
    Rng layout(12345);
    std::vector<testing::Node> nodes = {{50, 50, 0}};
    for (int c = 1; c <= 24; ++c)
        nodes.push_back({static_cast<double>(layout.draw() % 100), static_cast<double>(layout.draw() % 100),
                         unit_demands ? 1 : 1 + layout.draw() % 30});
    return make_problem(nodes, capacity, vehicles_num, {{1, 2, 3}, {4, 5}}, {6, 9}, 40);
}

struct Variant {
    const char* name;
    Construct construct;
    int first_route;  // with four vehicles
    int leftover_route;
};

const Variant variants[] = {{"forward", construct_forward, 0, 3}, {"backward", construct_backward, 3, 0}};

TEST(Construction, BelowCapacityEverythingGoesToTheFirstRouteFilled) {
    auto tp = medium_problem(100, 4, true);
    SolutionPool pool(25, 4, tp->shared);
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        Rng rng(3);
        Solution* s = v.construct(pool, tp->problem, rng);
        std::vector<int> seen(25, 0);
        for (int r = 0; r < 4; ++r) {
            if (r != v.first_route) {
                EXPECT_EQ(s->route_len[r], 0) << "route " << r;
            }
        }
        ASSERT_EQ(s->route_len[v.first_route], 24);
        for (int k = 0; k < 24; ++k) ++seen[s->routes(v.first_route, k)];
        for (int c = 1; c < 25; ++c) EXPECT_EQ(seen[c], 1) << "customer " << c;
        EXPECT_EQ(s->feasible, 1);
        EXPECT_EQ(s->route_residual[v.first_route], 76);
        release_solution(pool, s);
    }
}

// Over many seeds: every customer once, the index right, every route but the
// left-over route strictly under capacity, no transfers, the derived fields
// those of evaluate, and the same seed repeating the same solution.
TEST(Construction, KeepsItsGuaranteesOverManySeeds) {
    auto tp = medium_problem(60, 4, false);
    const Problem& problem = tp->problem;
    SolutionPool pool(25, 4, tp->shared);
    int overloaded = 0;
    for (const Variant& v : variants) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(std::string(v.name) + " seed " + std::to_string(seed));
            Rng rng(seed);
            Solution* s = v.construct(pool, problem, rng);

            std::vector<int> seen(25, 0);
            for (int r = 0; r < 4; ++r) {
                int load = 0;
                for (int k = 0; k < s->route_len[r]; ++k) {
                    ++seen[s->routes(r, k)];
                    load += problem.demand(s->routes(r, k));
                }
                if (r != v.leftover_route) {
                    EXPECT_LT(load, 60) << "route " << r;
                }
                if (load > 60) ++overloaded;
            }
            EXPECT_EQ(seen[0], 0);
            for (int c = 1; c < 25; ++c) EXPECT_EQ(seen[c], 1) << "customer " << c;
            EXPECT_TRUE(index_consistent(*s));
            for (int c = 0; c < 25; ++c) EXPECT_EQ(s->Customer_Transfer[c], 0);
            EXPECT_EQ(s->Transfer_Car_Number, 0);
            EXPECT_EQ(s->transfer_residual, 0);
            EXPECT_EQ(s->shared_residual[0], 6);
            EXPECT_EQ(s->shared_residual[1], 9);

            Solution* check = copy_solution(pool, *s);
            evaluate(*check, problem);
            EXPECT_EQ(check->cost, s->cost);
            EXPECT_EQ(check->feasible, s->feasible);

            rng.seed(seed);
            Solution* again = v.construct(pool, problem, rng);
            EXPECT_EQ(routes_of(*again), routes_of(*s));
            EXPECT_EQ(again->cost, s->cost);

            release_solution(pool, again);
            release_solution(pool, check);
            release_solution(pool, s);
        }
    }
    // The fixture is tight enough that left-overs overload a route sometimes,
    // so the guarantees above were tested on infeasible solutions too.
    EXPECT_GT(overloaded, 0);
}

TEST(Construction, WithoutCustomersDrawsNothing) {
    auto tp = make_problem({{0, 0, 0}}, 10, 2, {}, {});
    SolutionPool pool(1, 2, tp->shared);
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        Rng rng(1);
        Solution* s = v.construct(pool, tp->problem, rng);
        EXPECT_EQ(routes_of(*s), (Routes{{}, {}}));
        EXPECT_EQ(s->cost, 0);
        EXPECT_EQ(s->feasible, 1);
        EXPECT_EQ(rng.draw(), 41);
        release_solution(pool, s);
    }
}

}  // namespace
}  // namespace varno
