/*
 * Checks the float conversion of clock times, then the annealing driver DE end to end, by
 * comparing the text it writes with the RunResult it returns and the RunContext it advances. The
 * fixture makes a scratch folder the working directory, so the relative file names used for
 * writing and reading meet there. A test builds a RunContext, passes it to run(), and only then
 * reads the files and the captured console text. Costs are compared with one another, not with
 * fixed figures, so the expectations rest on schedule, numbering and layout.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/clock.h"
#include "evolution/annealing.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/load_instance.h"
#include "support/temporary_folder.h"
#include "support/text.h"

namespace varno {
namespace {

namespace fs = std::filesystem;

using testing::lines_of;
using testing::read_file;

std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// The float nearest to 123.456 prints as 123.456001 with six decimals, where a double would print
// 123.456000. 1500 ms gives 1.5, which is exact in either type.
TEST(RunClock, SecondsAreDividedInSinglePrecision) {
    EXPECT_EQ(format("%f", seconds_of(123456)), "123.456001");
    EXPECT_EQ(format("%.3f", seconds_of(1500)), "1.500");
    EXPECT_EQ(format("%f", seconds_of(0)), "0.000000");
}

// Runs DE in a scratch working directory and collects what it wrote.
class AnnealingRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The instance is loaded before the directory changes, so a relative source path would
        // still resolve.
        tp = testing::load_instance(VARNO_SOURCE_DIR, "P-n16-k8");
        home = fs::current_path();
        fs::current_path(dir.path());
    }
    // Later tests in the process rely on the old directory, and the fixture's folder member is
    // destroyed only after this has moved out of it.
    void TearDown() override { fs::current_path(home); }

    RunResult run(const AnnealingParams& params, int stall_limit, int run_number, RunContext& ctx) {
        // The files the driver opens for a run named E7.
        OutputFile output = OutputFile::append("out.csv");
        // Append mode lets a second call within one test add to the files of the first.
        OutputFile report = OutputFile::append("E7_report.txt");
        OutputFile solution = OutputFile::append("E7_solution.csv");
        OutputFile screen = OutputFile::memory();
        RunResult r = DE(tp->problem, RunSettings{Technique::rand_1_bin, params, stall_limit, {}, "E7", run_number},
                         RunOutputs{screen, {&output, &report, &solution, nullptr}}, ctx);
        // Buffered text reaches a file for certain only at close, so the three files are closed
        // before the caller reads them back.
        output.close();
        report.close();
        solution.close();
        // Each call replaces the console text of the call before.
        console = screen.take_text();
        return r;
    }

    std::unique_ptr<testing::TestProblem> tp;
    fs::path home;
    const testing::TemporaryFolder dir{"varno_annealing_"};
    std::string console;
};

const char* const number = "-?[0-9]+";
const char* const fraction = "[0-9]+\\.[0-9]{6}";

TEST_F(AnnealingRun, NoStepsCoolsAndStallsOnly) {
    AnnealingParams params;
    params.maxIterations = 0;
    // Seed 7 and first generation number 5 differ on purpose: 7 has to show up in the solution
    // file, 5 in the report. The context also owns the pool behind r.last, so it must outlive the
    // checks below.
    RunContext ctx(tp->problem, 7, 5);
    RunResult r = run(params, 2, 7, ctx);

    EXPECT_EQ(r.total_generation, 1);
    EXPECT_EQ(r.last.number, 5);
    EXPECT_EQ(ctx.counter.next, 6);
    const int best = r.last.best->cost;
    for (Solution* s : r.last.population) EXPECT_EQ(s->survives, 0);

    const std::string params_line =
        "start_temperature= 1.000000,coolingRate= 0.950000,maxIterations= 0,Temperature No Updatae= 2";
    // Output file: parameter line, stall_limit + 1 level lines at the initial
    // best, the totals and an empty line.
    const auto out = lines_of(read_file("out.csv"));
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0], params_line);
    // Cooling comes before the level line is written, so the start value 1.0 never appears: 1.0 *
    // 0.95 = 0.95, then 0.9025, then 0.857375.
    const char* temperatures[] = {"0.950000", "0.902500", "0.857375"};
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::regex_match(out[1 + k],
                                     std::regex(std::string("temperature= ") + temperatures[k] +
                                                ",best_solution=" + std::to_string(best) + ",time=[0-9]+\\.[0-9]{3},")))
            << out[1 + k];
    const std::regex totals(std::string("Total_Time :, [0-9]+, ms,Total_Time :, ") + fraction +
                            ", s,Total_generation :, 1,avg once generation=, " + fraction + ", s");
    EXPECT_TRUE(std::regex_match(out[4], totals)) << out[4];
    EXPECT_EQ(out[5], "");

    const auto report = lines_of(read_file("E7_report.txt"));
    ASSERT_EQ(report.size(), 8u);
    EXPECT_EQ(report[0], "filename: ,E7(SA),");
    EXPECT_EQ(report[1], params_line);
    EXPECT_EQ(report[2], "Generation: 5");
    EXPECT_EQ(report[3], "Best solution: " + std::to_string(best));
    EXPECT_EQ(report[4], "Number of feasible solutions: " + std::to_string(r.last.feasible_count) + ".");
    EXPECT_EQ(report[5], "");
    EXPECT_TRUE(std::regex_match(report[6], totals));

    const auto solution = lines_of(read_file("E7_solution.csv"));
    // Three heading lines, verdict and cost, eight vehicles, two transfer lines, then the totals
    // and an empty line make 17, which puts the totals at index 3 + 2 + 8 + 2 = 15.
    ASSERT_EQ(solution.size(), 3u + 2u + 8u + 2u + 2u);
    EXPECT_EQ(solution[0], "");
    EXPECT_EQ(solution[1], "filename: ,E7(SA),random seed=,7,");
    EXPECT_EQ(solution[2], params_line);
    EXPECT_EQ(solution[3], r.last.best->feasible ? "Feasible solution" : "Infeasible solution");
    EXPECT_EQ(solution[4], "Cost: " + std::to_string(best));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(solution[5].rfind("Vehicle #1: ", 0), 0u);
    EXPECT_TRUE(std::regex_match(solution[15], totals));

    // params_line goes in unescaped, so its dots match any character; the parentheses of E7(SA)
    // would form a group and need their backslashes.
    const std::regex console_shape(
        std::string("\nfilename: ,E7\\(SA\\),\n") + params_line +
        "\n(In)?[Ff]easible solution\nCost: " + std::to_string(best) +
        "\n\n(Vehicle #[0-9]+: ([0-9]+ )*\n){8}Transfer Customers:   ([0-9]+   )*\nTransfer_Car_Number: " + number +
        "\n    File solution.txt was write on disk.\nTotal_Time = [0-9]+ 毫秒\nTotal_Time = " + fraction +
        " 秒\nTotal_generation : 1\navg once generation= " + fraction + " 秒");
    EXPECT_TRUE(std::regex_match(console, console_shape)) << console;
}

TEST_F(AnnealingRun, LevelsUntilTheStallLimitAndOneBlockPerStep) {
    AnnealingParams params;
    params.maxIterations = 2;
    params.start_temperature = 3.0;
    params.coolingRate = 0.5;
    RunContext ctx(tp->problem, 1, 1);
    RunResult r = run(params, 1, 1, ctx);

    const auto out = lines_of(read_file("out.csv"));
    ASSERT_GE(out.size(), 5u);
    // Parameter line, totals and empty line are not levels. With stall limit 1 at least two levels
    // must run, hence the minimum of 5 lines above.
    const int levels = static_cast<int>(out.size()) - 3;
    // The initial generation counts as one and each level adds maxIterations = 2, so 3 levels give
    // 7.
    EXPECT_EQ(r.total_generation, 1 + 2 * levels);
    EXPECT_EQ(r.last.number, r.total_generation);
    EXPECT_EQ(ctx.counter.next, r.total_generation + 1);

    std::vector<int> level_best;
    const std::regex level("temperature= ([0-9.]+),best_solution=([0-9]+),time=[0-9]+\\.[0-9]{3},");
    double expected_T = 3.0;
    for (int k = 0; k < levels; ++k) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(out[1 + static_cast<std::size_t>(k)], m, level))
            << out[1 + static_cast<std::size_t>(k)];
        expected_T *= 0.5;
        EXPECT_EQ(m[1].str(), format("%f", expected_T));
        level_best.push_back(std::stoi(m[2].str()));
    }
    for (std::size_t k = 1; k < level_best.size(); ++k) EXPECT_LE(level_best[k], level_best[k - 1]);
    EXPECT_EQ(level_best.back(), r.last.best->cost);

    // Report: one block per generation, numbered 1 .. Total_generation; every
    // block after the first carries a solution block of the best.
    const std::string report = read_file("E7_report.txt");
    std::vector<int> numbers;
    std::vector<int> costs;
    const std::regex head("Generation: ([0-9]+)\nBest solution: ([0-9]+)\nNumber of feasible solutions: ([0-9]+)\\.\n");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), head); it != std::sregex_iterator(); ++it) {
        numbers.push_back(std::stoi((*it)[1].str()));
        costs.push_back(std::stoi((*it)[2].str()));
        const int feasible = std::stoi((*it)[3].str());
        // The population is three times customers_num, 3 * 16 = 48 for this instance.
        EXPECT_LE(feasible, 48);
    }
    ASSERT_EQ(static_cast<int>(numbers.size()), r.total_generation);
    for (int k = 0; k < r.total_generation; ++k) EXPECT_EQ(numbers[static_cast<std::size_t>(k)], k + 1);
    for (std::size_t k = 1; k < costs.size(); ++k) EXPECT_LE(costs[k], costs[k - 1]);
    // Level k makes generations 2k and 2k + 1, and the latter sits at index 2k of costs: level 1
    // ends with generation 3, at costs[2].
    for (int k = 1; k <= levels; ++k)
        EXPECT_EQ(costs[static_cast<std::size_t>(2 * k)], level_best[static_cast<std::size_t>(k - 1)]);
    // Stall counting from the initial best: every level but the last leaves the
    // count within the limit 1, the last one exceeds it.
    int stall = 0;
    int lowest = costs.front();
    for (int k = 0; k < levels; ++k) {
        const int g = level_best[static_cast<std::size_t>(k)];
        // Only a strictly lower best resets the count. From an initial 310, level bests of 300,
        // 300, 300 give 0, 1, 2, and the run ends at the third level.
        stall = g < lowest ? 0 : stall + 1;
        lowest = std::min(lowest, g);
        EXPECT_EQ(stall > 1, k == levels - 1) << "level " << k;
    }
    // Two heading lines, 4 for the first generation, 16 for each later one (4 plus a 12-line
    // solution block) and 2 at the end: 5 generations give 2 + 4 + 64 + 2 = 72.
    EXPECT_EQ(static_cast<int>(lines_of(report).size()), 2 + 4 + (r.total_generation - 1) * (4 + 3 + 8 + 1) + 2);
    // The closing newline keeps a total of 5 from matching 57.
    EXPECT_NE(console.find("Total_generation : " + std::to_string(r.total_generation) + "\n"), std::string::npos);
}

TEST_F(AnnealingRun, ReportAndSolutionFilesAccumulateOverRuns) {
    AnnealingParams params;
    params.maxIterations = 0;
    for (int run_number = 1; run_number <= 2; ++run_number) {
        // The run number serves as seed and as first generation number, so either file shows which
        // run wrote a block.
        RunContext ctx(tp->problem, run_number, run_number);
        run(params, 0, run_number, ctx);
    }
    const std::string solution = read_file("E7_solution.csv");
    EXPECT_NE(solution.find("random seed=,1,"), std::string::npos);
    EXPECT_NE(solution.find("random seed=,2,"), std::string::npos);
    const std::string report = read_file("E7_report.txt");
    EXPECT_NE(report.find("Generation: 1\n"), std::string::npos);
    EXPECT_NE(report.find("Generation: 2\n"), std::string::npos);
    // Without steps the best cannot improve, so limit 0 is exceeded after one level: parameters,
    // level, totals and empty line are 4 lines a run.
    EXPECT_EQ(lines_of(read_file("out.csv")).size(), 2u * 4u);
}

}  // namespace
}  // namespace varno
