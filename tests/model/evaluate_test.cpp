/*
 * Checks the fields evaluate derives from a record's routes and transfer flags against values
 * worked out by hand. Each case builds a record on a four-customer instance, overwrites its
 * derived fields, evaluates it and compares a snapshot of those fields with the expected one. The
 * routes, their index and the survivor mark must come through unchanged. A last test evaluates one
 * record twice, since a result that leaned on the fields already there would differ the second
 * time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/evaluate.h"
#include "support/fixtures.h"

namespace varno {
namespace {

using testing::make_problem;
using testing::make_solution;
using testing::routes_of;
using Routes = std::vector<std::vector<int>>;

// Depot (0,0); customers 1 (3,4), 2 (6,8), 3 (0,4), 4 (3,0). Distances:
//   0-1 5, 0-2 10, 0-3 4, 0-4 3, 1-2 5, 1-3 3, 1-4 4, 2-3 7, 2-4 9, 3-4 5.
// Shared routes {1 2} with residual 50 and {3 4} with residual 30; one
// transfer car costs 7; capacity 100; two vehicles.
std::unique_ptr<testing::TestProblem> four_customers(const std::vector<int>& demands) {
    // demands[k] belongs to customer k + 1, so the list must hold four entries; the depot's own
    // demand is fixed at 0.
    const std::vector<testing::Node> nodes = {
        {0, 0, 0}, {3, 4, demands[0]}, {6, 8, demands[1]}, {0, 4, demands[2]}, {3, 0, demands[3]}};
    return make_problem(nodes, 100, 2, {{1, 2}, {3, 4}}, {50, 30}, 7);
}

// Snapshot of the derived fields, copied out of the record so that it outlasts a second
// evaluation. The cases fill it by position, so the order of the members matters.
struct Fields {
    int cost;
    int feasible;
    std::vector<int> route_residual;
    std::vector<int> shared_residual;
    int cars;
    int transfer_residual;
    // Compares member by member, vectors with their lengths, so one EXPECT_EQ covers them all.
    bool operator==(const Fields&) const = default;
};

Fields fields_of(const Solution& s) {
    return Fields{s.cost,
                  s.feasible,
                  std::vector<int>(s.route_residual, s.route_residual + s.route_count),
                  std::vector<int>(s.shared_residual, s.shared_residual + s.shared_route_count()),
                  s.Transfer_Car_Number,
                  s.transfer_residual};
}

// GoogleTest finds this by argument type and prints the fields by name when a comparison fails,
// instead of raw bytes.
void PrintTo(const Fields& f, std::ostream* os) {
    auto list = [os](const std::vector<int>& v) {
        *os << "{";
        for (int x : v) *os << " " << x;
        *os << " }";
    };
    *os << "cost " << f.cost << ", feasible " << f.feasible << ", route_residual ";
    list(f.route_residual);
    *os << ", shared_residual ";
    list(f.shared_residual);
    *os << ", cars " << f.cars << ", transfer_residual " << f.transfer_residual;
}

// Fills every derived field with rubbish, so that one evaluate leaves out shows.
void scramble(Solution& s) {
    // route_count itself is left alone, because it bounds this loop and the copy in fields_of.
    for (int r = 0; r < s.route_count; ++r) s.route_residual[r] = -999;
    for (int k = 0; k < s.shared_route_count(); ++k) s.shared_residual[k] = -999;
    s.cost = -999;
    s.feasible = -999;
    s.Transfer_Car_Number = -999;
    s.transfer_residual = -999;
}

struct EvaluateCase {
    const char* name;
    std::vector<int> demands;  // of customers 1 to 4
    Routes routes;
    // Customers carried by shared routes: they keep their place in routes, but are neither driven
    // to nor charged there.
    std::vector<int> transfers;
    Fields expected;
};

void PrintTo(const EvaluateCase& c, std::ostream* os) { *os << c.name; }

class Evaluate : public ::testing::TestWithParam<EvaluateCase> {};

TEST_P(Evaluate, GivesTheHandComputedFields) {
    const EvaluateCase& c = GetParam();
    auto tp = four_customers(c.demands);
    SolutionPool pool(5, 2, tp->shared);
    Solution* s = make_solution(pool, c.routes, c.transfers);
    scramble(*s);
    // A new record has survives at 0, so a 1 afterwards shows that evaluate did not reset it.
    s->survives = 1;

    // The cost is the length of the driven paths, plus 7 for each transfer car, plus 100 if a
    // route is overloaded. In TransferRelievesAnOverload 0-1-0 is 10, 0-3-4-0 is 12 and one car is
    // 7: 29, with no penalty.
    evaluate(*s, tp->problem, 2);
    EXPECT_EQ(fields_of(*s), c.expected);
    EXPECT_EQ(routes_of(*s), c.routes);
    EXPECT_TRUE(testing::index_consistent(*s));
    EXPECT_EQ(s->survives, 1);
    EXPECT_EQ(s->route_count, 2);
    release_solution(pool, s);
}

// The demands add up to 40, so even one route with all four customers stays under 100 and these
// cases turn on paths and transfers alone.
const std::vector<int> light = {10, 10, 10, 10};

// Transfer cars are counted over both shared routes together, 100 to a car: 200 transferred fill
// two exactly and leave transfer_residual 0, while 201 need a third and leave 99. A shared
// residual may go below zero without making the record infeasible: 70 and 110 transferred against
// 50 and 30 give -20 and -80, with feasible still 1.
INSTANTIATE_TEST_SUITE_P(
    Evaluate, Evaluate,
    ::testing::Values(
        // 0-1-2-0 is 20, 0-3-4-0 is 12.
        EvaluateCase{"NoTransfers", light, {{1, 2}, {3, 4}}, {}, {32, 1, {80, 80}, {50, 30}, 0, 0}},
        // 0-1-2-3-4-0 is 25; the empty route costs dist[0][0].
        EvaluateCase{"EmptyRoute", light, {{1, 2, 3, 4}, {}}, {}, {25, 1, {60, 100}, {50, 30}, 0, 0}},
        EvaluateCase{"AllTransferRoute", light, {{1, 2}, {3, 4}}, {3, 4}, {27, 1, {80, 100}, {50, 10}, 1, 80}},
        // The path skips customer 3: 0-1-2-0 is 20, 0-4-0 is 6.
        EvaluateCase{"TransferInsideARoute", light, {{1, 3, 2}, {4}}, {3}, {33, 1, {80, 90}, {50, 20}, 1, 90}},
        // The way back starts at customer 4, the last one visited.
        EvaluateCase{"TransferAtARouteEnd", light, {{3, 4, 1}, {2}}, {1}, {39, 1, {80, 90}, {40, 30}, 1, 90}},
        // 180 transferred: two cars.
        EvaluateCase{"EveryCustomerTransferred",
                     {30, 40, 50, 60},
                     {{1, 2}, {3, 4}},
                     {1, 2, 3, 4},
                     {14, 1, {100, 100}, {-20, -80}, 2, 20}},
        EvaluateCase{
            "Transferred200", {100, 100, 1, 1}, {{1, 2}, {3, 4}}, {1, 2}, {26, 1, {100, 98}, {-150, 30}, 2, 0}},
        EvaluateCase{
            "Transferred201", {100, 101, 1, 1}, {{1, 2}, {3, 4}}, {1, 2}, {33, 1, {100, 98}, {-151, 30}, 3, 99}},
        EvaluateCase{"Transferred1", {1, 5, 5, 5}, {{1, 2}, {3, 4}}, {1}, {39, 1, {95, 90}, {49, 30}, 1, 99}},
        // The penalty is 100 per solution, however many routes are overloaded.
        EvaluateCase{
            "TwoOverloadedRoutes", {60, 60, 70, 70}, {{1, 2}, {3, 4}}, {}, {132, 0, {-20, -40}, {50, 30}, 0, 0}},
        EvaluateCase{
            "OnlyTheLastRouteOverloaded", {10, 10, 60, 50}, {{1, 2}, {3, 4}}, {}, {132, 0, {80, -10}, {50, 30}, 0, 0}},
        EvaluateCase{"LoadsExactlyAtCapacity", {50, 50, 40, 60}, {{1, 2}, {3, 4}}, {}, {32, 1, {0, 0}, {50, 30}, 0, 0}},
        // Transferring customer 2 takes route 0 back under capacity.
        EvaluateCase{
            "TransferRelievesAnOverload", {60, 60, 10, 10}, {{1, 2}, {3, 4}}, {2}, {29, 1, {40, 80}, {-10, 30}, 1, 40}},
        // A shared route asked for more than its residual changes nothing else.
        EvaluateCase{"NegativeSharedResidual",
                     {30, 30, 10, 10},
                     {{1, 2}, {3, 4}},
                     {1, 2},
                     {19, 1, {100, 80}, {-10, 30}, 1, 40}}),
    [](const auto& test) { return std::string(test.param.name); });

// Shared residuals are rebuilt from the reference route set every time, never
// accumulated.
TEST(EvaluateTwice, GivesIdenticalFields) {
    auto tp = four_customers({30, 40, 50, 60});
    SolutionPool pool(5, 2, tp->shared);
    Solution* s = make_solution(pool, {{1, 3, 2}, {4}}, {2, 3});
    evaluate(*s, tp->problem, 2);
    const Fields first = fields_of(*s);
    // 0-1-0 is 10, 0-4-0 is 6 and one car is 7: 23. The transfers leave 50 - 40 = 10 and 30 - 50 =
    // -20 on the shared routes and 100 - 90 = 10 in the car. Charging them again on top of this
    // result would give -30 and -70.
    EXPECT_EQ(first, (Fields{23, 1, {70, 40}, {10, -20}, 1, 10}));
    evaluate(*s, tp->problem, 2);
    EXPECT_EQ(fields_of(*s), first);
    release_solution(pool, s);
}

}  // namespace
}  // namespace varno
