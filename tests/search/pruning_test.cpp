// The bounds that let two_swap and strong_drop_one_point pass over partners
// and destination routes must never change a decision: the scans with them
// and without them are run on copies of the same solutions and must leave
// the same solutions behind. (Debug builds also cost everything the bounds
// pass over and abort on an improving one, in every test.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/construction.h"
#include "model/evaluate.h"
#include "search/local_search.h"
#include "search/partner_chunks.h"
#include "search/search_fixtures.h"
#include "search/strong_drop.h"
#include "search/two_swap.h"
#include "support/load_instance.h"

namespace varno {
namespace {

using Pruning = SearchWorkspace::Pruning;
using testing::make_problem;
using testing::Node;
using testing::routes_of;

// Every field the scans change.
struct Outcome {
    std::vector<std::vector<int>> routes;
    std::vector<int> residuals;
    int cost;
    int feasible;
    int next_draw;

    bool operator==(const Outcome&) const = default;
};

Outcome outcome_of(const Solution& s, const Problem& problem, Rng& rng) {
    return {routes_of(s), std::vector<int>(s.route_residual, s.route_residual + problem.vehicles_num), s.cost,
            s.feasible, rng.draw()};
}

// Customers dealt to random routes, some routes left empty or long.
Solution* scrambled(SolutionPool& pool, const Problem& problem, std::mt19937& g) {
    std::vector<int> order(static_cast<std::size_t>(problem.customers_num - 1));
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k) + 1;
    std::shuffle(order.begin(), order.end(), g);
    const int active = 1 + static_cast<int>(g() % static_cast<unsigned>(problem.vehicles_num));
    std::vector<std::vector<int>> routes(static_cast<std::size_t>(problem.vehicles_num));
    for (const int c : order) routes[g() % static_cast<unsigned>(active)].push_back(c);
    return testing::evaluated(pool, problem, routes);
}

enum class Scan { two_swap, strong_drop, local_search };

// Runs the scan on two copies of s, with the bounds and without, and
// compares what they leave.
void expect_same_decisions(const Problem& problem, SolutionPool& pool, const Solution& s, Scan scan,
                           std::uint32_t seed) {
    Outcome results[2];
    for (int k = 0; k < 2; ++k) {
        SearchWorkspace ws(problem);
        ws.pruning = k == 0 ? Pruning::never : Pruning::always;
        Solution* copy = copy_solution(pool, s);
        Rng rng(seed);
        switch (scan) {
            case Scan::two_swap: two_swap(*copy, problem, copy->route_count, ws); break;
            case Scan::strong_drop: strong_drop_one_point(*copy, problem, ws); break;
            case Scan::local_search: LS(*copy, problem, rng, ws); break;
        }
        results[k] = outcome_of(*copy, problem, rng);
        release_solution(pool, copy);
    }
    EXPECT_TRUE(results[0] == results[1]) << "cost " << results[0].cost << " without the bounds, " << results[1].cost
                                          << " with them";
}

void check_instance(const Problem& problem, const SharedRoutes& shared, int solutions) {
    SolutionPool pool(problem.customers_num, problem.vehicles_num, shared);
    std::mt19937 g(2024);
    Rng rng(7);
    for (int t = 0; t < solutions && !::testing::Test::HasFailure(); ++t) {
        SCOPED_TRACE("solution " + std::to_string(t));
        // Scrambled ones (many improving moves), constructed ones, and
        // constructed ones after a search (few).
        Solution* s = t % 3 == 0   ? scrambled(pool, problem, g)
                      : t % 3 == 1 ? construct_forward(pool, problem, rng)
                                   : construct_backward(pool, problem, rng);
        if (t % 3 == 2) {
            SearchWorkspace ws(problem);
            LS(*s, problem, rng, ws);
            evaluate(*s, problem);
        }
        for (const Scan scan : {Scan::two_swap, Scan::strong_drop, Scan::local_search})
            expect_same_decisions(problem, pool, *s, scan, g());
        release_solution(pool, s);
    }
}

class SameDecisions : public ::testing::TestWithParam<std::string> {};

// Sample instances, from 31 customers in 5 routes to 199 in 36.
TEST_P(SameDecisions, WithAndWithoutTheBounds) {
    const auto tp = testing::load_instance(VARNO_SOURCE_DIR, GetParam());
    check_instance(tp->problem, tp->shared, 12);
}

INSTANTIATE_TEST_SUITE_P(SampleInstances, SameDecisions,
                         ::testing::Values("A-n32-k5", "M-n101-k10", "X-n200-k36"),
                         [](const auto& test) { return testing::instance_test_name(test.param); });

// A small integer grid: many equal distances (ties between partners and
// between insertion places) and many triples at the full rounding slack of
// the triangle rule, such as (0,0), (1,1), (2,2): 1 + 1 against 3.
TEST(SameDecisions, GridWithTiesAndRoundingSlack) {
    std::vector<Node> nodes = {{3, 3, 0}};
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 7; ++y)
            if (x != 3 || y != 3) nodes.push_back({static_cast<double>(x), static_cast<double>(y), 1 + (x + y) % 3});
    const auto tp = make_problem(nodes, 12, 9, {{}}, {0});
    check_instance(tp->problem, tp->shared, 30);
}

// Coordinates far apart: single precision cannot bound them, so the scans
// fall back to the plain ones, with the same decisions.
TEST(SameDecisions, CoordinatesTooFarApartForTheBounds) {
    std::vector<Node> nodes = {{0, 0, 0}};
    for (int k = 1; k < 40; ++k) nodes.push_back({k * 1.0e5 + (k % 7) * 13.0, (k % 5) * 4.0e5, 1 + k % 4});
    const auto tp = make_problem(nodes, 20, 6, {{}}, {0});
    const SearchWorkspace ws(tp->problem);
    EXPECT_FALSE(ws.plane.usable);
    EXPECT_FALSE(ws.prunes(1000, 1));
    check_instance(tp->problem, tp->shared, 6);
}

// The chunk verdicts: every path gives the same bits, for every count up to
// a block (vector lanes past the count masked off), and a chunk passes
// exactly when its box's distances to both foci, less its reach, are within
// the removal gain.
TEST(PartnerChunkVerdicts, EveryPathGivesTheSameBits) {
    PartnerChunks chunks(4 * PartnerChunks::block, 1);
    std::mt19937 g(99);
    std::uniform_real_distribution<float> coordinate(0.0f, 1000.0f);
    std::uniform_real_distribution<float> size(0.0f, 60.0f);
    for (int c = 0; c < 2 * PartnerChunks::block; ++c) {
        chunks.lo_x[c] = coordinate(g);
        chunks.hi_x[c] = chunks.lo_x[c] + size(g);
        chunks.lo_y[c] = coordinate(g);
        chunks.hi_y[c] = chunks.lo_y[c] + size(g);
        chunks.reach[c] = size(g) * 4.0f;
    }
    for (int t = 0; t < 200; ++t) {
        const float px = coordinate(g), py = coordinate(g), sx = coordinate(g), sy = coordinate(g);
        const float removed = size(g) * 10.0f;
        const int c0 = static_cast<int>(g() % PartnerChunks::block);
        const int count = 1 + static_cast<int>(g() % PartnerChunks::block);
        const std::uint64_t scalar = passing_chunks_scalar(chunks, c0, count, px, py, sx, sy, removed);
        EXPECT_EQ(passing_chunks(chunks, c0, count, px, py, sx, sy, removed), scalar);
#if defined(__SSE2__)
        EXPECT_EQ(passing_chunks_sse(chunks, c0, count, px, py, sx, sy, removed), scalar);
#if defined(__GNUC__)
        if (__builtin_cpu_supports("avx")) {
            EXPECT_EQ(passing_chunks_avx(chunks, c0, count, px, py, sx, sy, removed), scalar);
        }
#endif
#endif
        if (count < 64) {
            EXPECT_EQ(scalar >> count, 0u);
        }
    }
    // One chunk, a box at distance 3 from P and 4 from S: it passes exactly
    // up to a removal gain of 7 less its reach.
    chunks.lo_x[0] = 3;
    chunks.hi_x[0] = 5;
    chunks.lo_y[0] = 0;
    chunks.hi_y[0] = 1;
    chunks.reach[0] = 2;
    EXPECT_EQ(passing_chunks_scalar(chunks, 0, 1, 0, 0, 9, 1, 5), 1u);
    EXPECT_EQ(passing_chunks_scalar(chunks, 0, 1, 0, 0, 9, 1, 4.99f), 0u);
}

}  // namespace
}  // namespace varno
