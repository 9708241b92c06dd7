// The debug check that guards the incremental fields of the local search:
// it must accept every state the moves may leave, stale fields included, and
// stop at each kind of drift.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "search/search_fixtures.h"
#include "search/self_check.h"

namespace varno {
namespace {

using testing::evaluated;
using testing::plane_problem;
using Routes = std::vector<std::vector<int>>;

// The plane instance with capacity 40, two routes, one shared route.
struct Checked {
    explicit Checked(const Routes& routes, const std::vector<int>& transfers) {
        s = evaluated(pool, tp->problem, routes, transfers);
    }
    void check() { check_search_state(*s, tp->problem, ws, s->cost, "test"); }

    std::unique_ptr<testing::TestProblem> tp = plane_problem(40, 2, 100, 50);
    SolutionPool pool{tp->problem.customers_num, 2, tp->shared};
    SearchWorkspace ws{tp->problem};
    Solution* s = nullptr;
};

// Route 0 carries 50 with customer 6 off its path: overloaded by 10.
const Routes overloaded = {{1, 2, 3, 6, 4, 5}, {7, 8}};

TEST(SearchSelfCheck, AcceptsExactAndAllowedStaleStates) {
    Checked exact(overloaded, {6});
    exact.check();

    // What a transfer move of customer 1 leaves: cost, cars and shared
    // residual exact, but its route still charged with its demand and the
    // solution still paying the penalty, although the route now fits.
    Checked stale(overloaded, {6});
    const Checked after(overloaded, {6, 1});
    ASSERT_EQ(after.s->feasible, 1);
    Solution& s = *stale.s;
    s.Customer_Transfer[1] = 1;
    s.cost = after.s->cost + overload_penalty;
    s.Transfer_Car_Number = after.s->Transfer_Car_Number;
    s.transfer_residual = after.s->transfer_residual;
    s.shared_residual[0] = after.s->shared_residual[0];
    ASSERT_LT(s.route_residual[0], after.s->route_residual[0]);
    stale.check();
}

TEST(SearchSelfCheckDeathTest, StopsAtEveryKindOfDrift) {
    struct Case {
        const char* fault;
        std::function<void(Solution&)> corrupt;
    };
    const std::vector<Case> cases = {
        {"cost without the overload penalty", [](Solution& s) { s.cost += 1; }},
        {"feasible while overloaded",
         [](Solution& s) {
             s.feasible = 1;
             s.cost -= overload_penalty;
         }},
        {"transfer cars", [](Solution& s) { s.Transfer_Car_Number += 1; }},
        {"free capacity of the transfer cars", [](Solution& s) { s.transfer_residual -= 1; }},
        {"residual of a shared route", [](Solution& s) { s.shared_residual[0] += 10; }},
        {"a route showing more residual than it has", [](Solution& s) { s.route_residual[1] += 1; }},
        {"position index", [](Solution& s) { s.index.customer_position[2] = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_DEATH(
            {
                Checked state(overloaded, {6});
                c.corrupt(*state.s);
                state.check();
            },
            c.fault);
    }
}

// A move must change every kept field by what an evaluation says, from
// whatever state it starts: perturbed residuals and a stale penalty pass as
// long as the move keeps their distance from the evaluation.
TEST(SearchMoveCheck, AcceptsExactChangesFromAnyStart) {
    Checked state(overloaded, {6});
    Solution& s = *state.s;
    const Problem& problem = state.tp->problem;
    s.route_residual[0] += 7;  // a start no search reaches
    s.cost += 3;
    note_search_baseline(s, problem, state.ws, s.cost);
    // Customer 5 (demand 10) moves from route 0 to the end of route 1, kept exactly.
    const int before = s.cost;
    const int removed = problem.distance(4, 5) + problem.distance(5, 0) - problem.distance(4, 0);
    const int added = problem.distance(8, 5) + problem.distance(5, 0) - problem.distance(8, 0);
    remove_customer(s, 5);
    append_customer(s, 5, 1);
    s.route_residual[0] += 10;
    s.route_residual[1] -= 10;
    check_move(s, problem, state.ws, before - removed + added, "test");
}

TEST(SearchMoveCheckDeathTest, StopsAtAWrongChange) {
    struct Case {
        const char* fault;
        std::function<void(Solution&)> corrupt;
    };
    const std::vector<Case> cases = {
        {"change of the cost", [](Solution& s) { s.cost -= 1; }},
        {"change of a route's residual", [](Solution& s) { s.route_residual[1] -= 5; }},
        {"change of a shared route's residual", [](Solution& s) { s.shared_residual[0] -= 5; }},
        {"change of the transfer cars", [](Solution& s) { s.Transfer_Car_Number += 1; }},
        {"change of the transfer cars' free capacity", [](Solution& s) { s.transfer_residual += 1; }},
        {"position index", [](Solution& s) { std::swap(s.routes(0, 0), s.routes(0, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_DEATH(
            {
                Checked state(overloaded, {6});
                note_search_baseline(*state.s, state.tp->problem, state.ws, state.s->cost);
                c.corrupt(*state.s);
                check_move(*state.s, state.tp->problem, state.ws, state.s->cost, "test");
            },
            c.fault);
    }
}

}  // namespace
}  // namespace varno
