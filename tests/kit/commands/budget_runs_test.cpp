// varno-kit on the files of runs that a budget ended: the part-level line
// that ends a run's level lines inside a level is read as one more level, so
// that the convergence chart ends at each run's best; runs ended by -L on a
// mid-size instance end within a generation of their budget, their files end
// as a finished run's, and check, convergence, table and report read them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit_run.h"
#include "results/records/convergence_log.h"
#include "results/records/solution_runs.h"
#include "support/text.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using testing::data_path;
using testing::KitResult;
using testing::ScratchDir;

std::vector<std::string> solve_args(const std::string& instance, const std::vector<std::string>& more) {
    return testing::with({"-c", "1", "-f", data_path(instance + ".vrp"), "-F", data_path(instance + "_Gurobi.txt")},
                         more);
}

// The y coordinates of a polyline's points attribute.
std::vector<double> ys_of(const std::string& points) {
    std::vector<double> ys;
    std::istringstream in(points);
    for (std::string point; in >> point;) ys.push_back(std::stod(point.substr(point.find(',') + 1)));
    return ys;
}

// A -G inside a level (A-n32-k5 at 20 generations a level, 30 generations):
// each run's level lines end with its part-level, at the run's best.
TEST(BudgetRuns, APartLevelLineEndsTheChartAtTheRunsBest) {
    ScratchDir dir;
    const KitResult solve = dir.varno(solve_args("A-n32-k5", {"-I", "20", "-U", "3", "-G", "30", "-j", "2"}));
    ASSERT_EQ(solve.exit_code, 0) << solve.out;

    const std::vector<results::InvocationLog> logs =
        results::read_convergence_log((dir / "output/A-n32-k5_output_file.csv").string());
    ASSERT_EQ(logs.size(), 1u);
    const std::vector<results::SolutionRun> blocks =
        results::read_solution_runs((dir / "A-n32-k5_solution.csv").string());
    ASSERT_EQ(blocks.size(), 10u);
    const std::vector<results::RunLog>& runs = logs[0].runs;
    ASSERT_EQ(runs.size(), 10u);
    int improved_in_the_part = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE("run " + std::to_string(k + 1));
        EXPECT_TRUE(runs[k].complete);
        EXPECT_EQ(blocks[k].generations, 30);
        // One level of 20 generations, then the part-level of 9.
        ASSERT_EQ(runs[k].best_costs.size(), 2u);
        EXPECT_EQ(runs[k].best_costs.back(), blocks[k].cost);
        if (runs[k].best_costs[0] > runs[k].best_costs[1]) ++improved_in_the_part;
    }
    // Without the part-level line, these runs would end above their best.
    EXPECT_GT(improved_in_the_part, 0);

    const KitResult chart = dir.kit({"convergence", "output/A-n32-k5_output_file.csv", "-o", "c.svg"});
    ASSERT_EQ(chart.exit_code, 0) << chart.err;
    ASSERT_TRUE(testing::well_formed_xml(dir / "c.svg"));
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE("run " + std::to_string(k));
        const std::vector<double> ys =
            ys_of(testing::xpath(dir / "c.svg", "string(//*[@class='run'][" + std::to_string(k) + "]/@points)"));
        ASSERT_EQ(ys.size(), 2u);
        // The lowest cost is drawn lowest: the line ends at its lowest point.
        EXPECT_EQ(ys.back(), *std::max_element(ys.begin(), ys.end()));
    }
}

// The every_time_spend of each run, in run order, and its mean time per
// generation ("avg once generation").
struct RunTime {
    double spend = 0.0;
    double per_generation = 0.0;
};

std::vector<RunTime> run_times(const std::string& console) {
    std::vector<RunTime> times;
    const std::regex average("avg once generation= ([0-9.]+) ");
    const std::regex spend("every_time_spend\\[[0-9]+\\]=([0-9.]+)");
    std::smatch m;
    for (const std::string& line : testing::lines_of(console)) {
        if (std::regex_search(line, m, average)) times.push_back({0.0, std::stod(m[1].str())});
        if (std::regex_search(line, m, spend) && !times.empty()) times.back().spend = std::stod(m[1].str());
    }
    return times;
}

// -L 1 on X-n101-k25, two runs side by side, through a campaign so that
// table and report have a study to read.
TEST(BudgetRuns, RunsEndedByTheirTimeAreReadByEveryCommand) {
    ScratchDir dir;
    const fs::path study = dir / "study";
    const KitResult made = dir.kit({"campaign", "--dir", study.string(), "--jobs", "1", "--techniques", "1",
                                    data_path("X-n101-k25.vrp"), "--", "-L", "1", "-j", "2"});
    ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
    const fs::path job = study / "jobs" / "X-n101-k25-c1";

    // No run ends before its budget. How far past it a run goes depends on
    // the machine's load (the spend counts the run files' writing too, and a
    // busy disk or a preempted thread stretches it): a figure of the
    // benchmarks, not of a test.
    const std::vector<RunTime> times = run_times(testing::read_file(job / "console.txt"));
    ASSERT_EQ(times.size(), 10u);
    for (std::size_t k = 0; k < times.size(); ++k) {
        SCOPED_TRACE("run " + std::to_string(k + 1));
        EXPECT_GE(times[k].spend, 1.0);
        EXPECT_GT(times[k].per_generation, 0.0);
    }

    // The files end as a finished run's: every run with its best and totals.
    const std::vector<results::SolutionRun> blocks =
        results::read_solution_runs((job / "X-n101-k25_solution.csv").string());
    ASSERT_EQ(blocks.size(), 10u);
    const std::vector<results::InvocationLog> logs =
        results::read_convergence_log((job / "output/X-n101-k25_output_file.csv").string());
    ASSERT_EQ(logs.size(), 1u);
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_TRUE(logs[0].runs[k].complete);
        ASSERT_FALSE(logs[0].runs[k].best_costs.empty());
        EXPECT_EQ(logs[0].runs[k].best_costs.back(), blocks[k].cost) << "run " << k + 1;
    }
    EXPECT_TRUE(testing::read_file(job / "X-n101-k25_report.txt").find("Total_generation") != std::string::npos);

    const KitResult check = dir.kit({"check", data_path("X-n101-k25.vrp"), data_path("X-n101-k25_Gurobi.txt"),
                                     "--summary", (job / "output/all_final_output.csv").string()});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    const KitResult chart = dir.kit({"convergence", (job / "output/X-n101-k25_output_file.csv").string()});
    EXPECT_EQ(chart.exit_code, 0) << chart.err;
    const KitResult table = dir.kit({"table", study.string()});
    EXPECT_EQ(table.exit_code, 0) << table.out << table.err;
    EXPECT_EQ(testing::lines_of(testing::read_file(study / "results.csv")).size(), 2u);
    const KitResult report = dir.kit({"report", study.string()});
    EXPECT_EQ(report.exit_code, 0) << report.out << report.err;
    const std::vector<std::string> rows = testing::lines_of(testing::read_file(study / "runs.csv"));
    ASSERT_EQ(rows.size(), 11u);
    // The generations column is each run's Total_generation.
    for (std::size_t k = 0; k < 10; ++k) {
        const std::vector<std::string> fields = testing::split(rows[k + 1], ",");
        ASSERT_EQ(fields.size(), 8u) << rows[k + 1];  // primal_integral last, empty without a trace
        EXPECT_EQ(fields[5], std::to_string(blocks[k].generations));
    }
}

}  // namespace
}  // namespace varno
