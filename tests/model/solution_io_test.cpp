// A record as the checkpoints keep it: its routes and transfer flags, the
// rest evaluated again; bytes that describe no record of the shape are
// refused; and the debug check names the first field a rebuilt record gets
// wrong.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "model/evaluate.h"
#include "model/solution_io.h"
#include "support/fixtures.h"

namespace varno {
namespace {

using testing::make_problem;
using testing::make_solution;
using testing::routes_of;

// Six customers (demand 10 x number), three vehicles, two shared routes.
std::unique_ptr<testing::TestProblem> six_customers() {
    std::vector<testing::Node> nodes = {{0, 0, 0}};
    // Customer c demands 10 * c, so a load can be read off the customer numbers: route {1, 2}
    // carries 30.
    for (int c = 1; c <= 6; ++c) nodes.push_back({static_cast<double>(c), static_cast<double>(c % 3), 10 * c});
    return make_problem(nodes, 100, 3, {{1, 2, 3}, {4, 5, 6}}, {7, 60});
}

TEST(SavedRecord, ComesBackWithItsRoutesAndFlagsAndEveryFieldEvaluated) {
    const auto tp = six_customers();
    SolutionPool pool(7, 3, *tp->problem.shared);
    // Route 2 overloaded (30 + 50 + 60 > 100), customer 4 carried by a shared route.
    Solution* saved = make_solution(pool, {{1, 2}, {}, {3, 4, 5, 6}}, {4});
    // Evaluated before saving, because rebuilt_difference below compares these fields with the
    // ones load_solution works out for itself.
    evaluate(*saved, tp->problem);
    std::string bytes;
    ByteWriter out(bytes);
    save_solution(out, *saved);
    // Three route lengths and six customers, one 16-bit word each: 18 bytes. The transfer flag of
    // customer 4 adds nothing, as it travels in the top bit of that customer's word.
    EXPECT_EQ(bytes.size(), (3 + 6) * sizeof(std::uint16_t));
    EXPECT_LE(bytes.size(), saved_solution_size(*saved));

    ByteReader in(bytes);
    Solution* rebuilt = load_solution(in, pool, tp->problem);
    // The reader must stop right behind the record, so that whatever follows it in a longer text
    // can be read next.
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(routes_of(*rebuilt), (std::vector<std::vector<int>>{{1, 2}, {}, {3, 4, 5, 6}}));
    // Not among the saved bytes: it follows from evaluating the load of 140 on route 2 again.
    EXPECT_EQ(rebuilt->feasible, 0);
    EXPECT_EQ(rebuilt->Customer_Transfer[4], 1);
    EXPECT_EQ(rebuilt_difference(*rebuilt, *saved), "");
    // rebuilt_difference takes no notice of the end slot behind a route, so it is checked here by
    // itself, for the empty route as well.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(rebuilt->routes.row(r)[rebuilt->route_len[r]], 0) << "end slot of " << r;
    release_solution(pool, rebuilt);
    release_solution(pool, saved);
}

TEST(SavedRecord, BytesOfNoRecordOfThisShapeAreRefused) {
    const auto tp = six_customers();
    SolutionPool pool(7, 3, *tp->problem.shared);
    // Lays the words out as they stand in memory. The string copies the bytes, so it may outlive
    // the vector.
    const auto words = [](std::vector<std::uint16_t> w) {
        return std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(std::uint16_t));
    };
    // The top bit of a customer's word marks a transfer customer and the bits below hold its
    // number: carried | 7 is 0x8007, customer 7 with the flag set.
    const std::uint16_t carried = 0x8000;
    // The first three words are the route lengths, the rest the customers in route order. In the
    // first case 4 + 0 + 3 = 7 customers are announced where the instance has six; in the last,
    // three are announced and two follow.
    const struct {
        const char* name;
        std::string bytes;
        // Tells apart the two refusals: CutShort for words that end too early,
        // std::invalid_argument for words that are all there but describe no valid record.
        bool cut_short;
    } cases[] = {
        {"more customers than the instance has", words({4, 0, 3, 1, 2, 3, 4, 5, 6, 1}), false},
        {"the depot as a customer", words({2, 0, 0, 0, 1}), false},
        {"a customer beyond the last", words({2, 0, 0, 7, 1}), false},
        {"a transfer customer beyond the last", words({1, 0, 0, carried | 7}), false},
        {"a customer twice", words({2, 1, 0, 3, 2, 3}), false},
        {"the route lengths cut short", words({2, 0}), true},
        {"the customers cut short", words({2, 1, 0, 3, 2}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader in(c.bytes);
        if (c.cut_short) {
            EXPECT_THROW(load_solution(in, pool, tp->problem), CutShort);
        } else {
            EXPECT_THROW(load_solution(in, pool, tp->problem), std::invalid_argument);
        }
        // The pool outlives the loop, so a record taken from it and not given back before the
        // throw would show here.
        EXPECT_EQ(pool.live(), 0u);
    }
}

// What a move would leave stale, were a record saved before its next
// evaluation: the check names it.
TEST(RebuiltDifference, NamesTheFirstFieldThatDiffers) {
    const auto tp = six_customers();
    SolutionPool pool(7, 3, *tp->problem.shared);
    // Route 2 is charged 40 + 60 = 100, without customer 5, and so has residual 0 and is still
    // feasible. The second shared route is left with 60 - 50 = 10.
    Solution* rebuilt = make_solution(pool, {{1, 2}, {3}, {4, 5, 6}}, {5});
    evaluate(*rebuilt, tp->problem);
    // The changes are values a stale record could hold: route_residual[2] at -50 still charges
    // customer 5 to its vehicle, and shared_residual[1] at 60 has not been charged for it.
    // Exchanging 4 and 6 leaves the derived fields alone, so the first differing place in the
    // route is named.
    const struct {
        const char* name;
        std::function<void(Solution&)> change;
        const char* difference;
    } cases[] = {
        {"nothing", [](Solution&) {}, ""},
        {"a route's residual", [](Solution& s) { s.route_residual[2] -= 50; }, "route_residual[2]"},
        {"the penalty kept", [](Solution& s) { s.cost += 100; }, "cost"},
        {"feasible", [](Solution& s) { s.feasible = 0; }, "feasible"},
        {"a shared route's residual", [](Solution& s) { s.shared_residual[1] += 50; }, "shared_residual[1]"},
        {"the transfer cars", [](Solution& s) { ++s.Transfer_Car_Number; }, "Transfer_Car_Number"},
        {"a transfer flag", [](Solution& s) { s.Customer_Transfer[6] = 1; }, "Customer_Transfer[6]"},
        {"two customers exchanged", [](Solution& s) { swap_customers(s, 4, 6); }, "route[0] of route 2"},
        {"the end slot alone", [](Solution& s) { s.routes.row(1)[1] = 5; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that the changes do not add up and rebuilt stays the
        // reference.
        Solution* saved = copy_solution(pool, *rebuilt);
        c.change(*saved);
        EXPECT_EQ(rebuilt_difference(*rebuilt, *saved), c.difference);
        release_solution(pool, saved);
    }
    release_solution(pool, rebuilt);
}

}  // namespace
}  // namespace varno
