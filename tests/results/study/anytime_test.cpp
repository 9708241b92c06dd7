// The primal integral on hand-made traces, and what a study measures it
// against: R (the best-known value or a lower feasible cost a run found), T
// (the campaign's -L, else the longest run), jobs without a trace left out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/study/anytime.h"
#include "results/study/runs_csv.h"
#include "support/text.h"

namespace varno::testing {
namespace {

using results::TraceEvent;
using results::TraceRow;

struct Row {
    double seconds;
    long long cost;
    bool feasible;
};

// Rows initial, improved..., end, as a run's trace holds them.
std::vector<TraceRow> trace(const std::vector<Row>& rows) {
    std::vector<TraceRow> out;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        TraceRow row;
        row.line = static_cast<long>(k + 2);
        row.generation = static_cast<long long>(k + 1);
        row.seconds = rows[k].seconds;
        row.cost = rows[k].cost;
        row.feasible = rows[k].feasible;
        row.event = k == 0 ? TraceEvent::initial : k + 1 == rows.size() ? TraceEvent::end : TraceEvent::improved;
        out.push_back(row);
    }
    return out;
}

TEST(PrimalIntegral, IntegratesTheBestFeasibleCostCappedAtElevenTenthsOfR) {
    // R = 100 and T = 10 throughout: the integral of v is 1000 x (1 + PI / 100).
    struct Case {
        std::string name;
        std::vector<Row> rows;
        double horizon;
        double expected;
    };
    const std::vector<Case> cases = {
        // 105 on [0, 4), 100 on [4, 10); the improvement to 90 at 12 s is past T.
        {"improvements before and after T", {{0, 105, true}, {4, 100, true}, {12, 90, true}, {12, 90, true}}, 10, 2.0},
        // No feasible row: v is 1.1 R all along, whatever the costs.
        {"no feasible row", {{0, 95, false}, {3, 90, false}, {10, 90, false}}, 10, 10.0},
        // Ends at 5 s: its best, 102 from 2 s on, holds up to T.
        {"ends before T", {{0, 104, true}, {2, 102, true}, {5, 102, true}}, 10, 2.4},
        // 130 is above 1.1 R: 110 on [0, 5), then 108.
        {"starts above 1.1 R", {{0, 130, true}, {5, 108, true}, {10, 108, true}}, 10, 9.0},
        // The initial generation took 2 s: 1.1 R until then.
        {"first row after 0", {{2, 100, true}, {10, 100, true}}, 10, 2.0},
        // Infeasible first, feasible from 6 s on.
        {"feasible only later", {{0, 90, false}, {6, 101, true}, {10, 101, true}}, 10, 6.4},
        // T = 0 (every run ended within the first millisecond): v(0).
        {"horizon of 0", {{0, 103, true}, {0, 103, true}}, 0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(results::primal_integral(trace(c.rows), 100, c.horizon), c.expected, 1e-12);
    }
}

results::FinishedJob job(const std::string& name, int technique, const std::string& bks,
                         const std::vector<std::vector<Row>>& runs) {
    results::FinishedJob done;
    done.job.name = name;
    done.job.technique = technique;
    done.row.bks = bks;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        done.runs.push_back({0, runs[k].back().cost, true, "1.000", 10});
        done.traces.push_back({static_cast<int>(k + 1), trace(runs[k])});
    }
    return done;
}

TEST(Anytime, MeasuresEachInstanceAgainstItsReferenceAndHorizon) {
    results::Study study;
    study.instances = {"A", "B", "C"};
    study.techniques = {1, 2};
    // A: a run finds 95 below the best-known 100, so R = 95; T is the
    // longest run, 8 s. B: no best-known value, R the lowest feasible cost,
    // 200 (the infeasible 150 does not count). C: no trace at all.
    study.finished.push_back(job("A", 1, "100", {{{0, 104, true}, {4, 100, true}}, {{0, 110, true}, {8, 95, true}}}));
    study.finished.push_back(job("A", 2, "100", {{{0, 120, true}, {2, 99, true}}}));
    study.finished.push_back(job("B", 1, "", {{{0, 150, false}, {1, 210, true}, {5, 200, true}}}));
    results::FinishedJob untraced = job("C", 1, "300", {{{0, 300, true}}});
    untraced.traces.clear();
    study.finished.push_back(untraced);
    study.finished.push_back(job("B", 2, "", {{{0, 220, true}, {2, 220, true}}}));

    const results::Anytime measured = results::anytime(study);
    ASSERT_EQ(measured.instances.size(), 2u);
    const results::InstanceAnytime& a = measured.instances[0];
    EXPECT_EQ(a.reference, 95.0);
    EXPECT_EQ(a.horizon, 8.0);
    EXPECT_FALSE(a.horizon_is_limit);
    ASSERT_EQ(a.jobs.size(), 2u);
    EXPECT_EQ(a.jobs[0].job, &study.finished[0]);
    EXPECT_EQ(a.jobs[1].job, &study.finished[1]);
    // Run 1: 104 on [0, 4), 100 on [4, 8).
    EXPECT_NEAR(a.jobs[0].primal_integrals[0], 100 * ((104 * 4 + 100 * 4) / (8.0 * 95) - 1), 5e-7);
    // Run 2: 104.5 (1.1 R) on [0, 8): the 95 comes at T.
    EXPECT_NEAR(a.jobs[0].primal_integrals[1], 10.0, 1e-12);
    const results::InstanceAnytime& b = measured.instances[1];
    EXPECT_EQ(b.instance, "B");
    EXPECT_EQ(b.reference, 200.0);
    EXPECT_EQ(b.horizon, 5.0);
    EXPECT_EQ(measured.untraced, (std::vector<std::string>{"C-c1"}));

    // With -L, T is the limit, whatever the runs took.
    study.time_limit = 20;
    const results::Anytime limited = results::anytime(study);
    EXPECT_EQ(limited.instances[0].horizon, 20.0);
    EXPECT_TRUE(limited.instances[0].horizon_is_limit);

    // runs.csv: the integral per run, empty where the job has no trace.
    const std::vector<std::string> rows = lines_of(results::runs_csv(study, measured));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], "instance,technique,run,cost,seconds,generations,feasible,primal_integral");
    EXPECT_EQ(rows[2], "A,1,2,95,1.000,10,yes,10.000000");
    EXPECT_EQ(rows[5], "C,1,1,300,1.000,10,yes,");
}

TEST(Anytime, GapQuartilesTargetsReachedAndProfile) {
    // Four runs against R = 100, T = 10: the gap at each row time before T.
    const results::FinishedJob four = job("A", 1, "100",
                                          {{{0, 108, true}, {2, 104, true}, {6, 100, true}},
                                           {{0, 120, true}, {4, 102, true}, {9, 102, true}},
                                           {{1, 101, true}, {3, 101, true}},
                                           {{0, 90, false}, {12, 100, true}}});
    const results::GapQuartiles q = results::gap_quartiles(four, 100, 10);
    // Times 0, 1, 2, 4, 6 (3 and 9 change nothing; 12 is past T). At 0 the
    // gaps are 8, 10, 10, 10; at 1: 1, 8, 10, 10; at 2: 1, 4, 10, 10; at 4:
    // 1, 2, 4, 10; at 6: 0, 1, 2, 10.
    EXPECT_EQ(q.median.x, (std::vector<double>{0, 1, 2, 4, 6}));
    const std::vector<double> medians = {10, 9, 7, 3, 1.5};
    const std::vector<double> lowers = {9.5, 6.25, 3.25, 1.75, 0.75};
    const std::vector<double> uppers = {10, 10, 10, 5.5, 4};
    for (std::size_t k = 0; k < medians.size(); ++k) {
        EXPECT_NEAR(q.median.value[k], medians[k], 1e-9) << k;
        EXPECT_NEAR(q.lower.value[k], lowers[k], 1e-9) << k;
        EXPECT_NEAR(q.upper.value[k], uppers[k], 1e-9) << k;
    }

    // The ECDF: 4 runs x 4 targets (100.5, 101, 102, 105 at R = 100).
    results::Study study;
    study.instances = {"A"};
    study.techniques = {1};
    study.finished.push_back(four);
    const results::Anytime measured = results::anytime(study);
    ASSERT_EQ(measured.instances[0].horizon, 12.0);
    // Run 1 reaches 5 % at 2 s, the rest at 6 s; run 2 reaches 5 and 2 % at
    // 4 s, never 1 or 0.5 %; run 3 all but 0.5 % at 1 s; run 4 all four at
    // 12 s, on T: 13 of the 16 triples.
    const results::Steps reached = results::targets_reached(measured, 1, {"A"});
    EXPECT_EQ(reached.x, (std::vector<double>{0, 1, 2, 4, 6, 12}));
    EXPECT_EQ(reached.value, (std::vector<double>{0, 3 / 16., 4 / 16., 6 / 16., 9 / 16., 13 / 16.}));
    EXPECT_EQ(results::targets_reached(measured, 1, {"B"}).value, (std::vector<double>{0}));

    // The profile: ratios 1 and 200 / 190 for the first technique.
    const results::Steps profile = results::performance_profile({{100, 110}, {200, 190}}, 0);
    EXPECT_EQ(profile.x, (std::vector<double>{1, 200.0 / 190}));
    EXPECT_EQ(profile.value, (std::vector<double>{0.5, 1}));
}

}  // namespace
}  // namespace varno::testing
