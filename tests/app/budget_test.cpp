// Budgets on whole invocations: -G ends every run after its N-th generation,
// within a level too, as the stall rule ends a run, with the same bytes for
// every -j; the files end as a finished run's, the level lines at the run's
// best.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_blocks.h"
#include "app/sample_runs.h"
#include "golden/invocation.h"
#include "support/text.h"

namespace varno {
namespace {

using testing::generations_of;
using testing::lines_of;
using testing::run_blocks;
using testing::sample_args;
using testing::with;

std::string cost_of(const std::vector<std::string>& solution_run) {
    for (const std::string& line : solution_run)
        if (line.rfind("Cost: ", 0) == 0) return line.substr(6);
    return "";
}

// P-n16-k8 at 20 generations a level; the stall rule ends no run before
// 1 + 4 x 20 generations.
const std::vector<std::string> p16_settings = {"-I", "20", "-U", "3"};

TEST(GenerationBudget, EndsEveryRunAfterItsNthGenerationTheSameForEveryJ) {
    const testing::Invocation plain = testing::invoke(with(sample_args("P-n16-k8", "1", p16_settings), {"-j", "2"}));
    ASSERT_EQ(plain.exit_code, 0);
    const struct {
        const char* name;
        const char* budget;
        int generations;      // of every run; 0: as without a budget
        int levels;           // complete levels
        const char* part_at;  // the temperature of the part-level line, or none
    } cases[] = {
        {"inside a level", "30", 30, 1, "0.950000"},
        {"at a level's end", "41", 41, 2, nullptr},
        {"the initial generation alone", "1", 1, 0, "1.000000"},
        {"more than the stall rule allows", "100000", 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> args = sample_args("P-n16-k8", "1", with(p16_settings, {"-G", c.budget}));
        const testing::Invocation one = testing::invoke(with(args, {"-j", "1"}));
        const testing::Invocation two = testing::invoke(with(args, {"-j", "2"}));
        ASSERT_EQ(one.exit_code, 0) << one.console;
        ASSERT_EQ(two.exit_code, 0) << two.console;
        EXPECT_EQ(testing::normalised(one), testing::normalised(two));
        if (c.generations == 0) {
            EXPECT_EQ(testing::normalised(one), testing::normalised(plain));
            continue;
        }

        const auto output = run_blocks(one.files.at("output/P-n16-k8_output_file.csv"));
        const auto solution = run_blocks(one.files.at("P-n16-k8_solution.csv"));
        const auto report = run_blocks(one.files.at("P-n16-k8_report.txt"));
        ASSERT_EQ(output.size(), 10u);
        ASSERT_EQ(solution.size(), 10u);
        ASSERT_EQ(report.size(), 10u);
        int number = 0;  // the report's generation numbers run on over the runs
        for (std::size_t k = 0; k < 10; ++k) {
            SCOPED_TRACE("run " + std::to_string(k + 1));
            // Output file: the name, the parameters, the level lines, the totals.
            const std::vector<std::string>& out = output[k];
            ASSERT_EQ(static_cast<int>(out.size()), 3 + c.levels + (c.part_at ? 1 : 0));
            EXPECT_EQ(generations_of(out.back()), c.generations);
            const std::string& last_level = out[out.size() - 2];
            EXPECT_NE(last_level.find(",best_solution=" + cost_of(solution[k]) + ","), std::string::npos) << last_level;
            if (c.part_at) {
                EXPECT_EQ(last_level.rfind("temperature= " + std::string(c.part_at) + ",", 0), 0u);
            }
            // Solution file: the best solution, then the totals.
            EXPECT_EQ(generations_of(solution[k].back()), c.generations);
            EXPECT_EQ(solution[k][solution[k].size() - 2].rfind("Transfer_Car_Number: ", 0), 0u);
            // Report file: a block per generation, the last one's solution
            // (the initial block has none), then the totals.
            int blocks = 0;
            for (const std::string& line : report[k]) {
                if (line.rfind("Generation: ", 0) != 0) continue;
                ++blocks;
                EXPECT_EQ(line, "Generation: " + std::to_string(++number));
            }
            EXPECT_EQ(blocks, c.generations);
            EXPECT_EQ(generations_of(report[k].back()), c.generations);
            const std::string& before_totals = report[k][report[k].size() - 2];
            EXPECT_EQ(
                before_totals.rfind(c.generations == 1 ? "Number of feasible solutions: " : "Transfer_Car_Number: ", 0),
                0u)
                << before_totals;
        }
        // The console ends each run as always, and the summary line is written.
        EXPECT_NE(one.console.find("Total_generation : " + std::to_string(c.generations) + "\n"), std::string::npos);
        EXPECT_NE(one.console.find("every_time_cost[10]="), std::string::npos);
        EXPECT_EQ(lines_of(one.files.at("output/all_final_output.csv")).size(), 1u);
    }
}

}  // namespace
}  // namespace varno
