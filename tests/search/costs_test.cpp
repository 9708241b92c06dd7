/*
 * Checks the functions that predict the cost of removing, inserting or exchanging customers
 * without evaluating the solution again. A transfer customer stays stored in its route, but the
 * path costed there passes over it, so the neighbours handed to these functions may be transfer
 * customers and are resolved to the next customers on the path or the depot, 0. The table-driven
 * tests build a small solution, compare the prediction with distances added and subtracted by
 * hand, and then, mostly for path customers, with the cost of a fully evaluated solution.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/costs.h"
#include "search/search_fixtures.h"
#include "search/swap_costs.h"

namespace varno {
namespace {

using testing::evaluated;
using testing::plane_problem;

class CostsTest : public ::testing::Test {
protected:
    // Declaration order matters: problem refers into tp, and pool is built from both. The capacity
    // of 1000 keeps the overload penalty out of the full evaluations, which leaves them comparable
    // with sums of distances.
    std::unique_ptr<testing::TestProblem> tp = plane_problem(1000, 2);
    const Problem& problem = tp->problem;
    SolutionPool pool{problem.customers_num, problem.vehicles_num, tp->shared};
};

TEST_F(CostsTest, PathWalksSkipTransferRunsAndStopAtTheDepot) {
    // Route 6T 1 7T 8T 2 5T.
    Solution* s = evaluated(pool, problem, {{6, 1, 7, 8, 2, 5}, {}}, {6, 7, 8, 5});
    struct Case {
        int from, successor, predecessor;
    };
    // A path customer or the depot is its own answer in both directions. From 7 the forward walk
    // passes 8 and stops at 2, while the backward walk stops at 1; from 6 backward and from 5
    // forward the route runs out, which gives 0.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {6, 1, 0}, {7, 2, 1}, {8, 2, 1}, {5, 0, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(path_successor(*s, c.from), c.successor) << "from " << c.from;
        EXPECT_EQ(path_predecessor(*s, c.from), c.predecessor) << "from " << c.from;
    }
}

// Removal of the customer stored at a position, judged twice: against the
// hand-computed change from a base of 1000, and against a full evaluation of
// the solution without the customer.
TEST_F(CostsTest, RemovalCost) {
    struct Case {
        std::string what;
        std::vector<int> route;
        std::vector<int> transfers;
        int position;
        int delta;
    };
    // Deltas read as the new leg less the two legs given up. In 1 6T 3 2, removing 3 joins 1 to 2
    // (10) and drops 3-2 (10) and 1-3 (14), so the change is -14. Removing the only customer
    // leaves no new leg.
    const std::vector<Case> cases = {
        {"transfer customer", {1, 6, 3}, {6}, 1, 0},
        {"transfer between previous and customer", {1, 6, 3, 2}, {6}, 2, 10 - 10 - 14},
        {"only customer of its route", {4}, {}, 0, -22 - 22},
        {"first customer, all others transfers", {5, 6, 8}, {6, 8}, 0, -20 - 20},
        {"transfer runs on both sides", {1, 6, 2, 8, 7, 3}, {6, 8, 7}, 2, 14 - 10 - 10},
        {"last route customer before a transfer", {7, 2, 6}, {6}, 1, 11 - 14 - 21},
        {"plain middle customer", {1, 2, 3}, {}, 1, 14 - 10 - 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Solution* s = evaluated(pool, problem, {k.route, {}}, k.transfers);
        const int c = k.route[k.position];
        // These are the neighbours as stored, which can be transfer customers: in 1 6T 3 2,
        // customer 3 has stored predecessor 6, and removal_cost itself has to get back to 1.
        const int prev = stored_predecessor(*s, 0, k.position);
        const int next = stored_successor(*s, 0, k.position);
        EXPECT_EQ(removal_cost(1000, problem, prev, next, c, *s), 1000 + k.delta);

        const int before = s->cost;
        const int result = removal_cost(before, problem, prev, next, c, *s);
        std::vector<int> rest = k.route;
        rest.erase(rest.begin() + k.position);
        std::vector<int> transfers;
        // The removed customer must leave the transfer list too, since it is no longer stored in
        // the second solution.
        std::copy_if(k.transfers.begin(), k.transfers.end(), std::back_inserter(transfers),
                     [&](int t) { return t != c; });
        Solution* without = evaluated(pool, problem, {rest, {}}, transfers);
        if (s->Customer_Transfer[c] == 0) {
            EXPECT_EQ(result, without->cost);
        }
        release_solution(pool, without);
        release_solution(pool, s);
    }
}

// Insertion of a customer that is stored nowhere, between the entries at
// position - 1 and position of route 0.
TEST_F(CostsTest, InsertionCost) {
    struct Case {
        std::string what;
        std::vector<int> route;
        std::vector<int> transfers;
        int c;
        int position;
        int delta;
    };
    // Inserting 3 at the front of 6T 4 puts it between the depot and 4: 3-4 (14) and 0-3 (10)
    // replace 0-4 (22), a change of 2.
    const std::vector<Case> cases = {
        {"transfer customer", {1, 2}, {6}, 6, 1, 0},
        {"empty route", {}, {}, 4, 0, 22 + 22},
        {"front of a route starting with a transfer", {6, 4}, {6}, 3, 0, 14 - 22 + 10},
        {"between two transfers", {1, 6, 8, 2}, {6, 8}, 3, 2, 10 - 10 + 14},
        {"end, after a transfer", {7, 6}, {6}, 3, 2, 10 - 11 + 21},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Solution* s = evaluated(pool, problem, {k.route, {}}, k.transfers);
        // Writes the depot just past the last customer, so that next reads 0 when inserting at the
        // end or into an empty route, not whatever the row held there.
        s->routes.row(0)[s->route_len[0]] = 0;
        const int prev = k.position > 0 ? s->routes(0, k.position - 1) : 0;
        const int next = s->routes(0, k.position);
        EXPECT_EQ(insertion_cost(1000, problem, prev, next, k.c, *s), 1000 + k.delta);

        std::vector<int> with = k.route;
        with.insert(with.begin() + k.position, k.c);
        Solution* after = evaluated(pool, problem, {with, {}}, k.transfers);
        if (s->Customer_Transfer[k.c] == 0) {
            EXPECT_EQ(insertion_cost(s->cost, problem, prev, next, k.c, *s), after->cost);
        }
        release_solution(pool, after);
        release_solution(pool, s);
    }
}

TEST_F(CostsTest, RemovingAndInsertingBetweenTheSamePathNeighboursRestoresTheCost) {
    Solution* s = evaluated(pool, problem, {{1, 6, 2, 8, 3}, {}}, {6, 8});
    // Both neighbours are transfer customers, so 2 really sits between 1 and 3: removal changes
    // the cost by 14 - 10 - 10 = -6 and insertion must give the 6 back. The final comparison
    // relies on remove_customer leaving s->cost as it was.
    const int removed = removal_cost(s->cost, problem, 6, 8, 2, *s);
    remove_customer(*s, 2);
    EXPECT_EQ(insertion_cost(removed, problem, 6, 8, 2, *s), s->cost);
}

TEST_F(CostsTest, CheapestInsertionFindsTheLowestPlace) {
    // Customer 3 into route 7 1: front 21 - 11 + 10 = 20, middle 14 - 11 + 21 = 24,
    // end 10 - 10 + 14 = 14.
    Solution* s = evaluated(pool, problem, {{7, 1}, {3}});
    // Starts outside the valid range, so a position that is never written fails the check.
    // Position 2 means after both stored customers.
    int position = -1;
    EXPECT_EQ(cheapest_insertion(1000, problem, 3, 0, *s, &position), 1014);
    EXPECT_EQ(position, 2);
    // Every place ties for a transfer customer: the first is taken.
    s->Customer_Transfer[3] = 1;
    EXPECT_EQ(cheapest_insertion(1000, problem, 3, 0, *s, &position), 1000);
    EXPECT_EQ(position, 0);
}

// Same-route exchanges of the customers at positions i < j of route 0.
TEST_F(CostsTest, SwapCostInclusive) {
    struct Case {
        std::string what;
        std::vector<int> route;
        std::vector<int> transfers;
        int i, j;
        int delta;
    };
    // Exchanging neighbours 2 and 5 in 1 2 5 4 keeps the leg between them: 1-5 (22) and 2-4 (10)
    // replace 1-2 and 5-4 (10 each), giving 12. A transfer customer between them must not change
    // that, though their positions then differ by 2.
    const std::vector<Case> cases = {
        {"adjacent pair", {1, 2, 5, 4}, {}, 1, 2, 10 - 10 + 22 - 10},
        {"pair separated by a transfer", {1, 2, 6, 5, 4}, {6}, 1, 3, 22 + 10 - 10 - 10},
        {"adjacent pair with a transfer", {1, 6, 2}, {6}, 0, 1, 0},
        {"first and last, depot on the outer sides", {3, 1, 2, 5}, {}, 0, 3, 4},
        {"transfer and route customer, apart", {1, 6, 2, 4}, {6}, 1, 3, 10 + 20 + 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Solution* s = evaluated(pool, problem, {k.route, {}}, k.transfers);
        const int n = static_cast<int>(k.route.size());
        // Positions -1 and n stand for the depot, needed when i is the first position or j the
        // last.
        const auto at = [&](int p) { return p >= 0 && p < n ? k.route[p] : 0; };
        const int result = calculate_swap_cost_inclusive(problem, 1000, k.i, k.j, at(k.i), at(k.i - 1), at(k.i + 1),
                                                         at(k.j), at(k.j - 1), at(k.j + 1), *s);
        EXPECT_EQ(result, 1000 + k.delta);
        // With a transfer customer in the pair the result follows the exclusive rule, whole detour
        // or nothing, which is not the difference of two full evaluations.
        if (s->Customer_Transfer[at(k.i)] == 0 && s->Customer_Transfer[at(k.j)] == 0) {
            std::vector<int> swapped = k.route;
            std::swap(swapped[k.i], swapped[k.j]);
            Solution* after = evaluated(pool, problem, {swapped, {}}, k.transfers);
            // Replaces the base of 1000 by the real cost before comparing.
            EXPECT_EQ(result - 1000 + s->cost, after->cost);
            release_solution(pool, after);
        }
        release_solution(pool, s);
    }
}

// Arguments are the stored neighbours of the place, the customer leaving it and the customer
// taking it; the result is a change, with no base cost added.
TEST_F(CostsTest, SwapCostExclusiveByTransferFlags) {
    // Route 1 6T 2: the place of 6 (path neighbours 1 and 2) taken by 5 costs
    // the whole detour; a transfer customer taking any place costs nothing.
    Solution* s = evaluated(pool, problem, {{1, 6, 2}, {5, 8}}, {6, 8});
    EXPECT_EQ(calculate_swap_cost_exclusive(problem, 1, 2, 6, 5, *s), 14 + 22);
    EXPECT_EQ(calculate_swap_cost_exclusive(problem, 1, 2, 6, 8, *s), 0);
    EXPECT_EQ(calculate_swap_cost_exclusive(problem, 6, 0, 2, 8, *s), 0);
    // Both route customers: 2's place between 1 (over 6T) and the depot, taken by 5.
    EXPECT_EQ(calculate_swap_cost_exclusive(problem, 6, 0, 2, 5, *s), (20 + 22) - (14 + 10));
}

// Two cross-route exclusive results added to the cost give the cost after the
// exchange, also with transfer customers next to the exchanged ones.
TEST_F(CostsTest, TwoExclusiveResultsMakeTheCrossRouteExchangeExact) {
    struct Case {
        std::vector<std::vector<int>> routes;
        std::vector<int> transfers;
        int a, b;
    };
    const std::vector<Case> cases = {
        {{{1, 2, 3}, {4, 5}}, {}, 2, 5},
        {{{1, 6, 2, 3}, {8, 5, 4}}, {6, 8}, 2, 5},
        {{{7}, {4, 6}}, {6}, 7, 4},
        {{{3, 6, 8}, {1}}, {6, 8}, 3, 1},
    };
    for (const Case& k : cases) {
        Solution* s = evaluated(pool, problem, k.routes, k.transfers);
        const int ra = s->index.customer_route[k.a], pa = s->index.customer_position[k.a];
        const int rb = s->index.customer_route[k.b], pb = s->index.customer_position[k.b];
        // First a takes b's place, then b takes a's. For 2 and 5 in the first case that is 10 + 14
        // - 10 - 20 = -6 and 22 + 10 - 10 - 10 = 12, together 6. The sum is exact because places
        // in different routes share no leg. It must be computed before the swap, while neighbours
        // and s->cost still describe the old routes.
        const int result = s->cost +
                           calculate_swap_cost_exclusive(problem, stored_predecessor(*s, rb, pb),
                                                         stored_successor(*s, rb, pb), k.b, k.a, *s) +
                           calculate_swap_cost_exclusive(problem, stored_predecessor(*s, ra, pa),
                                                         stored_successor(*s, ra, pa), k.a, k.b, *s);
        swap_customers(*s, k.a, k.b);
        evaluate(*s, problem);
        EXPECT_EQ(result, s->cost) << "exchange of " << k.a << " and " << k.b;
        release_solution(pool, s);
    }
}

}  // namespace
}  // namespace varno
