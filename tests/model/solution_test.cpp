#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "model/solution.h"
#include "support/fixtures.h"

namespace varno {
namespace {

using testing::index_consistent;
using testing::make_problem;
using testing::make_solution;
using testing::routes_of;
using Routes = std::vector<std::vector<int>>;

// Six customers (demand 10 x number), three vehicles, two shared routes.
std::unique_ptr<testing::TestProblem> six_customers() {
    std::vector<testing::Node> nodes = {{0, 0, 0}};
    for (int c = 1; c <= 6; ++c) nodes.push_back({static_cast<double>(c), 0, 10 * c});
    return make_problem(nodes, 100, 3, {{1, 2, 3}, {4, 5, 6}}, {7, 11});
}

struct Derived {
    std::vector<int> route_residual;
    std::vector<int> shared_residual;
    int cost, feasible, survives, route_count, cars, transfer_residual;
    bool operator==(const Derived&) const = default;
};

Derived derived_of(const Solution& s) {
    return Derived{std::vector<int>(s.route_residual, s.route_residual + s.route_count),
                   std::vector<int>(s.shared_residual, s.shared_residual + s.shared_route_count()),
                   s.cost,
                   s.feasible,
                   s.survives,
                   s.route_count,
                   s.Transfer_Car_Number,
                   s.transfer_residual};
}

// Gives every derived field a value new_solution would not, so that a
// primitive that touches one shows.
void mark_derived(Solution& s) {
    for (int r = 0; r < s.route_count; ++r) s.route_residual[r] = 500 + r;
    for (int k = 0; k < s.shared_route_count(); ++k) s.shared_residual[k] = 600 + k;
    s.cost = 77;
    s.feasible = 1;
    s.survives = 1;
    s.Transfer_Car_Number = 3;
    s.transfer_residual = 9;
}

TEST(NewSolution, StartsEmptyWithTheSharedResiduals) {
    auto tp = six_customers();
    SolutionPool pool(7, 3, tp->shared);
    Solution* s = new_solution(pool);
    EXPECT_EQ(s->route_count, 3);
    EXPECT_EQ(s->shared_route_count(), 2);
    EXPECT_EQ(s->shared_residual[0], 7);
    EXPECT_EQ(s->shared_residual[1], 11);
    EXPECT_EQ(s->transfer_residual, 18);
    EXPECT_EQ(s->Transfer_Car_Number, 0);
    EXPECT_EQ(s->survives, 0);
    EXPECT_EQ(s->cost, 0);
    EXPECT_EQ(s->feasible, 0);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(s->route_len[r], 0);
        EXPECT_EQ(s->route_residual[r], 0);
    }
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(s->Customer_Transfer[c], 0);
        EXPECT_EQ(s->index.customer_route[c], 0);
        EXPECT_EQ(s->index.customer_position[c], 0);
    }
    release_solution(pool, s);
}

// A released record comes back from the pool, and comes back clean.
TEST(NewSolution, RecyclesReleasedRecordsAsFreshOnes) {
    auto tp = six_customers();
    SolutionPool pool(7, 3, tp->shared);
    Solution* used = make_solution(pool, {{1, 2}, {3, 4, 5}, {6}}, {4});
    mark_derived(*used);
    EXPECT_EQ(pool.live(), 1u);
    release_solution(pool, used);
    EXPECT_EQ(pool.live(), 0u);

    Solution* again = new_solution(pool);
    EXPECT_EQ(again, used);
    EXPECT_EQ(pool.live(), 1u);
    EXPECT_EQ(routes_of(*again), (Routes{{}, {}, {}}));
    EXPECT_EQ(again->Customer_Transfer[4], 0);
    EXPECT_EQ(again->index.customer_route[6], 0);
    EXPECT_EQ(derived_of(*again), (Derived{{0, 0, 0}, {7, 11}, 0, 0, 0, 3, 0, 18}));
    release_solution(pool, again);
}

TEST(CopySolution, RepeatsTheSourceExceptTheSurvivorMark) {
    auto tp = six_customers();
    SolutionPool pool(7, 3, tp->shared);
    // A record recycled from a longer solution, so that stale slots would show.
    release_solution(pool, make_solution(pool, {{1, 2, 3, 4, 5, 6}, {}, {}}));
    Solution* source = make_solution(pool, {{2, 1}, {}, {6, 3, 5, 4}}, {3, 5});
    mark_derived(*source);
    source->shared_residual[1] = -4;

    Solution* copy = copy_solution(pool, *source);
    ASSERT_NE(copy, source);
    EXPECT_EQ(routes_of(*copy), routes_of(*source));
    EXPECT_TRUE(index_consistent(*copy));
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(copy->index.customer_route[c], source->index.customer_route[c]);
        EXPECT_EQ(copy->index.customer_position[c], source->index.customer_position[c]);
        EXPECT_EQ(copy->Customer_Transfer[c], source->Customer_Transfer[c]);
    }
    Derived expected = derived_of(*source);
    expected.survives = 0;
    EXPECT_EQ(derived_of(*copy), expected);

    // The copy owns its arrays.
    swap_customers(*copy, 2, 6);
    copy->shared_residual[0] = 1;
    EXPECT_EQ(routes_of(*source), (Routes{{2, 1}, {}, {6, 3, 5, 4}}));
    EXPECT_EQ(source->shared_residual[0], 600);
    release_solution(pool, copy);
    release_solution(pool, source);
}

// Routes {1 2 3} {4 5} {}; customer 6 is not placed. Route residuals 500,
// 501, 502 before the insertion.
struct InsertCase {
    const char* name;
    int position;
    int route;
    bool transfer;
    Routes routes;
    std::vector<int> route_residual;
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class InsertCustomer : public ::testing::TestWithParam<InsertCase> {};

TEST_P(InsertCustomer, PlacesChargesAndKeepsTheIndex) {
    const InsertCase& c = GetParam();
    auto tp = six_customers();
    SolutionPool pool(7, 3, tp->shared);
    Solution* s = make_solution(pool, {{1, 2, 3}, {4, 5}, {}});
    mark_derived(*s);
    if (c.transfer) s->Customer_Transfer[6] = 1;

    insert_customer(*s, 6, 60, c.position, c.route);
    EXPECT_EQ(routes_of(*s), c.routes);
    EXPECT_TRUE(index_consistent(*s));
    EXPECT_EQ(std::vector<int>(s->route_residual, s->route_residual + 3), c.route_residual);
    release_solution(pool, s);
}

INSTANTIATE_TEST_SUITE_P(
    SolutionPrimitives, InsertCustomer,
    ::testing::Values(InsertCase{"AtTheFront", 0, 0, false, {{6, 1, 2, 3}, {4, 5}, {}}, {440, 501, 502}},
                      InsertCase{"InTheMiddle", 1, 0, false, {{1, 6, 2, 3}, {4, 5}, {}}, {440, 501, 502}},
                      InsertCase{"AtTheEnd", 2, 1, false, {{1, 2, 3}, {4, 5, 6}, {}}, {500, 441, 502}},
                      InsertCase{"BeyondTheEnd", 9, 1, false, {{1, 2, 3}, {4, 5, 6}, {}}, {500, 441, 502}},
                      InsertCase{"IntoAnEmptyRoute", 4, 2, false, {{1, 2, 3}, {4, 5}, {6}}, {500, 501, 442}},
                      InsertCase{
                          "TransferCustomerIsNotCharged", 1, 1, true, {{1, 2, 3}, {4, 6, 5}, {}}, {500, 501, 502}}),
    [](const auto& test) { return std::string(test.param.name); });

// The moving primitives touch only routes, route_len and the index.
TEST(SolutionPrimitives, RemoveAppendAndSwapLeaveDerivedFieldsAlone) {
    auto tp = six_customers();
    SolutionPool pool(7, 3, tp->shared);
    Solution* s = make_solution(pool, {{1, 2, 3}, {4, 5}, {6}}, {2});
    mark_derived(*s);
    const Derived before = derived_of(*s);

    // The first customer: all others move one place left.
    remove_customer(*s, 1);
    EXPECT_EQ(routes_of(*s), (Routes{{2, 3}, {4, 5}, {6}}));
    EXPECT_TRUE(index_consistent(*s));
    // The removed customer keeps its old entries; the old last slot stays.
    EXPECT_EQ(s->index.customer_route[1], 0);
    EXPECT_EQ(s->index.customer_position[1], 0);
    EXPECT_EQ(s->routes(0, 2), 3);

    // The last customer: nothing moves.
    remove_customer(*s, 5);
    EXPECT_EQ(routes_of(*s), (Routes{{2, 3}, {4}, {6}}));
    EXPECT_EQ(s->routes(1, 1), 5);
    EXPECT_TRUE(index_consistent(*s));

    append_customer(*s, 5, 0);
    append_customer(*s, 1, 1);
    EXPECT_EQ(routes_of(*s), (Routes{{2, 3, 5}, {4, 1}, {6}}));
    EXPECT_TRUE(index_consistent(*s));

    // Remove then append into the same route moves the customer to its end.
    remove_customer(*s, 2);
    append_customer(*s, 2, 0);
    EXPECT_EQ(routes_of(*s), (Routes{{3, 5, 2}, {4, 1}, {6}}));
    EXPECT_TRUE(index_consistent(*s));

    // Removing the only customer empties the route.
    remove_customer(*s, 6);
    EXPECT_EQ(routes_of(*s), (Routes{{3, 5, 2}, {4, 1}, {}}));
    append_customer(*s, 6, 2);
    EXPECT_EQ(routes_of(*s), (Routes{{3, 5, 2}, {4, 1}, {6}}));
    EXPECT_TRUE(index_consistent(*s));

    swap_customers(*s, 3, 2);  // within a route
    EXPECT_EQ(routes_of(*s), (Routes{{2, 5, 3}, {4, 1}, {6}}));
    EXPECT_TRUE(index_consistent(*s));
    swap_customers(*s, 5, 6);  // between routes
    EXPECT_EQ(routes_of(*s), (Routes{{2, 6, 3}, {4, 1}, {5}}));
    EXPECT_TRUE(index_consistent(*s));
    swap_customers(*s, 1, 1);  // with itself
    EXPECT_EQ(routes_of(*s), (Routes{{2, 6, 3}, {4, 1}, {5}}));
    EXPECT_TRUE(index_consistent(*s));

    EXPECT_EQ(derived_of(*s), before);
    EXPECT_EQ(s->Customer_Transfer[2], 1);
    release_solution(pool, s);
}

// A route may hold every customer and still has its end slot, which the local
// search overwrites with an end marker; writing it must not reach into the
// next route or into the index that lies behind the last route.
TEST(SolutionPrimitives, AFullRouteStillHasItsEndSlot) {
    auto tp = six_customers();
    SolutionPool pool(7, 3, tp->shared);
    for (int r = 0; r < 3; ++r) {
        Routes routes(3);
        routes[r] = {6, 5, 4, 3, 2, 1};
        Solution* s = make_solution(pool, routes);
        s->routes.row(r)[s->route_len[r]] = -7;
        EXPECT_EQ(s->routes(r, 6), -7);
        EXPECT_EQ(routes_of(*s), routes);
        EXPECT_TRUE(index_consistent(*s));
        EXPECT_EQ(s->index.customer_route[0], 0);
        EXPECT_EQ(s->index.customer_position[0], 0);
        release_solution(pool, s);
    }
}

// The routes share room for every customer once: a caller that places
// customers twice is stopped before it writes past that room.
TEST(SolutionPrimitives, PlacingMoreCustomersThanTheInstanceHasThrows) {
    auto tp = six_customers();
    SolutionPool pool(7, 3, tp->shared);
    Solution* s = make_solution(pool, {{1, 2, 3}, {4, 5}, {6}});
    EXPECT_THROW(append_customer(*s, 1, 2), std::length_error);
    EXPECT_THROW(insert_customer(*s, 1, 10, 0, 0), std::length_error);
    EXPECT_EQ(routes_of(*s), (Routes{{1, 2, 3}, {4, 5}, {6}}));
    release_solution(pool, s);

    // A record made with extra places takes that many more, then stops.
    SolutionPool roomy(7, 3, tp->shared, 1);
    Solution* r = make_solution(roomy, {{1, 2, 3}, {4, 5}, {6}});
    append_customer(*r, 1, 2);
    EXPECT_THROW(append_customer(*r, 2, 0), std::length_error);
    EXPECT_EQ(routes_of(*r), (Routes{{1, 2, 3}, {4, 5}, {6, 1}}));
    release_solution(roomy, r);
}

// All routes share one array, so every primitive that changes a route's
// length moves the routes behind it: a long random sequence of primitives on
// routes of every length, the first and the last route included, must leave
// exactly the routes that plain lists give, and the end slot behind each
// route must stay its own.
TEST(SolutionPrimitives, RandomSequencesMatchPlainLists) {
    const int customers = 40, vehicles = 6;
    std::vector<testing::Node> nodes = {{0, 0, 0}};
    for (int c = 1; c < customers; ++c) nodes.push_back({static_cast<double>(c), 0, 1});
    auto tp = make_problem(nodes, 1000, vehicles, {}, {});
    SolutionPool pool(customers, vehicles, tp->shared);
    std::mt19937 g(7);
    Routes plain(vehicles);
    for (int c = 1; c < customers; ++c) plain[g() % vehicles].push_back(c);
    Solution* s = make_solution(pool, plain);
    const auto place_of = [&](int c) {
        for (int r = 0; r < vehicles; ++r)
            for (int p = 0; p < static_cast<int>(plain[r].size()); ++p)
                if (plain[r][p] == c) return std::pair{r, p};
        return std::pair{-1, -1};
    };
    for (int step = 0; step < 3000; ++step) {
        const int c = 1 + static_cast<int>(g() % (customers - 1));
        const int q = static_cast<int>(g() % vehicles);
        const auto [r, p] = place_of(c);
        switch (g() % 3) {
            case 0: {  // remove, then insert or append elsewhere
                remove_customer(*s, c);
                plain[r].erase(plain[r].begin() + p);
                const int at = static_cast<int>(g() % (plain[q].size() + 2));
                if (g() % 2 == 0) {
                    insert_customer(*s, c, 0, at, q);
                    plain[q].insert(plain[q].begin() + std::min<int>(at, static_cast<int>(plain[q].size())), c);
                } else {
                    append_customer(*s, c, q);
                    plain[q].push_back(c);
                }
                break;
            }
            case 1: {
                const int d = 1 + static_cast<int>(g() % (customers - 1));
                const auto [rd, pd] = place_of(d);
                swap_customers(*s, c, d);
                std::swap(plain[r][p], plain[rd][pd]);
                break;
            }
            default:  // an end marker, which must not reach another route
                s->routes(q, s->route_len[q]) = -1;
                break;
        }
        ASSERT_EQ(routes_of(*s), plain) << "after step " << step;
        ASSERT_TRUE(index_consistent(*s)) << "after step " << step;
    }
    Solution* copy = copy_solution(pool, *s);
    EXPECT_EQ(routes_of(*copy), plain);
    EXPECT_TRUE(index_consistent(*copy));
    release_solution(pool, copy);
    release_solution(pool, s);
}

}  // namespace
}  // namespace varno
