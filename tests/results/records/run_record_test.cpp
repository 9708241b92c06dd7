// A run's own record, as the engine hands it to a caller, against the record
// the kit reads from the same run's files: the level lines state the same
// costs, times and generations, however the run ended.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "evolution/run_outcome.h"
#include "evolution/technique.h"
#include "input/problem_input.h"
#include "results/records/convergence_log.h"
#include "model/problem.h"
#include "runs/driver.h"
#include "support/paths.h"
#include "support/temporary_folder.h"

namespace varno {
namespace {

using testing::data_path;

// Ends a run at its first improvement from a given generation on, as a
// callback that answers true does.
class EndAtImprovement final : public RunObserver {
public:
    explicit EndAtImprovement(int from) : from_(from) {}
    bool observe(const RunUpdate& update) override {
        return update.event.kind == RunEvent::improved && update.event.generations >= from_;
    }

private:
    const int from_;
};

struct RecordCase {
    const char* name;
    int max_generations;  // -G; 0: none
    int end_from;         // the callback's end; 0: no callback
    bool inside_a_level;  // some run ends inside a level
};

class RecordAgainstFiles : public ::testing::TestWithParam<RecordCase> {};

// A-n32-k5 at 20 generations a level and a stall limit of 3 levels.
TEST_P(RecordAgainstFiles, TheFilesLevelLinesAreTheRunsOwn) {
    const RecordCase& c = GetParam();
    ProblemInput input;
    read_problem(data_path("A-n32-k5.vrp"), data_path("A-n32-k5_Gurobi.txt"), input);
    const Problem problem(input.instance, input.shared);
    testing::TemporaryFolder folder;
    SolveRequest request;
    RunConfig& config = request.config;
    config.technique = technique_of_choice(1);
    config.filename = input.filename;
    config.fixedfilename = input.fixedfilename;
    config.has_shared_file = true;
    config.stall_limit = 3;
    config.parallel_runs = 2;
    config.annealing.maxIterations = 20;
    config.budget.generations = c.max_generations;
    request.seeds = {1, 2, 3, 4};
    request.folder = folder.path().string();
    EndAtImprovement ender(c.end_from);
    if (c.end_from > 0) request.observer = &ender;
    const std::vector<RunOutcome> outcomes = solve_runs(problem, request);

    const std::vector<results::InvocationLog> logs =
        results::read_convergence_log((folder / ("output/" + input.fixedfilename + "_output_file.csv")).string());
    ASSERT_EQ(logs.size(), 1u);
    ASSERT_EQ(logs[0].runs.size(), outcomes.size());
    int part_levels = 0;
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
        SCOPED_TRACE("seed " + std::to_string(request.seeds[k]));
        const RunOutcome& own = outcomes[k];
        const std::vector<LevelRow> read = results::record_levels(logs[0].runs[k]);
        EXPECT_EQ(logs[0].runs[k].total_generation, own.generations);
        ASSERT_FALSE(own.levels.empty());
        ASSERT_EQ(read.size(), own.levels.size());
        for (std::size_t l = 0; l < read.size(); ++l) {
            SCOPED_TRACE("level line " + std::to_string(l + 1));
            EXPECT_EQ(read[l].cost, own.levels[l].cost);
            EXPECT_EQ(read[l].seconds, own.levels[l].seconds);
            EXPECT_EQ(read[l].generation, own.levels[l].generation);
        }
        // The last line states the run's best at its end.
        EXPECT_EQ(own.levels.back().cost, own.cost);
        EXPECT_EQ(own.levels.back().generation, own.generations);
        if (own.levels.back().generation != 1 + 20 * static_cast<int>(own.levels.size())) ++part_levels;
    }
    // The case ends its runs where it says: inside a level, or at levels' ends.
    EXPECT_EQ(part_levels > 0, c.inside_a_level);
}

INSTANTIATE_TEST_SUITE_P(Ends, RecordAgainstFiles,
                         ::testing::Values(RecordCase{"by_the_stall_limit", 0, 0, false},
                                           // A budget inside the second level: a part-level line.
                                           RecordCase{"by_a_budget_inside_a_level", 30, 0, true},
                                           // A budget at the second level's end: no part level.
                                           RecordCase{"by_a_budget_at_a_levels_end", 41, 0, false},
                                           // -G 1: the initial generation's part level alone.
                                           RecordCase{"by_a_budget_before_any_level", 1, 0, true},
                                           RecordCase{"by_the_callback", 0, 25, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// The level line writes the run's millisecond count in single precision to
// three decimals; the record holds the number that text reads as.
TEST(LevelSeconds, AreTheTimeTheLevelLineWrites) {
    std::vector<long> times;
    for (long ms = 0; ms < 100000; ++ms) times.push_back(ms);
    for (long ms = 100000; ms < 40000000; ms += 997) times.push_back(ms);
    for (const long ms : times) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", seconds_of(ms));
        ASSERT_EQ(level_seconds_of(ms), std::strtod(text, nullptr)) << ms << " ms: " << text;
    }
}

}  // namespace
}  // namespace varno
