// The kit's readers: CVRPLIB solutions, summary lines, run files and trace files, each on
// the forms they meet and the faults they must name by file and line.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "results/records/convergence_log.h"
#include "results/records/cvrplib_solution.h"
#include "results/records/input_error.h"
#include "results/records/summary_line.h"
#include "results/records/text_lines.h"
#include "results/records/trace_file.h"

namespace varno::results {
namespace {

// Keeps the customers and drops the line numbers, so that a parsed solution compares with plain
// lists.
std::vector<std::vector<int>> routes_of(const StatedSolution& s) {
    std::vector<std::vector<int>> routes;
    for (const StatedRoute& r : s.routes) routes.push_back(r.customers);
    return routes;
}

// Splits a text into the form the parsers take. Empty lines inside the text are kept, because the
// parsers' line numbers count them; a final newline adds no empty line, and one CR at the end of a
// line is dropped.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        out.push_back(text.substr(from, at - from));
    // The rest after the last newline, for texts such as "Route #1:\nCost 0" that end without one.
    if (from < text.size()) out.push_back(text.substr(from));
    for (std::string& line : out)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return out;
}

// The message of the InputError that f throws, or "" when it throws none.
template <typename F>
std::string error_of(F f) {
    // An exception of another type passes through and fails the calling test, so it cannot be
    // taken for an accepted text.
    try {
        f();
    } catch (const InputError& e) {
        return e.what();
    }
    return "";
}

TEST(CvrplibSolution, ReadsTheFormsInUse) {
    // Trailing blanks and CR LF (the X sets), "Cost" with and without a
    // colon, keywords in any case, tabs, and lines of no interest.
    const StatedSolution a = parse_cvrplib_solution(lines("Route #1: 2 \r\nroute #2:\t3  1\r\nCost 450\r\n"), "a.sol");
    EXPECT_EQ(routes_of(a), (std::vector<std::vector<int>>{{2}, {3, 1}}));
    EXPECT_EQ(a.routes[1].line, 2);
    ASSERT_TRUE(a.cost);
    EXPECT_EQ(*a.cost, 450);
    // No Transfer cars line leaves the optional empty, which differs from a stated count of 0.
    EXPECT_FALSE(a.transfer_cars);
    EXPECT_TRUE(a.transfer_customers.empty());

    const StatedSolution b = parse_cvrplib_solution(
        lines("Solution of X\nRoute #1: 5\n\nCOST: 12\nTime 3.2s\nTransfer customers: 4 9\nTransfer cars: 2\n"),
        "b.sol");
    EXPECT_EQ(routes_of(b), (std::vector<std::vector<int>>{{5}}));
    EXPECT_EQ(*b.cost, 12);
    EXPECT_EQ(b.transfer_customers, (std::vector<int>{4, 9}));
    // The unread title, the blank line and the Time line count too: the Transfer customers line is
    // the sixth of the text.
    EXPECT_EQ(b.transfer_line, 6);
    EXPECT_EQ(*b.transfer_cars, 2);

    // A Route line without customers still makes a route, an empty one, so the number of routes
    // matches the number of Route lines. An empty transfer list is accepted as well.
    const StatedSolution c = parse_cvrplib_solution(lines("Route #1:\nTransfer customers:\nCost 0"), "c.sol");
    EXPECT_EQ(routes_of(c), (std::vector<std::vector<int>>{{}}));
    EXPECT_TRUE(c.transfer_customers.empty());
}

TEST(CvrplibSolution, WritesWhatItReadsBack) {
    const std::string text = format_cvrplib_solution({{21, 31}, {12}}, 757, {1, 24}, 1);
    EXPECT_EQ(text, "Route #1: 21 31\nRoute #2: 12\nCost 757\nTransfer customers: 1 24\nTransfer cars: 1\n");
    const StatedSolution back = parse_cvrplib_solution(lines(text), "x.sol");
    EXPECT_EQ(routes_of(back), (std::vector<std::vector<int>>{{21, 31}, {12}}));
    EXPECT_EQ(back.transfer_customers, (std::vector<int>{1, 24}));
    // With nothing to write, the cost and both transfer lines still appear, and the empty customer
    // list leaves no blank after its colon.
    EXPECT_EQ(format_cvrplib_solution({}, 0, {}, 0), "Cost 0\nTransfer customers:\nTransfer cars: 0\n");
}

TEST(CvrplibSolution, FaultsAreNamedByLine) {
    // 99999999999 is made of digits but exceeds a 32-bit int, and must be refused rather than
    // wrapped. A second Cost line is a fault even where it repeats the same cost, and its message
    // names the first line too.
    const std::pair<const char*, const char*> cases[] = {
        {"Route #1: 2 x\n", "s.sol:1: 'x' is not a customer number"},
        {"Route #1: 2\nRoute #2 3\n", "s.sol:2: a Route line needs a ':' before its customers"},
        {"Route #1: 2.5\n", "s.sol:1: '2.5' is not a customer number"},
        {"Route #1: 99999999999\n", "s.sol:1: '99999999999' is not a customer number"},
        {"Route #1: 2\nCost\n", "s.sol:2: the cost '' is not a whole number"},
        {"Route #1: 2\nCost 45.5\n", "s.sol:2: the cost '45.5' is not a whole number"},
        {"Cost 4\nRoute #1: 2\nCost 4\n", "s.sol:3: a second Cost line (the first is line 1)"},
        {"Transfer customers: 1 a\n", "s.sol:1: 'a' is not a customer number"},
        {"Transfer customers: 1\nTransfer customers: 2\n", "s.sol:2: a second Transfer customers line"},
        {"Transfer cars: -1\n", "s.sol:1: the transfer car count '-1' is not a whole number"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(error_of([&] { parse_cvrplib_solution(lines(text), "s.sol"); }), message) << text;
    // The reason after the path is the system's text for a missing file, so this expectation
    // depends on the platform's wording.
    EXPECT_EQ(error_of([] { read_cvrplib_solution("/nonexistent/x.sol"); }),
              "/nonexistent/x.sol: cannot open: No such file or directory");
}

// Lines as varno writes them (see tests/golden/A-n32-k5.txt).
const std::string a32_line =
    "A-n32-k5(SA),757,763.900000,787,<t>,0.009115,Feasible solution,Cost: 757,"
    "0 21 1 31 19 17 13 7 26 0 12 16 30 27 0 14 18 8 9 22 15 10 25 5 20 0 28 29 11 4 23 3 2 6 0 24 ,"
    "Transfer Customers:   1   24   27   29   ,Transfer_Car_Number: 1,";
// An infeasible result with no transfer customers: the field after that label holds nothing but
// blanks.
const std::string p16_line =
    "P-n16-k8(SA),450,450.000000,450,0.006,0.000000,Infeasible solution,Cost: 450,"
    "0 8 13 0 3 9 5 0 4 11 0 2 0 7 14 0 15 12 10 0 1 0 6 ,Transfer Customers:   ,Transfer_Car_Number: 0,";

TEST(SummaryLine, ReadsTheLineVarnoWrites) {
    const SummaryLine a = parse_summary_line(a32_line, "all.csv", 7);
    EXPECT_EQ(a.name, "A-n32-k5");
    EXPECT_TRUE(a.stated_feasible);
    EXPECT_EQ(a.solution.form, StatedSolution::Form::summary_line);
    // A 0 opens each route and none closes the last, so the five zeros of the line give five
    // routes.
    EXPECT_EQ(routes_of(a.solution), (std::vector<std::vector<int>>{{21, 1, 31, 19, 17, 13, 7, 26},
                                                                    {12, 16, 30, 27},
                                                                    {14, 18, 8, 9, 22, 15, 10, 25, 5, 20},
                                                                    {28, 29, 11, 4, 23, 3, 2, 6},
                                                                    {24}}));
    EXPECT_EQ(a.solution.transfer_customers, (std::vector<int>{1, 24, 27, 29}));
    EXPECT_EQ(*a.solution.cost, 757);
    EXPECT_EQ(*a.solution.transfer_cars, 1);
    // A summary line is a single line, so the cost is placed at the line number the caller passed
    // in, here 7.
    EXPECT_EQ(a.solution.cost_line, 7);

    const SummaryLine p = parse_summary_line(p16_line, "all.csv", 1);
    // An infeasible result is read like a feasible one and merely marked; it is not an input
    // error.
    EXPECT_FALSE(p.stated_feasible);
    EXPECT_EQ(p.solution.routes.size(), 8u);
    EXPECT_EQ(p.solution.routes[3].customers, (std::vector<int>{2}));
    EXPECT_TRUE(p.solution.transfer_customers.empty());
}

TEST(SummaryLine, FaultsAreNamedByLine) {
    // Replaces the first occurrence of from in the good line. The text must occur there: otherwise
    // find gives npos and replace throws std::out_of_range before the parser is reached.
    auto broken = [](const std::string& from, const std::string& to) {
        std::string line = a32_line;
        line.replace(line.find(from), from.size(), to);
        return line;
    };
    // The piece after the final comma counts as a field, though empty. The good line thus has 11
    // after its label; without the last comma it has 10, and with "x," added it has 12.
    const std::pair<std::string, std::string> cases[] = {
        {"no label,1,2", "all.csv:3: not a summary line: no NAME(SA) label"},
        {a32_line.substr(0, a32_line.size() - 1),
         "all.csv:3: a summary line has 11 fields after the label, this one 10"},
        {a32_line + "x,", "all.csv:3: a summary line has 11 fields after the label, this one 12"},
        {broken("Feasible", "Maybe feasible"),
         "all.csv:3: expected 'Feasible solution' or 'Infeasible solution' where the line has 'Maybe feasible "
         "solution'"},
        {broken("Cost: 757", "Cost: x"), "all.csv:3: expected 'Cost: N' where the line has 'Cost: x'"},
        {broken(",0 21", ",21"), "all.csv:3: the routes must start with 0"},
        {broken("0 12 16", "0 12 a"), "all.csv:3: 'a' is not a customer number"},
        {broken("Transfer Customers:", "Transfers:"),
         "all.csv:3: expected 'Transfer Customers:' where the line has 'Transfers:   1   24   27   29   '"},
        {broken("Transfer_Car_Number: 1", "Transfer_Car_Number: -2"),
         "all.csv:3: the transfer car count is out of range"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(error_of([&] { parse_summary_line(text, "all.csv", 3); }), message) << text;
}

// The convergence file of two invocations of P-n16-k8 and one interrupted
// invocation: "interrupted" runs stop without a totals line.
std::string run_block(
    const std::string& name, const std::vector<int>& costs, bool complete,
    const std::string& parameters =
        "start_temperature= 1.000000,coolingRate= 0.950000,maxIterations= 3,Temperature No Updatae= 2") {
    // The layout fixes the line numbers the tests expect: a blank line, the filename line, the
    // parameter line, one line for each cost, and, for a complete run, the totals line and another
    // blank. Adding or dropping a line here shifts them.
    std::string text = "\nfilename: ," + name + "(SA),\n" + parameters + "\n";
    // The levels all carry the same temperature and time, as the tests that use this helper look
    // at the costs, the number of levels and the grouping.
    for (int cost : costs) text += "temperature= 0.950000,best_solution=" + std::to_string(cost) + ",time=0.001,\n";
    // The missing totals line is what marks a run as stopped; the level lines before it look the
    // same either way.
    if (complete)
        text +=
            "Total_Time :, 1, ms,Total_Time :, 0.001000, s,Total_generation :, 13,avg once generation=, 0.000077, "
            "s\n\n";
    return text;
}

// The sizes are the numbers of runs in each invocation, in file order. An empty list stands for a
// file without runs.
struct GroupingCase {
    const char* name;
    std::string text;
    std::vector<std::size_t> group_sizes;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing case instead
// of the raw bytes of the struct.
void PrintTo(const GroupingCase& c, std::ostream* os) { *os << c.name; }

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(Grouping, RunsFormTheInvocationsTheHelpDescribes) {
    const std::vector<InvocationLog> invocations = parse_convergence_log(lines(GetParam().text), "out.csv");
    std::vector<std::size_t> sizes;
    for (const InvocationLog& invocation : invocations) sizes.push_back(invocation.runs.size());
    EXPECT_EQ(sizes, GetParam().group_sizes);
}

std::string runs(int count, const std::string& name = "P-n16-k8") {
    std::string text;
    for (int k = 0; k < count; ++k) text += run_block(name, {460, 455, 450}, true);
    return text;
}

// A group ends after ten runs, after a stopped run, or when the instance or the parameters change.
// So 25 equal runs give 10, 10 and 5, and three runs plus a stopped one give 4 before the next ten
// start afresh. A bare filename line counts as a stopped run: two runs and that line make a group
// of 3.
INSTANTIATE_TEST_SUITE_P(
    ConvergenceLog, Grouping,
    ::testing::Values(
        GroupingCase{"one_invocation", runs(10), {10}}, GroupingCase{"ten_at_a_time", runs(25), {10, 10, 5}},
        GroupingCase{"stopped_run_closes_its_group", runs(3) + run_block("P-n16-k8", {470}, false) + runs(10), {4, 10}},
        GroupingCase{"stopped_before_its_first_level", runs(2) + "\nfilename: ,P-n16-k8(SA),\n" + runs(10), {3, 10}},
        GroupingCase{"other_instance_starts_a_group", runs(4) + runs(10, "A-n32-k5"), {4, 10}},
        GroupingCase{
            "other_settings_start_a_group",
            runs(4) +
                run_block(
                    "P-n16-k8", {450}, true,
                    "start_temperature= 2.000000,coolingRate= 0.950000,maxIterations= 3,Temperature No Updatae= 2"),
            {4, 1}},
        GroupingCase{"empty_file", "", {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ConvergenceLog, KeepsEachRunsBestCostPerLevel) {
    const std::vector<InvocationLog> invocations = parse_convergence_log(
        lines(run_block("A-n32-k5", {790, 781, 781}, true) + run_block("A-n32-k5", {800}, false)), "out.csv");
    // A stopped run belongs to the invocation it ends, so the complete run and the stopped one
    // form a single group.
    ASSERT_EQ(invocations.size(), 1u);
    const std::vector<RunLog>& runs = invocations[0].runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].name, "A-n32-k5");
    // The repeated 781 stays: there is one entry for each level line, not one for each
    // improvement.
    EXPECT_EQ(runs[0].best_costs, (std::vector<long long>{790, 781, 781}));
    EXPECT_TRUE(runs[0].complete);
    EXPECT_EQ(runs[1].best_costs, (std::vector<long long>{800}));
    EXPECT_FALSE(runs[1].complete);
    // The run's line is that of its filename line. The first block takes 8 lines (blank, filename,
    // parameters, three levels, totals, blank), the second opens with a blank ninth, and its
    // filename line is the tenth.
    EXPECT_EQ(runs[1].line, 10);
}

TEST(ConvergenceLog, KeepsEachLevelsTimeWhereTheLineHasOne) {
    // Two lines lack a usable time, one having no time field and one holding a word. Neither is a
    // fault, unlike a best cost that is not a number.
    const std::string text =
        "filename: ,P(SA),\n"
        "temperature= 0.950000,best_solution=5,time=0.125,\n"
        "temperature= 0.902500,best_solution=4,time=12.500,\n"
        "temperature= 0.857375,best_solution=4,\n"
        "temperature= 0.814506,best_solution=3,time=soon,\n";
    const std::vector<InvocationLog> invocations = parse_convergence_log(lines(text), "out.csv");
    ASSERT_EQ(invocations.size(), 1u);
    const std::vector<RunLog>& runs = invocations[0].runs;
    // One entry for each level line, with or without a time, so that level_seconds and best_costs
    // share their indexes.
    ASSERT_EQ(runs.at(0).level_seconds.size(), 4u);
    // Exact comparison holds because 0.125 and 12.5 are exact in binary.
    EXPECT_EQ(runs[0].level_seconds[0], 0.125);
    EXPECT_EQ(runs[0].level_seconds[1], 12.5);
    // NaN is unequal even to itself, so an EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(runs[0].level_seconds[2]));
    EXPECT_TRUE(std::isnan(runs[0].level_seconds[3]));
    EXPECT_EQ(runs[0].best_costs, (std::vector<long long>{5, 4, 4, 3}));
}

// The generations of each level line, which the file does not write: after
// the initial generation and maxIterations (3) per level, the totals line's
// count for a part level (13 generations: 4 whole levels and a part).
TEST(ConvergenceLog, GivesEachLevelLineItsGenerations) {
    // Three runs of one name: complete with parameters, stopped, and complete with an empty
    // parameter line.
    const std::vector<std::string> text =
        lines(run_block("P", {9, 8, 8, 7, 6}, true) + run_block("P", {9, 8}, false) + run_block("P", {9}, true, ""));
    const std::vector<InvocationLog> invocations = parse_convergence_log(text, "out.csv");
    std::vector<std::vector<int>> generations;
    for (const InvocationLog& invocation : invocations)
        for (const RunLog& run : invocation.runs) {
            // Opens a list for each run before its rows are added, so that a run without rows
            // would still show in the comparison. Walking all invocations keeps the test
            // independent of how the runs are grouped.
            generations.emplace_back();
            for (const LevelRow& row : record_levels(run)) generations.back().push_back(row.generation);
        }
    // In the first run the levels end at 1 + 3 = 4, then 7, 10 and 13; a fifth whole level would
    // end at 16, but the totals line allows 13. The third run has that totals line too, yet
    // without maxIterations its row gets 0.
    const std::vector<std::vector<int>> expected = {
        {4, 7, 10, 13, 13},  // the last a part level, cut at the totals line's 13
        {4, 7},              // no totals line: whole levels
        {0},                 // no parameter line: no count
    };
    EXPECT_EQ(generations, expected);
    const std::vector<LevelRow> first = record_levels(invocations.at(0).runs.at(0));
    // A row also carries the cost and the time of its own level line.
    EXPECT_EQ(first.back().cost, 6);
    EXPECT_EQ(first.back().seconds, 0.001);
}

TEST(ConvergenceLog, FaultsAreNamedByLine) {
    const std::string block = run_block("P-n16-k8", {450}, true);
    // The order of lines is checked as well as their form: a level needs a filename line before
    // it, parameters must come before the first level, and after the totals line a new filename
    // line must come before more levels.
    const std::pair<std::string, std::string> cases[] = {
        {"temperature= 1.0,best_solution=4,time=0.1,\n", "out.csv:1: a line before the first 'filename:' line"},
        {"filename: P-n16-k8\n", "out.csv:1: expected 'filename: ,NAME(SA),'"},
        {"filename: ,P(SA),\ntemperature= 1.0,time=0.1,\n", "out.csv:2: a temperature line without 'best_solution='"},
        {"filename: ,P(SA),\ntemperature= 1.0,best_solution=x,time=0.1,\n",
         "out.csv:2: the best cost 'x' is not a whole number"},
        {"filename: ,P(SA),\ntemperature= 1.0,best_solution=4,time=0.1,\nstart_temperature= 1\n",
         "out.csv:3: a parameter line in the middle of a run"},
        {block + "temperature= 1.0,best_solution=4,time=0.1,\n",
         "out.csv:7: a line after the run's totals line and before the next 'filename:' line"},
        {"filename: ,P(SA),\nhello\n", "out.csv:2: not a line of a run's output file: 'hello'"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(error_of([&] { parse_convergence_log(lines(text), "out.csv"); }), message) << text;
}

TEST(TraceFile, ReadsEachRunFromItsInitialToItsEndRow) {
    // Run 2 of a first invocation was stopped before its end row; a second
    // invocation wrote every run again: its rows hold.
    const std::string text =
        "run,generation,seconds,cost,feasible,event\n"
        "1,1,0.000,520,0,initial\n1,3,0.120,480,1,improved\n1,9,1.500,480,1,end\n"
        "2,1,0.001,530,1,initial\n"
        "1,1,0.000,500,1,initial\n1,4,2.000,500,1,end\n"
        "2,1,0.000,510,1,initial\n2,2,0.050,505,1,improved\n2,7,3.250,505,1,end\n";
    const std::vector<RunTrace> runs = parse_trace_file(lines(text), "t.csv");
    // One trace for each run number, although the file opens both runs twice. The unfinished first
    // writing of run 2 is no fault here, since a later one completes it.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].run, 1);
    // The later writing replaces the earlier one and is not merged with it: the first had three
    // rows and this one has two, and the end cost is 500, not 480.
    ASSERT_EQ(runs[0].rows.size(), 2u);
    EXPECT_EQ(runs[0].end_cost(), 500);
    EXPECT_EQ(runs[1].rows.size(), 3u);
    // Line numbers count from the top of the file, header and replaced rows included: the improved
    // row of the second run 2 is the ninth line.
    EXPECT_EQ(runs[1].rows[1].line, 9);
    EXPECT_EQ(runs[1].rows[1].generation, 2);
    EXPECT_DOUBLE_EQ(runs[1].rows[1].seconds, 0.05);
    // The time is kept as written too, since the number 0.05 no longer tells that the file had
    // three decimals.
    EXPECT_EQ(runs[1].rows[1].seconds_text, "0.050");
    EXPECT_TRUE(runs[1].rows[1].feasible);
    EXPECT_EQ(runs[1].rows[1].event, TraceEvent::improved);
    EXPECT_DOUBLE_EQ(runs[1].end_seconds(), 3.25);
}

TEST(TraceFile, FaultsAreNamedByLine) {
    const std::string head = "run,generation,seconds,cost,feasible,event\n";
    // Besides the form of single fields, the rows must fit together: a run starts with its initial
    // row, rows of another run may not stand inside it, time may not go back, and the last run
    // needs its end row. A run cut short is reported at the line where it starts, here 2, not at
    // the last line of the file.
    const std::pair<std::string, std::string> cases[] = {
        {"", "t.csv: no trace header in the file"},
        {"run,seconds,cost\n", "t.csv:1: the first line is not the trace header"},
        {head + "1,1,0.000,500,1\n", "t.csv:2: a trace row has 5 fields where it has 6"},
        {head + "0,1,0.000,500,1,initial\n", "t.csv:2: the run is not a seed from 1"},
        {head + "1,x,0.000,500,1,initial\n", "t.csv:2: the generation is not a whole number"},
        {head + "1,1,-1.000,500,1,initial\n", "t.csv:2: the seconds '-1.000' are not a time"},
        {head + "1,1,0.000,5e2,1,initial\n", "t.csv:2: the cost '5e2' is not a whole number"},
        {head + "1,1,0.000,500,yes,initial\n", "t.csv:2: feasible is neither 1 nor 0"},
        {head + "1,1,0.000,500,1,better\n", "t.csv:2: the event 'better' is none of initial, improved, end"},
        {head + "1,1,0.000,500,1,improved\n", "t.csv:2: a row of run 1 before its initial row"},
        {head + "1,1,0.000,500,1,initial\n2,1,0.000,500,1,end\n", "t.csv:3: a row of run 2 inside run 1"},
        {head + "1,1,0.500,500,1,initial\n1,1,0.400,500,1,end\n", "t.csv:3: the time goes back from 0.500 s"},
        {head + "1,1,0.000,500,1,initial\n1,2,0.100,490,1,improved\n",
         "t.csv:2: run 1 has no end row: the file is cut short"},
    };
    for (const auto& [text, message] : cases) {
        const std::string got = error_of([&] { parse_trace_file(lines(text), "t.csv"); });
        // Compares just the start of the message, so a case may leave out how it goes on. A
        // message shorter than expected, or none at all, still fails.
        EXPECT_EQ(got.substr(0, message.size()), message) << text;
    }
}

}  // namespace
}  // namespace varno::results
