// Every move keeps the solution's derived fields in step with a full
// evaluation, apart from exactly what a transfer move leaves behind: the route
// it relieves keeps counting the new transfer customer's demand, so its
// route_residual is low by that demand, and feasible (with its penalty) may
// stay 0 until the next evaluation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/evaluate.h"
#include "search/local_search.h"
#include "search/repair.h"
#include "search/strong_drop.h"
#include "search/transfer_move.h"
#include "search/two_swap.h"
#include "support/load_instance.h"

namespace varno {
namespace {

using testing::load_instance;
using testing::source_path;

// A random solution: customers in random order, each appended to a random
// route; about one in six made a transfer customer while its shared route has
// room. Many of these are overloaded, which is what the repair needs.
Solution* random_solution(SolutionPool& pool, const Problem& problem, Rng& rng) {
    Solution* s = new_solution(pool);
    std::vector<int> order;
    for (int c = 1; c < problem.customers_num; ++c) order.push_back(c);
    for (int k = static_cast<int>(order.size()) - 1; k > 0; --k) std::swap(order[k], order[rng.draw() % (k + 1)]);
    std::vector<int> room = problem.shared->route_residual;
    for (int c : order) {
        append_customer(*s, c, rng.draw() % problem.vehicles_num);
        const int shared_route = problem.shared->customer_route[c];
        if (rng.draw() % 6 == 0 && problem.demand(c) <= room[shared_route]) {
            room[shared_route] -= problem.demand(c);
            s->Customer_Transfer[c] = 1;
        }
    }
    evaluate(*s, problem);
    return s;
}

// stale[r]: the demand of customers made transfer customers in route r since
// the last evaluation; nullptr when unknown (after LS), in which case only
// its sign is checked.
::testing::AssertionResult agrees_with_evaluation(SolutionPool& pool, const Problem& problem, const Solution& s,
                                                  const std::vector<int>* stale) {
    const int n = problem.customers_num;
    std::vector<int> seen(n, 0);
    int stored = 0;
    for (int r = 0; r < s.route_count; ++r)
        for (int p = 0; p < s.route_len[r]; ++p) {
            ++seen[s.routes(r, p)];
            ++stored;
        }
    for (int c = 1; c < n; ++c)
        if (seen[c] != 1) return ::testing::AssertionFailure() << "customer " << c << " stored " << seen[c] << " times";
    if (stored != n - 1 || !testing::index_consistent(s))
        return ::testing::AssertionFailure() << "routes and position index disagree";

    Solution* e = copy_solution(pool, s);
    evaluate(*e, problem);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool all_within = true;
    for (int r = 0; r < s.route_count; ++r) {
        all_within = all_within && s.route_residual[r] >= 0;
        const int low_by = e->route_residual[r] - s.route_residual[r];
        if (stale ? low_by != (*stale)[r] : low_by < 0) {
            result = ::testing::AssertionFailure()
                     << "route_residual[" << r << "] " << s.route_residual[r] << ", evaluated " << e->route_residual[r];
        }
    }
    for (int k = 0; k < s.shared_route_count(); ++k)
        if (s.shared_residual[k] != e->shared_residual[k])
            result = ::testing::AssertionFailure() << "shared_residual[" << k << "]";
    if (s.Transfer_Car_Number != e->Transfer_Car_Number || s.transfer_residual != e->transfer_residual)
        result = ::testing::AssertionFailure()
                 << "transfer cars " << s.Transfer_Car_Number << "/" << s.transfer_residual << ", evaluated "
                 << e->Transfer_Car_Number << "/" << e->transfer_residual;
    if (s.feasible != (all_within ? 1 : 0))
        result = ::testing::AssertionFailure() << "feasible " << s.feasible << " with the routes' residuals";
    const int expected_cost = e->cost + 100 * (e->feasible - s.feasible);
    if (s.cost != expected_cost)
        result = ::testing::AssertionFailure() << "cost " << s.cost << " (feasible " << s.feasible << "), evaluated "
                                               << e->cost << " (feasible " << e->feasible << ")";
    release_solution(pool, e);
    return result;
}

class MovesAgreeWithEvaluation : public ::testing::TestWithParam<std::string> {};

TEST_P(MovesAgreeWithEvaluation, AfterEveryMove) {
    auto tp = load_instance(VARNO_SOURCE_DIR, GetParam());
    const Problem& problem = tp->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, tp->shared);
    SearchWorkspace ws(problem);
    Rng rng(2024);
    int repaired = 0, given_up = 0, transfers = 0;
    for (int trial = 0; trial < 40; ++trial) {
        Solution* s = random_solution(pool, problem, rng);
        std::vector<int> stale(problem.vehicles_num, 0);
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_TRUE(agrees_with_evaluation(pool, problem, *s, &stale));
        for (int round = 0; round < 3; ++round) {
            for (int t = 0; t < 5; ++t) {
                std::vector<int> before(s->Customer_Transfer, s->Customer_Transfer + problem.customers_num);
                transfer_move(*s, problem, rng);
                for (int c = 1; c < problem.customers_num; ++c)
                    if (s->Customer_Transfer[c] != before[c]) {
                        stale[s->index.customer_route[c]] += problem.demand(c);
                        ++transfers;
                    }
                ASSERT_TRUE(agrees_with_evaluation(pool, problem, *s, &stale)) << "transfer_move";
            }
            two_swap(*s, problem, s->route_count, ws);
            ASSERT_TRUE(agrees_with_evaluation(pool, problem, *s, &stale)) << "two_swap";
            strong_drop_one_point(*s, problem, ws);
            ASSERT_TRUE(agrees_with_evaluation(pool, problem, *s, &stale)) << "strong_drop_one_point";
            if (s->feasible == 0) {
                const int result = repair_overload(*s, problem, rng);
                ASSERT_TRUE(agrees_with_evaluation(pool, problem, *s, &stale)) << "repair_overload";
                if (result == -1) {
                    EXPECT_EQ(s->feasible, 0);
                    ++given_up;
                } else {
                    EXPECT_EQ(s->feasible, 1);
                    EXPECT_EQ(result, s->cost);
                    ++repaired;
                }
            }
        }
        release_solution(pool, s);

        Solution* t = random_solution(pool, problem, rng);
        LS(*t, problem, rng, ws);
        ASSERT_TRUE(agrees_with_evaluation(pool, problem, *t, nullptr)) << "LS";
        release_solution(pool, t);
    }
    // The trials must have exercised what they are meant to check.
    EXPECT_GT(transfers, 0);
    EXPECT_GT(repaired, 0);
}

INSTANTIATE_TEST_SUITE_P(SampleInstances, MovesAgreeWithEvaluation, ::testing::Values("A-n32-k5", "M-n101-k10"),
                         [](const auto& test) { return testing::instance_test_name(test.param); });

}  // namespace
}  // namespace varno
