// The trace file of -A 1: per run its initial best, every improvement and
// its end, in run order for every -j, beside files that -A leaves as they
// are without it.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/run_blocks.h"
#include "app/sample_runs.h"
#include "support/trace_file.h"
#include "golden/invocation.h"
#include "support/text.h"

namespace varno {
namespace {

using testing::sample_args;
using testing::TraceLine;
using testing::with;

constexpr const char* p16_trace = "output/P-n16-k8_trace.csv";

// every_time_spend and every_time_cost of each seed, as the console has them.
struct RunEnd {
    std::string spend;
    int cost = 0;
};
std::map<int, RunEnd> run_ends(const std::string& console) {
    std::map<int, RunEnd> ends;
    static const std::regex spend("every_time_spend\\[([0-9]+)\\]=([0-9.]+)");
    static const std::regex cost("every_time_cost\\[([0-9]+)\\]=([0-9]+)");
    for (std::sregex_iterator it(console.begin(), console.end(), spend), end; it != end; ++it)
        ends[std::stoi((*it)[1].str())].spend = (*it)[2].str();
    for (std::sregex_iterator it(console.begin(), console.end(), cost), end; it != end; ++it)
        ends[std::stoi((*it)[1].str())].cost = std::stoi((*it)[2].str());
    return ends;
}

// The seconds every_time_spend prints, as the trace writes them.
std::string in_milliseconds(const std::string& spend) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", std::stod(spend));
    return text;
}

// Each run's rows, by seed.
std::map<int, std::vector<TraceLine>> by_run(const std::vector<TraceLine>& rows) {
    std::map<int, std::vector<TraceLine>> runs;
    for (const TraceLine& row : rows) runs[row.run].push_back(row);
    return runs;
}

// The trace of one finished invocation against its console and output file.
void check_trace(const testing::Invocation& run, const std::string& trace_path, const std::string& output_path) {
    ASSERT_EQ(run.exit_code, 0) << run.console;
    ASSERT_TRUE(run.files.count(trace_path)) << trace_path;
    const std::string& text = run.files.at(trace_path);
    ASSERT_EQ(testing::lines_of(text).at(0), testing::trace_header);
    ASSERT_EQ(text.back(), '\n');
    const std::vector<TraceLine> rows = testing::trace_lines(text);
    // The runs in order, each one block.
    int last_run = 0;
    for (const TraceLine& row : rows) {
        ASSERT_GE(row.run, last_run) << row.event;
        last_run = row.run;
    }
    const std::map<int, RunEnd> ends = run_ends(run.console);
    const auto outputs = testing::run_blocks(run.files.at(output_path));
    ASSERT_EQ(outputs.size(), 10u);
    const auto runs = by_run(rows);
    ASSERT_EQ(runs.size(), 10u);
    for (const auto& [seed, trace] : runs) {
        SCOPED_TRACE("run " + std::to_string(seed));
        ASSERT_GE(trace.size(), 2u);
        EXPECT_EQ(trace.front().event, "initial");
        EXPECT_EQ(trace.front().generation, 1);
        EXPECT_EQ(trace.back().event, "end");
        for (std::size_t k = 1; k + 1 < trace.size(); ++k) EXPECT_EQ(trace[k].event, "improved") << k;
        for (std::size_t k = 1; k < trace.size(); ++k) {
            const TraceLine& before = trace[k - 1];
            const TraceLine& row = trace[k];
            EXPECT_GE(row.generation, before.generation) << k;
            EXPECT_GE(std::stod(row.seconds), std::stod(before.seconds)) << k;
            // The best is replaced only by a cheaper feasible solution.
            if (row.event == "improved") {
                EXPECT_LT(row.cost, before.cost) << k;
                EXPECT_EQ(row.feasible, 1) << k;
                EXPECT_GT(row.generation, before.generation) << k;
            } else {
                EXPECT_EQ(row.cost, before.cost) << k;
                EXPECT_EQ(row.feasible, before.feasible) << k;
            }
        }
        const TraceLine& end = trace.back();
        EXPECT_EQ(end.cost, ends.at(seed).cost);
        EXPECT_EQ(end.seconds, in_milliseconds(ends.at(seed).spend));
        EXPECT_EQ(end.generation, testing::generations_of(outputs.at(static_cast<std::size_t>(seed - 1)).back()));
    }
}

// The invocation's console and files, times masked, the trace file left out.
std::string without_trace(testing::Invocation run, const std::string& trace_path) {
    run.files.erase(trace_path);
    return testing::normalised(run);
}

// P-n16-k8 at 20 generations a level: runs that the stall rule ends after a
// few levels.
const std::vector<std::string> p16_settings = {"-I", "20", "-U", "3"};

TEST(Trace, EveryRunsBestOverTimeTheSameForEveryJ) {
    const struct {
        const char* name;
        const char* technique;
        std::vector<std::string> settings;
    } cases[] = {
        {"technique 1, ended by the stall rule", "1", p16_settings},
        {"technique 2", "2", p16_settings},
        {"technique 3", "3", p16_settings},
        {"technique 4", "4", p16_settings},
        {"-G inside a level", "1", with(p16_settings, {"-G", "30"})},
        {"-G 1: the initial generation alone", "3", with(p16_settings, {"-G", "1"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> args = sample_args("P-n16-k8", c.technique, c.settings);
        const testing::Invocation one = testing::invoke(with(args, {"-A", "1", "-j", "1"}));
        const testing::Invocation two = testing::invoke(with(args, {"-A", "1", "-j", "2"}));
        const testing::Invocation plain = testing::invoke(with(args, {"-j", "2"}));
        check_trace(one, p16_trace, "output/P-n16-k8_output_file.csv");
        check_trace(two, p16_trace, "output/P-n16-k8_output_file.csv");
        EXPECT_EQ(testing::mask_trace_times(one.files.at(p16_trace)),
                  testing::mask_trace_times(two.files.at(p16_trace)));
        // -A adds its file and changes no byte of any other.
        EXPECT_EQ(plain.files.count(p16_trace), 0u);
        EXPECT_EQ(without_trace(two, p16_trace), testing::normalised(plain));
    }
}

// A time budget ends each run where the machine's speed puts it: the rows
// are checked against the run's own end.
TEST(Trace, ARunEndedByItsTimeBudget) {
    const testing::Invocation run =
        testing::invoke(sample_args("A-n32-k5", "1", {"-I", "1000000", "-L", "1", "-A", "1", "-j", "4"}));
    check_trace(run, "output/A-n32-k5_trace.csv", "output/A-n32-k5_output_file.csv");
}

// Appended to by every invocation, the header only at the top of a new file.
TEST(Trace, AppendedToWithItsHeaderOnce) {
    const std::vector<std::string> args = sample_args("P-n16-k8", "1", with(p16_settings, {"-G", "5", "-A", "1"}));
    const testing::Invocation once = testing::invoke(args);
    ASSERT_EQ(once.exit_code, 0) << once.console;
    const std::string first = once.files.at(p16_trace);
    const testing::Invocation twice = testing::invoke(args, [&](const std::filesystem::path& dir) {
        std::filesystem::create_directory(dir / "output");
        testing::write_file(dir / p16_trace, first);
    });
    ASSERT_EQ(twice.exit_code, 0) << twice.console;
    const std::string rows = first.substr(first.find('\n') + 1);
    EXPECT_EQ(testing::mask_trace_times(twice.files.at(p16_trace)), testing::mask_trace_times(first + rows));
}

}  // namespace
}  // namespace varno
