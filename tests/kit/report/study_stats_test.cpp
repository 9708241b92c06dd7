// Every figure of stats.json against numpy and scipy.stats with their
// defaults (tests/kit/report/check_stats.py, run by Debian's python3), on
// hand-made studies that reach each path of the tests: ties within and
// across techniques, all values equal, a technique missing on an instance,
// samples small enough for the exact distributions, zero differences, one
// technique and one instance. The same studies carry traces, so that the
// statistics on the primal integral are checked on them too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/report/report_tools.h"
#include "results/study/runs_csv.h"
#include "results/study/study_stats.h"

namespace varno::testing {
namespace {

using results::FinishedJob;
using results::Study;

struct JobFixture {
    std::string instance;
    int technique;
    std::vector<long long> costs;
    std::string bks = "";
};

Study study_of(const std::vector<JobFixture>& jobs) {
    Study study;
    for (const JobFixture& fixture : jobs) {
        FinishedJob job;
        job.job.name = fixture.instance;
        job.job.technique = fixture.technique;
        job.row.bks = fixture.bks;
        long run = 0;
        for (const long long cost : fixture.costs) {
            ++run;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "0.%03ld", 100 + 37 * run % 900);
            job.runs.push_back({run, cost, true, seconds, 100 + run});
            // Its trace: a first best above the cost by 0, 5 or 10 (the cost
            // decides, so that equal costs give equal primal integrals),
            // infeasible for every fourth run, then the cost at its end.
            const long long above = cost % 3 * 5;
            const results::TraceRow first{1, 1, 0, "0.000", cost + above, run % 4 != 1, results::TraceEvent::initial};
            const results::TraceRow end{2,    100 + run, std::strtod(seconds, nullptr), seconds,
                                        cost, true,      results::TraceEvent::end};
            job.traces.push_back({static_cast<int>(run), {first, end}});
        }
        if (std::find(study.instances.begin(), study.instances.end(), fixture.instance) == study.instances.end())
            study.instances.push_back(fixture.instance);
        if (std::find(study.techniques.begin(), study.techniques.end(), fixture.technique) == study.techniques.end())
            study.techniques.push_back(fixture.technique);
        study.finished.push_back(job);
    }
    study.jobs = static_cast<int>(jobs.size());
    return study;
}

// "I3" and the like (built by appending: g++ 12 warns wrongly about
// "I" + std::to_string(i)).
std::string numbered(char letter, int i) {
    std::string name(1, letter);
    name += std::to_string(i);
    return name;
}

// Ten costs from a seed: spread over a few values, so that ties are many.
std::vector<long long> costs(long long base, int seed, int spread, int count = 10) {
    std::vector<long long> out;
    for (int r = 0; r < count; ++r) out.push_back(base + (seed * 7 + r * 5 + r * r * seed) % spread);
    return out;
}

struct StudyCase {
    std::string name;
    std::vector<JobFixture> jobs;
    double alpha = 0.05;
};

std::vector<StudyCase> study_cases() {
    std::vector<StudyCase> cases;
    // Three techniques on four instances, ties everywhere.
    StudyCase ties{"TiesAcrossTechniques", {}};
    for (int i = 0; i < 4; ++i)
        for (int t = 1; t <= 3; ++t)
            ties.jobs.push_back({numbered('I', i), t, costs(500 + 10 * i, i + t, 3 + t), std::to_string(505 + 10 * i)});
    cases.push_back(ties);
    // Every run of every technique at the same cost: no test can be made.
    cases.push_back({"AllEqual",
                     {{"A", 1, std::vector<long long>(10, 450), "450"},
                      {"A", 2, std::vector<long long>(10, 450), "450"},
                      {"A", 3, std::vector<long long>(10, 450), "450"},
                      {"B", 1, std::vector<long long>(10, 757), "784"},
                      {"B", 2, std::vector<long long>(10, 757), "784"},
                      {"B", 3, std::vector<long long>(10, 757), "784"}}});
    // Technique 3 missing on B: the comparison runs over A and C only, the
    // instance's own tests over the two it has.
    StudyCase missing{"TechniqueMissingOnAnInstance", {}};
    for (const std::string instance : {"A", "B", "C"})
        for (int t = 1; t <= 3; ++t)
            if (!(instance == "B" && t == 3))
                missing.jobs.push_back({instance, t, costs(900 + t * 3, instance[0] + t, 40), ""});
    cases.push_back(missing);
    // Five runs of distinct costs: the exact Mann-Whitney distribution; four
    // techniques on eight instances with distinct means: the exact Wilcoxon
    // distribution; one instance where two means meet: a zero difference
    // (normal approximation for that pair); alpha 0.1.
    StudyCase exact{"ExactDistributions", {}, 0.1};
    for (int i = 0; i < 8; ++i)
        for (int t = 1; t <= 4; ++t) {
            std::vector<long long> c;
            for (int r = 0; r < 5; ++r)
                c.push_back(1000 + 13 * i + 17 * r + ((t * 5 + i * 3) % 11) + (i == 3 && t == 2 ? 0 : t));
            exact.jobs.push_back({numbered('E', i), t, c, "1000"});
        }
    cases.push_back(exact);
    // Equal magnitudes of differences with both signs: technique 2 against 1
    // the exact Wilcoxon test on fractional rank sums, technique 3 against 1
    // (a zero difference among them) the normal approximation with its tie
    // correction.
    StudyCase signs{"TiedDifferences", {}};
    const int shifts[] = {3, -3, 3, 5, -5, 7, 3, -7, 9, 4, -4, 2};
    const int other_shifts[] = {0, 2, -2, 2, 4, -4, 6, 2, -2, 8, 2, 1};
    for (int i = 0; i < 12; ++i) {
        const std::string name = numbered('S', i);
        signs.jobs.push_back({name, 1, std::vector<long long>(10, 700 + i), "700"});
        signs.jobs.push_back({name, 2, std::vector<long long>(10, 700 + i + shifts[i]), "700"});
        signs.jobs.push_back({name, 3, std::vector<long long>(10, 700 + i + other_shifts[i]), "700"});
    }
    cases.push_back(signs);
    cases.push_back({"OneTechnique", {{"A", 1, costs(100, 1, 5), "100"}, {"B", 1, costs(200, 2, 5), "0"}}});
    cases.push_back(
        {"OneInstance", {{"A", 1, costs(100, 1, 5)}, {"A", 2, costs(100, 2, 9)}, {"A", 3, costs(104, 3, 2)}}});
    return cases;
}

void PrintTo(const StudyCase& c, std::ostream* out) { *out << c.name; }

class StudyStatsAgainstScipy : public ::testing::TestWithParam<StudyCase> {};

TEST_P(StudyStatsAgainstScipy, EveryFigureAgrees) {
    REQUIRE_TOOL(system_python + " -c 'import scipy.stats'", "python3-scipy");
    const StudyCase& c = GetParam();
    const Study study = study_of(c.jobs);
    ScratchDir dir;
    write_file(dir / "runs.csv", results::runs_csv(study));
    write_file(dir / "stats.json", results::stats_json(results::study_stats(study, c.alpha), study));
    int code = -1;
    const std::string differences = shell_output(system_python + " " + source_path("tests/kit/report/check_stats.py") +
                                                     " " + shell_quoted(dir.path().string()) + " 2>&1",
                                                 &code);
    EXPECT_EQ(code, 0) << differences << "\nstats.json:\n" << read_file(dir / "stats.json");
}

INSTANTIATE_TEST_SUITE_P(Cases, StudyStatsAgainstScipy, ::testing::ValuesIn(study_cases()),
                         [](const ::testing::TestParamInfo<StudyCase>& param_info) { return param_info.param.name; });

// The cases above must reach the paths they are named after: a test left out
// where the numbers exist would pass the comparison unnoticed otherwise.
TEST(StudyStats, TestsAreLeftOutOnlyWhereTheyCannotBeMade) {
    const std::vector<StudyCase> cases = study_cases();
    const auto stats_of = [&](std::size_t k) {
        const Study study = study_of(cases[k].jobs);
        return results::study_stats(study, cases[k].alpha);
    };
    const results::StudyStats ties = stats_of(0);
    EXPECT_TRUE(ties.comparison.friedman.made());
    EXPECT_TRUE(ties.comparison.critical_difference.has_value());
    for (const results::PairTest& test : ties.instances[0].mann_whitney) EXPECT_TRUE(test.result.made());
    EXPECT_TRUE(ties.primal_integral.comparison.friedman.made());
    EXPECT_EQ(ties.primal_integral.comparison.instances.size(), 4u);
    for (const results::PairTest& test : ties.primal_integral.instances[0].mann_whitney)
        EXPECT_TRUE(test.result.made());

    const results::StudyStats equal = stats_of(1);
    EXPECT_EQ(equal.comparison.friedman.why_not, "every technique has the same mean cost on every instance");
    EXPECT_EQ(equal.instances[0].mann_whitney[0].result.why_not, "all values are equal");
    EXPECT_EQ(equal.comparison.wilcoxon[0].result.why_not, "every difference is zero");
    EXPECT_EQ(equal.primal_integral.comparison.friedman.why_not,
              "every technique has the same mean primal integral on every instance");

    const results::StudyStats missing = stats_of(2);
    EXPECT_EQ(missing.comparison.instances, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(missing.instances[1].mann_whitney.size(), 1u);

    const results::StudyStats one_technique = stats_of(5);
    EXPECT_FALSE(one_technique.comparison.friedman.made());
    EXPECT_EQ(one_technique.comparison.why_no_critical_difference, "needs two techniques or more");
    EXPECT_TRUE(one_technique.comparison.wilcoxon.empty());
    // B's best-known value of 0 leaves it without a reference for the primal integral.
    ASSERT_EQ(one_technique.primal_integral.instances.size(), 1u);
    EXPECT_EQ(one_technique.primal_integral.instances[0].instance, "A");

    const results::StudyStats one_instance = stats_of(6);
    EXPECT_EQ(one_instance.comparison.friedman.why_not, "needs two instances or more finished by every technique");
    EXPECT_FALSE(one_instance.comparison.critical_difference.has_value());
}

// What varno-exact proved: the gaps to an optimum and to a bound, the runs at
// the optimum, and the optimum as the primal integral's reference in place of
// the best-known value and the runs' costs.
TEST(StudyStats, GapsAreToWhatWasProved) {
    Study study = study_of({{"A", 1, {450, 450, 460, 470}, "440"},
                            {"A", 2, {455, 450, 450, 450}, "440"},
                            {"B", 1, {800, 820, 810, 830}, "790"}});
    study.proved["A"] = {true, 450, 450, {}, {}, {}};
    study.proved["B"] = {false, 780, 805, {}, {}, {}};
    const results::StudyStats stats = results::study_stats(study, 0.05);
    const results::InstanceStats& a = stats.instances[0];
    ASSERT_TRUE(a.proved.has_value());
    EXPECT_EQ(a.techniques[0].runs_at_optimum, 2);
    EXPECT_EQ(a.techniques[1].runs_at_optimum, 3);
    EXPECT_DOUBLE_EQ(*a.techniques[0].gap_best_proved_percent, 0.0);
    EXPECT_DOUBLE_EQ(*a.techniques[0].gap_mean_proved_percent, 100.0 * (457.5 - 450) / 450);
    // The best-known value, below the optimum here, keeps its own gaps.
    EXPECT_DOUBLE_EQ(*a.techniques[0].gap_best_percent, 100.0 * 10 / 440);
    const results::InstanceStats& b = stats.instances[1];
    EXPECT_FALSE(b.techniques[0].runs_at_optimum.has_value());
    EXPECT_DOUBLE_EQ(*b.techniques[0].gap_best_proved_percent, 100.0 * 20 / 780);
    ASSERT_EQ(stats.anytime.instances.size(), 2u);
    EXPECT_EQ(stats.anytime.instances[0].reference, 450.0);
    EXPECT_EQ(stats.anytime.instances[1].reference, 790.0);

    const nlohmann::json json = nlohmann::json::parse(results::stats_json(stats, study));
    const nlohmann::json& instances = json["instances"];
    EXPECT_EQ(instances[0]["proved"], nlohmann::json::parse(R"({"optimal": true, "bound": 450.0, "cost": 450})"));
    EXPECT_EQ(instances[1]["proved"], nlohmann::json::parse(R"({"optimal": false, "bound": 780.0, "cost": 805})"));
    EXPECT_EQ(instances[0]["techniques"][1]["runs_at_optimum"], 3);
    EXPECT_TRUE(instances[1]["techniques"][0]["runs_at_optimum"].is_null());
    EXPECT_DOUBLE_EQ(instances[1]["techniques"][0]["gap_mean_proved_percent"].get<double>(), 100.0 * 35 / 780);
}

}  // namespace
}  // namespace varno::testing
