// The tuned moves of src/search must make exactly the decisions of the plain
// version in reference_moves.h: the same exchanges and relocations in the same
// order, the same costs, every field of the solution the same afterwards and
// the same number of random draws. property_test.cpp checks that the moves
// keep the fields in step with a full evaluation; this test checks which moves
// are chosen, which that one cannot see.
//
// The solutions are random and deliberately awkward: empty and single-customer
// routes, one long route, overloaded routes, 0 to 90 % transfer customers,
// residuals left stale as a transfer move leaves them (and, for the single
// moves, arbitrarily perturbed), and junk in the end slot behind each route.
//
// VARNO_EQUIVALENCE_ITERATIONS (solutions per instance) and
// VARNO_EQUIVALENCE_SEED make the check as deep as wanted, e.g. after tuning
// the moves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/evaluate.h"
#include "search/costs.h"
#include "search/local_search.h"
#include "search/reference_moves.h"
#include "search/repair.h"
#include "search/strong_drop.h"
#include "search/swap_costs.h"
#include "search/transfer_move.h"
#include "search/two_swap.h"
#include "support/load_instance.h"

namespace varno {
namespace {

using testing::load_instance;
using testing::reference::Moves;
using testing::reference::Record;
using testing::reference::record_of;

int from_environment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

// Which kind of state a random solution is left in.
enum class State {
    evaluated,  // every field as a full evaluation leaves it
    stale,      // more transfer customers since, residuals and feasible not updated
    perturbed,  // stale, and some residuals moved by up to 20 either way
};

// The slot behind each route holds whatever a primitive left there; the moves
// must neither depend on it nor be thrown by a customer number in it.
void junk_end_slots(Solution& s, const Problem& problem, std::mt19937& g) {
    for (int r = 0; r < problem.vehicles_num; ++r)
        s.routes(r, s.route_len[r]) = 1 + static_cast<int>(g() % (problem.customers_num - 1));
}

Solution* random_solution(SolutionPool& pool, const Problem& problem, std::mt19937& g, State state) {
    Solution* s = new_solution(pool);
    const int V = problem.vehicles_num, N = problem.customers_num;
    // Customers go to a random subset of the routes, a quarter of them to one.
    int active = 1 + static_cast<int>(g() % V);
    if (g() % 3 == 0) active = V;
    std::vector<int> order(N - 1), used(V);
    for (int k = 0; k < N - 1; ++k) order[k] = k + 1;
    for (int r = 0; r < V; ++r) used[r] = r;
    std::shuffle(order.begin(), order.end(), g);
    std::shuffle(used.begin(), used.end(), g);
    for (int c : order) append_customer(*s, c, g() % 4 == 0 ? used[0] : used[g() % active]);
    junk_end_slots(*s, problem, g);
    const double share = std::vector<double>{0.0, 0.05, 0.2, 0.5, 0.9}[g() % 5];
    std::uniform_real_distribution<double> u(0, 1);
    const auto named = [&](int c) { return problem.shared->customer_route[c] != SharedRoutes::no_route; };
    for (int c = 1; c < N; ++c) s->Customer_Transfer[c] = named(c) && u(g) < share ? 1 : 0;
    evaluate(*s, problem);
    if (state != State::evaluated) {
        const std::vector<int> residuals(s->route_residual, s->route_residual + V);
        const int feasible = s->feasible;
        for (int c = 1; c < N; ++c)
            if (named(c) && s->Customer_Transfer[c] == 0 && u(g) < 0.2) s->Customer_Transfer[c] = 1;
        evaluate(*s, problem);
        std::copy(residuals.begin(), residuals.end(), s->route_residual);
        if (feasible == 0 && s->feasible == 1) {
            s->feasible = 0;
            s->cost += 100;
        }
    }
    if (state == State::perturbed)
        for (int r = 0; r < V; ++r)
            if (g() % 3 == 0) s->route_residual[r] += static_cast<int>(g() % 41) - 20;
    return s;
}

// Every field that a move may change, or "" when all agree.
std::string difference(const Solution& s, const Record& l, const Problem& problem) {
    for (int r = 0; r < l.vehicles; ++r) {
        if (s.route_len[r] != l.len[r]) return "route_len[" + std::to_string(r) + "]";
        for (int j = 0; j < l.len[r]; ++j)
            if (s.routes(r, j) != l.routes[r][j]) return "route " + std::to_string(r);
        if (s.route_residual[r] != l.residual[r]) return "route_residual[" + std::to_string(r) + "]";
    }
    for (int c = 1; c < l.nodes; ++c) {
        if (s.index.customer_route[c] != l.route_of[c] || s.index.customer_position[c] != l.position_of[c])
            return "index of " + std::to_string(c);
        if (s.Customer_Transfer[c] != l.transfer[c]) return "Customer_Transfer[" + std::to_string(c) + "]";
    }
    for (int k = 0; k < problem.shared->route_count; ++k)
        if (s.shared_residual[k] != l.shared_residual[k]) return "shared_residual[" + std::to_string(k) + "]";
    if (s.cost != l.cost) return "cost " + std::to_string(s.cost) + " vs " + std::to_string(l.cost);
    if (s.feasible != l.feasible) return "feasible";
    if (s.Transfer_Car_Number != l.transfer_cars) return "Transfer_Car_Number";
    if (s.transfer_residual != l.transfer_residual) return "transfer_residual";
    if (s.route_count != l.route_count) return "route_count";
    return "";
}

class ReferenceEquivalence : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        tp_ = load_instance(VARNO_SOURCE_DIR, GetParam());
        pool_ = std::make_unique<SolutionPool>(problem().customers_num, problem().vehicles_num, tp_->shared);
        ws_ = std::make_unique<SearchWorkspace>(problem());
    }

    const Problem& problem() const { return tp_->problem; }

    // Runs the project's move and the reference one on copies of s, from
    // generators seeded alike, and compares the results and the draws made.
    void compare(const char* what, const Solution& s, std::mt19937& g, const std::function<void(Solution&, Rng&)>& own,
                 const std::function<void(Moves&, Record&)>& plain) {
        Solution* c = copy_solution(*pool_, s);
        junk_end_slots(*c, problem(), g);
        Record l = record_of(*c, problem());
        const std::uint32_t seed = g();
        Rng own_rng(seed), plain_rng(seed);
        Moves moves(problem(), plain_rng);
        own(*c, own_rng);
        plain(moves, l);
        const std::string diff = difference(*c, l, problem());
        EXPECT_EQ(diff, "") << what;
        EXPECT_EQ(own_rng.draw(), plain_rng.draw()) << what << ": the generators have drawn differently";
        release_solution(*pool_, c);
    }

    void check_costs(const Solution& s, std::mt19937& g) {
        const Problem& P = problem();
        const Record l = record_of(s, P);
        Rng unused;
        const Moves moves(P, unused);
        for (int c = 1; c < P.customers_num; ++c) {
            const int r = s.index.customer_route[c], p = s.index.customer_position[c];
            const int own = removal_cost(s.cost, P, stored_predecessor(s, r, p), stored_successor(s, r, p), c, s);
            ASSERT_EQ(own, moves.removal_cost(l.cost, moves.stored_prev(l, c), moves.stored_next(l, c), c, l))
                << "removal_cost of " << c;
        }
        for (int t = 0; t < 50; ++t) {
            const int r = static_cast<int>(g() % P.vehicles_num);
            const int n = s.route_len[r];
            if (n < 2) continue;
            int i = static_cast<int>(g() % n), j = static_cast<int>(g() % n);
            if (i == j) continue;
            if (i > j) std::swap(i, j);
            const int* route = s.routes.row(r);
            const int ip = i > 0 ? route[i - 1] : 0, jn = j < n - 1 ? route[j + 1] : 0;
            ASSERT_EQ(calculate_swap_cost_inclusive(P, s.cost, i, j, route[i], ip, route[i + 1], route[j], route[j - 1],
                                                    jn, s),
                      moves.swap_inclusive(l.cost, i, j, route[i], ip, route[i + 1], route[j], route[j - 1], jn, l))
                << "swap of positions " << i << " and " << j << " of route " << r;
        }
        Solution* w = copy_solution(*pool_, s);
        for (int t = 0; t < 20; ++t) {
            const int c = 1 + static_cast<int>(g() % (P.customers_num - 1));
            const int q = static_cast<int>(g() % P.vehicles_num);
            int own_position = -1, plain_position = -1;
            const int own = cheapest_insertion(w->cost, P, c, q, *w, &own_position);
            ASSERT_EQ(own, moves.cheapest(l, l.cost, c, q, &plain_position)) << "cheapest_insertion of " << c;
            ASSERT_EQ(own_position, plain_position) << "cheapest_insertion of " << c;
        }
        release_solution(*pool_, w);
    }

    std::unique_ptr<testing::TestProblem> tp_;
    std::unique_ptr<SolutionPool> pool_;
    std::unique_ptr<SearchWorkspace> ws_;
};

TEST_P(ReferenceEquivalence, MovesDecideAsThePlainVersion) {
    const Problem& P = problem();
    const int iterations = from_environment("VARNO_EQUIVALENCE_ITERATIONS", 100);
    std::mt19937 g(static_cast<std::uint32_t>(from_environment("VARNO_EQUIVALENCE_SEED", 12345)));
    for (int it = 0; it < iterations && !HasFailure(); ++it) {
        SCOPED_TRACE("solution " + std::to_string(it));
        const State state = static_cast<State>(it % 3);
        Solution* s = random_solution(*pool_, P, g, state);
        check_costs(*s, g);

        compare(
            "transfer_move", *s, g,
            [&](Solution& x, Rng& rng) {
                for (int k = 0; k < 5; ++k) transfer_move(x, P, rng);
            },
            [](Moves& m, Record& l) {
                for (int k = 0; k < 5; ++k) m.transfer_move(l);
            });
        compare(
            "two_swap", *s, g, [&](Solution& x, Rng&) { two_swap(x, P, x.route_count, *ws_); },
            [](Moves& m, Record& l) { m.two_swap(l, l.route_count); });
        compare(
            "strong_drop_one_point", *s, g, [&](Solution& x, Rng&) { strong_drop_one_point(x, P, *ws_); },
            [](Moves& m, Record& l) { m.strong_drop(l); });
        const bool overloaded = std::any_of(s->route_residual, s->route_residual + P.vehicles_num,
                                            [](int residual) { return residual < 0; });
        if (s->feasible == 0 && overloaded)
            compare(
                "repair_overload", *s, g, [&](Solution& x, Rng& rng) { repair_overload(x, P, rng); },
                [](Moves& m, Record& l) { m.repair(l); });

        const int c = 1 + static_cast<int>(g() % (P.customers_num - 1));
        const int q = static_cast<int>(g() % P.vehicles_num);
        if (q != s->index.customer_route[c]) {
            const int e = effective_demand(*s, P, c);
            compare(
                "relocate_if_better", *s, g, [&](Solution& x, Rng&) { relocate_if_better(x, P, c, e, q); },
                [&](Moves& m, Record& l) { m.relocate_if_better(l, c, e, q); });
            compare(
                "relocate_best", *s, g, [&](Solution& x, Rng&) { relocate_best(x, P, c, e, q); },
                [&](Moves& m, Record& l) { m.relocate_best(l, c, e, q); });
        }
        // The whole search only from states that a run can reach.
        if (state != State::perturbed)
            compare(
                "LS", *s, g, [&](Solution& x, Rng& rng) { LS(x, P, rng, *ws_); }, [](Moves& m, Record& l) { m.LS(l); });
        release_solution(*pool_, s);
    }
}

INSTANTIATE_TEST_SUITE_P(SampleInstances, ReferenceEquivalence,
                         ::testing::Values("P-n16-k8", "A-n32-k5", "F-n72-k4", "M-n101-k10", "X-n101-k25",
                                           "X-n200-k36"),
                         [](const auto& test) { return testing::instance_test_name(test.param); });

}  // namespace
}  // namespace varno
