// The whole program on the sample data with short settings: the console
// skeleton, the files and their line shapes, the summary line checked against
// an evaluation of its own, repeatability and the run-file errors.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/sample_runs.h"
#include "golden/invocation.h"
#include "support/fixtures.h"
#include "support/load_instance.h"
#include "support/text.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using testing::Invocation;
using testing::lines_of;
using testing::split;

// A sample instance with short annealing settings.
std::vector<std::string> short_args(const std::string& instance, const std::string& technique = "1") {
    // The 3 and the 2 passed here come back in params_line as maxIterations and Temperature No
    // Updatae, so the two places must change together.
    return testing::sample_args(instance, technique, {"-I", "3", "-U", "2"});
}

const std::string fraction = "[0-9]+\\.[0-9]{6}";
// Spliced into larger regular expressions, hence the escaped dots; the odd spelling is matched
// letter for letter against the program's output.
const std::string params_line =
    "start_temperature= 1\\.000000,coolingRate= 0\\.950000,maxIterations= 3,Temperature No Updatae= 2\n";
// Built from fraction, which must stay defined above it: constants at namespace scope are
// initialised in order of definition within a file.
const std::string totals_line = "Total_Time :, [0-9]+, ms,Total_Time :, " + fraction +
                                ", s,Total_generation :, [0-9]+,avg once generation=, " + fraction + ", s\n";

// The solution block of n vehicles; console form when console is true.
std::string block_pattern(int vehicles, bool console) {
    // Accepts a feasible or an infeasible result, so a match says nothing about which one the run
    // reached.
    std::string p = "(In)?[Ff]easible solution\nCost: ([0-9]+)\n";
    if (console) p += "\n";
    // A vehicle without customers still needs its line: the repeated group may match nothing, as
    // in "Vehicle #3: " followed by the line end.
    for (int v = 1; v <= vehicles; ++v) p += "Vehicle #" + std::to_string(v) + ": ([0-9]+ )*\n";
    return p + "Transfer Customers:   ([0-9]+   )*\nTransfer_Car_Number: [0-9]+\n";
}

// One invocation per instance, made on first use and shared by the tests
// that run in the same process.
const Invocation& p16_run() {
    static const Invocation run = testing::invoke(short_args("P-n16-k8"));
    return run;
}

const Invocation& a32_run() {
    // Technique 4, where p16_run takes the default 1, so the summary check covers two techniques.
    static const Invocation run = testing::invoke(short_args("A-n32-k5", "4"));
    return run;
}

TEST(EndToEnd, ConsoleSkeleton) {
    const Invocation& run = p16_run();
    ASSERT_EQ(run.exit_code, 0) << run.console;
    // The line end in the search text keeps "run=10" from being taken for the first run.
    const std::size_t first_run = run.console.find("run=1\n");
    ASSERT_NE(first_run, std::string::npos);
    const std::string head = run.console.substr(0, first_run);
    EXPECT_EQ(head.rfind("fixedfilename= P-n16-k8\n", 0), 0u) << head;
    const std::string block_end =
        "- Technique: DE/rand/1/bin\n- NP: 48\n- F: 0.7\n- CR: 0.7\n- Penalty: 100.00\n- Seed: 1\n\n";
    // Without this guard a short head would make the unsigned subtraction below wrap round, and
    // substr would throw instead of the test failing cleanly.
    ASSERT_GE(head.size(), block_end.size());
    EXPECT_EQ(head.substr(head.size() - block_end.size()), block_end);

    // One pattern for all ten runs in order. It has to match everything from "run=1" to the end of
    // the console, so stray text between or after the runs fails too.
    std::string runs;
    for (int r = 1; r <= 10; ++r) {
        const std::string n = std::to_string(r);
        runs += "run=" + n + "\n\nfilename: ,P-n16-k8\\(SA\\),\n" + params_line + block_pattern(8, true) +
                "    File solution\\.txt was write on disk\\.\nTotal_Time = [0-9]+ 毫秒\nTotal_Time = " + fraction +
                " 秒\nTotal_generation : [0-9]+\navg once generation= " + fraction +
                " 秒完成 一世代\nevery_time_spend\\[" + n + "\\]=" + fraction + "\n every_time_cost\\[" + n +
                "\\]=[0-9]+\n";
    }
    EXPECT_TRUE(std::regex_match(run.console.substr(first_run), std::regex(runs)));

    // Each run's cost line is the cost of the block printed just before it.
    const std::regex pair("\nCost: ([0-9]+)\n[^]*?every_time_cost\\[([0-9]+)\\]=([0-9]+)\n");
    // The lazy part of the pattern crosses line ends but stops at the nearest every_time_cost, so
    // each match pairs a block with its own run and the next search starts after it.
    int seen = 0;
    for (auto it = std::sregex_iterator(run.console.begin(), run.console.end(), pair); it != std::sregex_iterator();
         ++it) {
        ++seen;
        EXPECT_EQ((*it)[2].str(), std::to_string(seen));
        EXPECT_EQ((*it)[1].str(), (*it)[3].str()) << "run " << seen;
    }
    // Without this count, a console with no matching pair would skip the loop and pass.
    EXPECT_EQ(seen, 10);
}

TEST(EndToEnd, FilesAndTheirLineShapes) {
    const Invocation& run = p16_run();
    ASSERT_EQ(run.exit_code, 0);
    std::set<std::string> names;
    for (const auto& [name, content] : run.files) names.insert(name);
    // Comparing whole sets makes an extra file fail as well as an absent one.
    EXPECT_EQ(names, (std::set<std::string>{"P-n16-k8_report.txt", "P-n16-k8_solution.csv",
                                            "output/P-n16-k8_output_file.csv", "output/all_final_output.csv"}));

    const std::string level = "temperature= [0-9]+\\.[0-9]{6},best_solution=[0-9]+,time=[0-9]+\\.[0-9]{3},\n";
    std::string output;
    std::string solution;
    // The solution file must show the run number as its random seed: run 1 has seed 1, run 10 has
    // seed 10.
    for (int r = 1; r <= 10; ++r) {
        output += "\nfilename: ,P-n16-k8\\(SA\\),\n" + params_line + "(" + level + ")+" + totals_line + "\n";
        solution += "\nfilename: ,P-n16-k8\\(SA\\),random seed=," + std::to_string(r) + ",\n" + params_line +
                    block_pattern(8, false) + totals_line + "\n";
    }
    EXPECT_TRUE(std::regex_match(run.files.at("output/P-n16-k8_output_file.csv"), std::regex(output)));
    EXPECT_TRUE(std::regex_match(run.files.at("P-n16-k8_solution.csv"), std::regex(solution)));

    // Report: per run a header, the initial block, one block with the best's
    // solution per step, the totals; generation numbers run on over the runs.
    const std::vector<std::string> runs = split(run.files.at("P-n16-k8_report.txt"), "filename: ,P-n16-k8(SA),\n");
    // Splitting at the header line gives the text before the first header plus one piece per run,
    // 1 + 10 = 11; the first piece is empty because the report opens with a header.
    ASSERT_EQ(runs.size(), 11u);
    EXPECT_EQ(runs[0], "");
    const std::string gen_head =
        "Generation: ([0-9]+)\nBest solution: [0-9]+\nNumber of feasible solutions: [0-9]+\\.\n";
    // The first generation block carries no routes; the plus sign then demands at least one
    // further block that does.
    const std::regex shape(params_line + gen_head + "\n(" + gen_head + block_pattern(8, false) + "\n)+" + totals_line +
                           "\n");
    // The numbers are searched for separately because a repeated group in shape keeps only its
    // last repetition.
    const std::regex numbers("Generation: ([0-9]+)\n");
    const std::vector<std::string> totals = lines_of(run.files.at("P-n16-k8_solution.csv"));
    // Declared outside the loop over the runs, since a new run carries on the numbering of the one
    // before.
    int next_number = 1;
    for (std::size_t r = 1; r < runs.size(); ++r) {
        EXPECT_TRUE(std::regex_match(runs[r], shape)) << "run " << r;
        int count = 0;
        for (auto it = std::sregex_iterator(runs[r].begin(), runs[r].end(), numbers); it != std::sregex_iterator();
             ++it) {
            EXPECT_EQ(std::stoi((*it)[1].str()), next_number);
            ++next_number;
            ++count;
        }
        // The initial block counts as a generation: with five steps after it the total must read
        // 6. The comma after the number keeps 6 from matching 60.
        EXPECT_NE(runs[r].find("Total_generation :, " + std::to_string(count) + ","), std::string::npos) << "run " << r;
    }

    const std::string& summary = run.files.at("output/all_final_output.csv");
    EXPECT_EQ(lines_of(summary).size(), 1u);
    EXPECT_EQ(summary.rfind("P-n16-k8(SA),", 0), 0u);
    EXPECT_EQ(summary.back(), '\n');
}

// Reads the summary line's solution and prices it from the instance and the
// shared-route file alone.
void check_summary_line(const Invocation& run, const std::string& instance) {
    // An ASSERT in this helper returns from the helper only, so the calling test goes on to its
    // next instance; the trace tells which instance a failure belongs to.
    SCOPED_TRACE(instance);
    ASSERT_EQ(run.exit_code, 0) << run.console;
    // The match results below point into this string, so it must be a named object that outlives
    // them.
    const std::string summary = run.files.at("output/all_final_output.csv");
    const std::regex line_shape(
        instance +
        "\\(SA\\),([0-9]+),([0-9]+\\.[0-9]{6}),([0-9]+),([0-9]+\\.[0-9]{3}),(-?[0-9]+\\.[0-9]{6}),"
        "(Feasible|Infeasible) solution,Cost: ([0-9]+),((0 ([0-9]+ )*)+),Transfer Customers:   (([0-9]+   )*),"
        "Transfer_Car_Number: ([0-9]+),\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(summary, m, line_shape)) << summary;
    // Groups are numbered by opening bracket, nested ones included: 1 is the best cost, 8 all the
    // routes, 11 all the transfer customers and 13 the car count. A new group in the pattern
    // shifts those after it.
    const int b = std::stoi(m[1].str());
    EXPECT_EQ(m[7].str(), m[1].str());

    // Routes: each opens with the depot 0.
    std::vector<std::vector<int>> routes;
    {
        // The words "0 3 5 0 0 7" give the routes {3, 5}, {} and {7}. The pattern guarantees a
        // leading 0, so there is a route to append to before the first customer arrives.
        std::istringstream words(m[8].str());
        for (int v; words >> v;) {
            if (v == 0)
                routes.emplace_back();
            else
                routes.back().push_back(v);
        }
    }
    std::set<int> transfer;
    {
        std::istringstream words(m[11].str());
        for (int v; words >> v;) transfer.insert(v);
    }

    auto tp = testing::load_instance(VARNO_SOURCE_DIR, instance);
    const Instance& inst = tp->instance;
    // The count includes the depot, so valid customers run from 1 to n - 1.
    const int n = inst.header.customers_num;
    ASSERT_EQ(static_cast<int>(routes.size()), inst.header.vehicles_num);
    std::vector<int> seen(static_cast<std::size_t>(n), 0);
    int length = 0;
    bool overloaded = false;
    int transferred = 0;
    for (const auto& route : routes) {
        int previous = 0;
        int load = 0;
        for (int c : route) {
            // These two checks must come before c is used as an index below.
            ASSERT_GT(c, 0);
            ASSERT_LT(c, n);
            // Counted before the transfer test: a transferred customer is still listed in a route
            // and must appear exactly once overall.
            ++seen[static_cast<std::size_t>(c)];
            if (transfer.count(c)) {
                transferred += inst.customers[static_cast<std::size_t>(c)].demand;
                // Only customers that some shared route serves can be carried.
                EXPECT_NE(tp->shared.customer_route[static_cast<std::size_t>(c)], SharedRoutes::no_route) << c;
                // Skipping the rest leaves previous where it was, so the vehicle drives past:
                // route 3 5 7 with 5 transferred costs 0 to 3, 3 to 7 and 7 to 0, and carries no
                // load for 5.
                continue;
            }
            length += inst.distance(previous, c);
            load += inst.customers[static_cast<std::size_t>(c)].demand;
            previous = c;
        }
        length += inst.distance(previous, 0);
        overloaded = overloaded || load > inst.header.capacity;
    }
    for (int c = 1; c < n; ++c) EXPECT_EQ(seen[static_cast<std::size_t>(c)], 1) << "customer " << c;
    // Division rounded up: with capacity 100, a transferred demand of 101 gives 200 / 100 = 2
    // cars, 100 gives 1 and 0 gives none.
    const int cars = (transferred + inst.header.capacity - 1) / inst.header.capacity;
    EXPECT_EQ(std::stoi(m[13].str()), cars);
    EXPECT_EQ(m[6].str() == "Feasible", !overloaded);
    // The penalty of 100 is added once, however many routes are overloaded; each car adds the
    // fixed transfer cost.
    EXPECT_EQ(b, length + (overloaded ? 100 : 0) + cars * inst.transfer_cost_once);

    // The statistics from the per-run console lines and the keeper rules.
    std::vector<int> costs;
    std::vector<double> times;
    const std::regex cost_line(" every_time_cost\\[[0-9]+\\]=([0-9]+)\n");
    const std::regex time_line("every_time_spend\\[[0-9]+\\]=([0-9.]+)\n");
    for (auto it = std::sregex_iterator(run.console.begin(), run.console.end(), cost_line);
         it != std::sregex_iterator(); ++it)
        costs.push_back(std::stoi((*it)[1].str()));
    for (auto it = std::sregex_iterator(run.console.begin(), run.console.end(), time_line);
         it != std::sregex_iterator(); ++it)
        times.push_back(std::stod((*it)[1].str()));
    ASSERT_EQ(costs.size(), 10u);
    ASSERT_EQ(times.size(), 10u);
    int best = costs[0];
    // The first run only sets the best, and a run that improves the best is not considered for the
    // worst. Costs 460, 450, 455 give best 450 and worst 455, not 460.
    int worst = 0;
    double sum = 0.0;
    double time_sum = 0.0;
    for (std::size_t r = 0; r < 10; ++r) {
        if (r > 0 && costs[r] < best)
            best = costs[r];
        else if (r > 0 && costs[r] > worst)
            worst = costs[r];
        sum += costs[r];
        time_sum += times[r];
    }
    double gap = 0.0;
    // The division is done in float and only then widened: the mean is compared as text with six
    // decimals, where a division in double could change the last digit.
    for (int c : costs) gap += static_cast<double>(static_cast<float>(c - best) / static_cast<float>(best));
    EXPECT_EQ(b, best);
    EXPECT_EQ(std::stoi(m[3].str()), worst);
    char text[64];
    // Formatting the expected value the same way allows an exact text comparison with the summary
    // line.
    std::snprintf(text, sizeof text, "%lf", sum / 10.0);
    EXPECT_EQ(m[2].str(), text);
    std::snprintf(text, sizeof text, "%lf", gap / 10.0);
    EXPECT_EQ(m[5].str(), text);
    // The summary gives this mean with three decimals only, so it is compared within a tolerance
    // rather than as text.
    EXPECT_NEAR(std::stod(m[4].str()), time_sum / 10.0, 0.0015);
}

TEST(EndToEnd, SummaryLineAgreesWithAnIndependentEvaluation) {
    check_summary_line(a32_run(), "A-n32-k5");
    // Every run of the small instance ends at the same cost: run 1 becomes the
    // best, run 2 the worst, and the mean gap is 0.
    check_summary_line(p16_run(), "P-n16-k8");
}

TEST(EndToEnd, RepeatableAndSeedOptionOnlyPrinted) {
    ASSERT_EQ(p16_run().exit_code, 0);
    const std::string first = testing::normalised(p16_run());
    // A fresh invocation is needed here, since p16_run would hand back the stored result and
    // compare it with itself.
    EXPECT_EQ(testing::normalised(testing::invoke(short_args("P-n16-k8"))), first);

    std::vector<std::string> args = short_args("P-n16-k8");
    args.insert(args.end(), {"-S", "7"});
    std::string seeded = testing::normalised(testing::invoke(args));
    const std::string seven = "\n- Seed: 7\n";
    const std::size_t at = seeded.find(seven);
    ASSERT_NE(at, std::string::npos);
    // With the printed seed line put back to 1, everything else must equal the run without the
    // option, which shows that -S changes nothing but that line.
    seeded.replace(at, seven.size(), "\n- Seed: 1\n");
    EXPECT_EQ(seeded, first);
}

// The distance test's decimal pairs, in a whole program: each customer lies
// exactly a whole number and a half from the depot on paper (14.5 twice, 55.5,
// 196.5 twice) and fills a vehicle of its own, so every run costs twice the
// distances rounded up, 960. A build that fuses a multiplication into the sum
// of the squares (the default of g++ and clang wherever the processor has a
// fused multiply-add, as every aarch64 one has) rounds some down and prints
// less; scripts/check_aarch64.sh runs this test on an aarch64 build.
TEST(EndToEnd, DistancesBetweenDecimalCoordinatesRoundHalvesUp) {
    const std::string fixtures = testing::source_path("tests/fixtures/instances/");
    const Invocation run = testing::invoke({"-c", "1", "-I", "3", "-U", "2", "-f", fixtures + "decimal_halves.vrp",
                                            "-F", fixtures + "decimal_halves_Gurobi.txt"});
    ASSERT_EQ(run.exit_code, 0) << run.console;
    std::set<std::string> costs;
    const std::regex cost_line("^Cost: ([0-9]+)$", std::regex::multiline);
    for (std::sregex_iterator it(run.console.begin(), run.console.end(), cost_line), end; it != end; ++it)
        costs.insert((*it)[1].str());
    EXPECT_EQ(costs, std::set<std::string>{"960"}) << run.console;
}

// The k of X-n101-k25 is its least fleet; its best-known solution routes 26
// vehicles. With the name's 25 no run finds a feasible solution in ten
// generations; with -V 26 every one does, and the header says the fleet.
TEST(EndToEnd, TheFleetOfTheBestKnownSolutionMakesFeasibleRuns) {
    const std::regex feasible("^X-n101-k25\\(SA\\),[0-9]+,[0-9.]+,[0-9]+,[0-9.]+,[0-9.]+,Feasible solution,");
    const struct {
        std::vector<std::string> fleet;
        const char* header;
        bool feasible;
    } cases[] = {{{}, "header->vehicles_num=25\n", false}, {{"-V", "26"}, "header->vehicles_num=26\n", true}};
    for (const auto& c : cases) {
        std::vector<std::string> args = testing::sample_args("X-n101-k25", "1", {"-G", "10", "-K", "0"});
        args.insert(args.end(), c.fleet.begin(), c.fleet.end());
        const Invocation run = testing::invoke(args);
        SCOPED_TRACE(run.console.substr(0, 300));
        ASSERT_EQ(run.exit_code, 0);
        EXPECT_NE(run.console.find(c.header), std::string::npos);
        const std::string& summary = run.files.at("output/all_final_output.csv");
        EXPECT_EQ(std::regex_search(summary, feasible), c.feasible) << summary.substr(0, 200);
        const std::string solutions = run.files.at("X-n101-k25_solution.csv");
        std::size_t feasible_runs = 0;
        for (std::size_t at = solutions.find("\nFeasible solution\n"); at != std::string::npos;
             at = solutions.find("\nFeasible solution\n", at + 1))
            ++feasible_runs;
        EXPECT_EQ(feasible_runs, c.feasible ? 10u : 0u);
    }
}

TEST(EndToEndErrors, RunFileThatCannotBeOpenedStopsTheProgram) {
    for (const auto& c : testing::p16_blocked_run_files) {
        SCOPED_TRACE(c.blocker);
        // A directory standing under the run file's name makes opening that file for writing fail.
        const Invocation run = testing::invoke(short_args("P-n16-k8"),
                                               [&](const fs::path& dir) { fs::create_directories(dir / c.blocker); });
        EXPECT_EQ(run.exit_code, 1);
        const std::string& console = run.console;
        ASSERT_GE(console.size(), std::string(c.message).size());
        EXPECT_EQ(console.substr(console.size() - std::string(c.message).size()), c.message);
        // The first run stops at once; the summary file gets nothing.
        EXPECT_EQ(console.find("run=2"), std::string::npos);
        // The lookup throws for an absent name, so this also requires the summary file to exist,
        // though empty.
        EXPECT_EQ(run.files.at("output/all_final_output.csv"), "");
    }
}

// The run's output file already holds its first line when a later file fails
// to open: the stream is flushed and closed on the way out, not abandoned with
// its buffer.
TEST(EndToEndErrors, OutputWrittenBeforeARunFileFailsIsKept) {
    const Invocation run = testing::invoke(
        short_args("P-n16-k8"), [](const fs::path& dir) { fs::create_directories(dir / "P-n16-k8_report.txt"); });
    EXPECT_EQ(run.exit_code, 1);
    // Exactly the header line and nothing after it: the run stopped before its parameter line was
    // written here.
    EXPECT_EQ(run.files.at("output/P-n16-k8_output_file.csv"), "\nfilename: ,P-n16-k8(SA),\n");
}

}  // namespace
}  // namespace varno
