// Runs side by side (-j): every byte of every file and of the console as one
// run after the other leaves it, times aside; errors that stop all runs; two
// invocations at once in one folder.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/report_runs.h"
#include "app/sample_runs.h"
#include "app/scratch.h"
#include "golden/invocation.h"
#include "support/text.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using testing::Invocation;
using testing::sample_args;
using testing::split;
using testing::with;

// The -j 1 run is the reference, and the same arguments with -j 3 and -j 10 must give the same
// console and files once the times are masked.
TEST(ParallelRuns, SameBytesForEveryNumberOfRuns) {
    const struct {
        const char* instance;
        const char* technique;
    } cases[] = {{"P-n16-k8", "1"}, {"A-n32-k5", "4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        const std::vector<std::string> args = sample_args(c.instance, c.technique, {"-I", "3", "-U", "2"});
        const Invocation one = testing::invoke(with(args, {"-j", "1"}));
        ASSERT_EQ(one.exit_code, 0) << one.console;
        // Fixes the number of files first; with an empty reference the loop over its files below
        // would check nothing.
        ASSERT_EQ(one.files.size(), 4u);
        for (const char* n : {"3", "10"}) {
            SCOPED_TRACE(std::string("-j ") + n);
            const Invocation many = testing::invoke(with(args, {"-j", n}));
            EXPECT_EQ(many.exit_code, 0);
            EXPECT_EQ(testing::mask_times(many.console), testing::mask_times(one.console));
            // Equal counts here, together with each reference path being found below, mean that
            // neither side has a file the other lacks.
            ASSERT_EQ(many.files.size(), one.files.size());
            for (const auto& [path, content] : one.files) {
                SCOPED_TRACE(path);
                ASSERT_EQ(many.files.count(path), 1u);
                // Compared inside EXPECT_TRUE, so a mismatch reports the path from the trace and
                // does not print two whole files.
                EXPECT_TRUE(testing::mask_times(many.files.at(path)) == testing::mask_times(content));
            }
        }
    }
}

TEST(ParallelRuns, RunFileThatCannotBeOpenedStopsAllRuns) {
    const std::vector<std::string> args = sample_args("P-n16-k8", "1", {"-I", "3", "-U", "2"});
    for (const auto& c : testing::p16_blocked_run_files) {
        SCOPED_TRACE(c.blocker);
        // A directory standing under the blocker's name makes opening a file of that name for
        // writing fail, whatever the user's rights.
        const auto block = [&](const fs::path& dir) { fs::create_directories(dir / c.blocker); };
        const Invocation one = testing::invoke(with(args, {"-j", "1"}), block);
        const Invocation four = testing::invoke(with(args, {"-j", "4"}), block);
        EXPECT_EQ(four.exit_code, 1);
        // The message once, as the last line, after what one run at a time shows.
        EXPECT_EQ(four.console, one.console);
        const std::string message = c.message;
        // The sizes are unsigned: with a console shorter than the message, the subtraction below
        // would wrap round and substr would throw.
        ASSERT_GE(four.console.size(), message.size());
        EXPECT_EQ(four.console.substr(four.console.size() - message.size()), message);
        // The first place where the message is found is also the last possible one, so it occurs
        // exactly once.
        EXPECT_EQ(four.console.find(message), four.console.size() - message.size());
        EXPECT_EQ(four.files.at("output/all_final_output.csv"), "");
        for (const auto& [path, content] : four.files) EXPECT_EQ(path.find(".tmp"), std::string::npos) << path;
        EXPECT_EQ(four.files, one.files);
    }
}

// Two invocations in one folder at the same time: every run block of each
// file is whole (no line of the other invocation inside it) and each summary
// line is whole.
TEST(ParallelRuns, InvocationsSideBySideKeepTheirRunBlocksWhole) {
    testing::Scratch dir;
    const std::vector<std::string> args = sample_args("P-n16-k8", "1", {"-I", "20", "-U", "2", "-j", "2"});
    // Both are started before either is waited for, so that they can overlap; each has its own
    // console file, while the result files are shared.
    const pid_t first = dir.start(args, "first.out");
    const pid_t second = dir.start(args, "second.out");
    EXPECT_EQ(testing::Scratch::wait_for(first), 0) << dir.read("first.out");
    EXPECT_EQ(testing::Scratch::wait_for(second), 0) << dir.read("second.out");
    EXPECT_TRUE(dir.leftovers().empty());

    // Report: 20 runs, each whole, its blocks numbered one after the other;
    // each invocation numbers from 1 on.
    const auto runs = testing::read_report_runs(dir.read("P-n16-k8_report.txt"), {"P-n16-k8", 8, 20, 2});
    ASSERT_EQ(runs.size(), 20u);
    int restarts = 0;
    for (const auto& run : runs) {
        EXPECT_TRUE(run.complete);
        ASSERT_FALSE(run.numbers.empty());
        // Numbers within a run must rise by one: 41, 42, 43 passes, while 41, 42, 1 would show a
        // block of another run mixed in.
        for (std::size_t k = 1; k < run.numbers.size(); ++k)
            EXPECT_EQ(run.numbers[k], run.numbers[0] + static_cast<int>(k));
        if (run.numbers[0] == 1) ++restarts;
    }
    // A later run of an invocation carries on from the numbers before it, so only the first run of
    // each of the two invocations starts at 1.
    EXPECT_EQ(restarts, 2);

    const std::string params =
        "start_temperature= 1\\.000000,coolingRate= 0\\.950000,maxIterations= 20,Temperature No Updatae= 2\n";
    const std::string totals =
        "Total_Time :, [0-9]+, ms,Total_Time :, [0-9.]+, s,Total_generation :, ([0-9]+),avg once generation=, [0-9.]+, "
        "s\n\n";
    // The count of 8 vehicle lines belongs to P-n16-k8 and must change with the instance.
    const std::string block =
        "(In)?[Ff]easible solution\nCost: [0-9]+\n(Vehicle #[0-9]+: ([0-9]+ )*\n){8}"
        "Transfer Customers:   ([0-9]+   )*\nTransfer_Car_Number: [0-9]+\n";

    const std::string level = "temperature= [0-9.]+,best_solution=[0-9]+,time=[0-9.]+,\n";
    const std::vector<std::string> outputs =
        split(dir.read("output/P-n16-k8_output_file.csv"), "\nfilename: ,P-n16-k8(SA),\n");
    // Twenty headers cut the text into 21 pieces; piece 0 is what stands before the first header,
    // so the loop starts at 1.
    ASSERT_EQ(outputs.size(), 21u);
    // regex_match must cover the whole piece, so a single line from the other invocation, or a
    // missing one, fails that block.
    for (std::size_t r = 1; r < outputs.size(); ++r)
        EXPECT_TRUE(std::regex_match(outputs[r], std::regex(params + "(" + level + ")+" + totals))) << r;

    // Here the header line goes on with the random seed, so the separator stops before it and the
    // pattern takes up the rest of the line.
    const std::vector<std::string> solutions = split(dir.read("P-n16-k8_solution.csv"), "\nfilename: ,P-n16-k8(SA),");
    ASSERT_EQ(solutions.size(), 21u);
    for (std::size_t r = 1; r < solutions.size(); ++r)
        EXPECT_TRUE(std::regex_match(solutions[r], std::regex("random seed=,([0-9]+),\n" + params + block + totals)))
            << r;

    const std::vector<std::string> summary = split(dir.read("output/all_final_output.csv"), "\n");
    // One line per invocation, each ended by a newline, splits into two lines and an empty last
    // piece.
    ASSERT_EQ(summary.size(), 3u);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(summary[static_cast<std::size_t>(k)].rfind("P-n16-k8(SA),", 0), 0u);
    EXPECT_EQ(summary[2], "");
}

}  // namespace
}  // namespace varno
