// varno-kit sol and check: end to end on short invocations of the samples,
// the .sol read as the common CVRPLIB readers read it, and each refusal and
// failing check with its reason.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/kit_run.h"
#include "results/records/summary_line.h"
#include "support/fixtures.h"
#include "support/text.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using testing::data_path;
using ::testing::HasSubstr;
using testing::KitResult;
using testing::ScratchDir;
using testing::with;

// One short invocation of varno per sample, made once per test program in a
// directory of its own: both append to the same summary file.
const ScratchDir& invocations() {
    // Function-local statics are built on the first call, in order, so the directory exists before
    // the runs below use it. The lambda can name dir without capturing it because dir has static
    // storage.
    static ScratchDir dir;
    // The initializer runs once per process, so later calls return the same directory with both
    // samples' lines already in its summary file. Tests can therefore run in any order or alone.
    static const bool ran = [] {
        for (const auto& [name, technique] : {std::pair{"P-n16-k8", "1"}, std::pair{"A-n32-k5", "4"}})
            dir.varno({"-c", technique, "-f", data_path(std::string(name) + ".vrp"), "-F",
                       data_path(std::string(name) + "_Gurobi.txt"), "-I", "3", "-U", "2"});
        return true;
    }();
    (void)ran;
    return dir;
}

// The instance comes first and its shared routes second. The commands built from this append the
// summary or solution file, or the options, after these two.
std::vector<std::string> instance_args(const std::string& name) {
    return {data_path(name + ".vrp"), data_path(name + "_Gurobi.txt")};
}

// A CVRPLIB solution read the way the common readers do: a line holding
// "Route" is a route (the numbers after its colon); any other non-empty line
// is a key and a value, split at its first colon or blank.
struct PlainSolution {
    // One entry per line holding "Route", in file order, with an empty entry for a route without
    // numbers.
    std::vector<std::vector<int>> routes;
    std::map<std::string, std::string> values;  // keys lower-cased
    // Turns false at the first line that has no key, and stays false; reading goes on with the
    // next line.
    bool every_line_read = true;
};

// Sorts each line into one of four cases, tested in this order: blank, route, unreadable, key and
// value. The route test comes before the split because "Route #1: 2" would otherwise be read as
// the key "route".
PlainSolution plain_read(const std::string& text) {
    PlainSolution out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Counting '\r' as blank lets an empty line of a CRLF file be skipped rather than reported
        // as unreadable.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (line.find("Route") != std::string::npos) {
            // Without a colon, find gives npos and npos + 1 wraps to 0, so the whole line is
            // parsed; one that starts with "Route" then yields no numbers.
            std::istringstream numbers(line.substr(line.find(':') + 1));
            // The route is added before its numbers are read, so that "Route #1:" alone still
            // counts as a route.
            out.routes.emplace_back();
            for (int c; numbers >> c;) out.routes.back().push_back(c);
            continue;
        }
        // The first separator of either kind ends the key: "Transfer customers: 11 13" gives the
        // key "Transfer" and leaves "customers: 11 13" as the value.
        const std::size_t cut = line.find_first_of(": ");
        // A line with no separator, or one that begins with a separator, has no key to store.
        if (cut == std::string::npos || cut == 0) {
            out.every_line_read = false;
            continue;
        }
        std::string key = line.substr(0, cut);
        // Taking the character as unsigned char matters: std::tolower is undefined for negative
        // values other than EOF, which a plain char can hold.
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        std::string value = line.substr(cut + 1);
        // Drops the separators left before the value, so "Cost : 450" gives "450". If nothing but
        // separators is left, find_first_not_of returns npos and the value becomes empty.
        value.erase(0, value.find_first_not_of(": "));
        // A repeated key keeps its last value. The two transfer lines of a .sol share the key
        // "transfer", so the cars line replaces the customers line.
        out.values[key] = value;
    }
    return out;
}

class EndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EndToEnd, SolThenCheckAgreeWithTheSummaryLine) {
    const std::string name = GetParam();
    const ScratchDir& dir = invocations();
    const KitResult sol = dir.kit(with({"sol"}, with(instance_args(name), {"-o", name + ".sol"})));
    ASSERT_EQ(sol.exit_code, 0) << sol.err;
    EXPECT_EQ(sol.err, "");

    const KitResult check = dir.kit(with({"check"}, with(instance_args(name), {name + ".sol"})));
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_THAT(check.out, HasSubstr("\nResult:             OK\n"));
    const KitResult by_line =
        dir.kit(with({"check"}, with(instance_args(name), {"--summary", "output/all_final_output.csv"})));
    EXPECT_EQ(by_line.exit_code, 0) << by_line.out << by_line.err;

    // Read plainly, the .sol holds the summary line's paths and cost, and its
    // extra lines are ordinary key-value lines.
    const results::SummaryLine line = results::find_summary_line((dir / "output/all_final_output.csv").string(), name);
    const std::set<int> transfer(line.solution.transfer_customers.begin(), line.solution.transfer_customers.end());
    std::vector<std::vector<int>> paths;
    for (const results::StatedRoute& route : line.solution.routes) {
        std::vector<int> path;
        for (int c : route.customers)
            if (!transfer.count(c)) path.push_back(c);
        if (!path.empty()) paths.push_back(path);
    }
    const PlainSolution plain = plain_read(testing::read_file(dir / (name + ".sol")));
    EXPECT_TRUE(plain.every_line_read);
    EXPECT_EQ(plain.routes, paths);
    EXPECT_EQ(plain.values.at("cost"), std::to_string(*line.solution.cost));
    EXPECT_EQ(plain.values.count("transfer"), 1u) << "the two transfer lines read as key-value lines";
}

// GoogleTest allows only letters, digits and underscores in a parameter's name, so a sample name
// with hyphens cannot serve as it stands.
INSTANTIATE_TEST_SUITE_P(SolCheck, EndToEnd, ::testing::Values("P-n16-k8", "A-n32-k5"),
                         [](const auto& p) { return testing::instance_test_name(p.param); });

// Edits of a correct .sol, line by line, and the reason check must give.
struct Edit {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    // The reason is worked out from the lines themselves, because the routes and the cost come
    // from a run of varno and are not written down here.
    std::function<std::string(std::vector<std::string>& lines)> apply;  // returns the reason
};

// Reading starts after the colon, so the route's own number is not taken for a customer: "Route
// #4: 15 12 10" gives 15, 12, 10.
std::vector<int> numbers_of(const std::string& line) {
    std::istringstream in(line.substr(line.find(':') + 1));
    std::vector<int> out;
    for (int c; in >> c;) out.push_back(c);
    return out;
}

const Edit edits[] = {
    {"cost_changed",
     [](std::vector<std::string>& lines) {
         for (std::string& line : lines)
             if (line.rfind("Cost ", 0) == 0) {
                 // The five characters skipped are "Cost ". A cost of 450 is rewritten as 451, and
                 // the reason then names 451 as stated and 450 as computed.
                 const long cost = std::stol(line.substr(5));
                 line = "Cost " + std::to_string(cost + 1);
                 return "stated cost " + std::to_string(cost + 1) + " differs from the computed cost " +
                        std::to_string(cost);
             }
         // Reached when there was nothing to edit. The text matches no message of check, so the
         // test fails and shows why.
         return std::string("no Cost line");
     }},
    {"customer_dropped",
     [](std::vector<std::string>& lines) {
         const std::vector<int> route = numbers_of(lines[0]);
         lines[0] = "Route #1:";
         for (std::size_t k = 1; k < route.size(); ++k) (lines[0] += ' ') += std::to_string(route[k]);
         return "customer " + std::to_string(route[0]) + " is not served";
     }},
    {"customer_duplicated",
     [](std::vector<std::string>& lines) {
         // The customer is added to the second route and kept in the first, which serves it twice
         // without changing the number of routes.
         const int first = numbers_of(lines[0]).front();
         lines[1] += " " + std::to_string(first);
         return "customer " + std::to_string(first) + " is served 2 times";
     }},
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Edit. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Edit& c, std::ostream* os) { *os << c.name; }

class CheckFails : public ::testing::TestWithParam<Edit> {};

TEST_P(CheckFails, WithExitOneAndTheReason) {
    for (const std::string name : {"P-n16-k8", "A-n32-k5"}) {
        const ScratchDir& dir = invocations();
        // With no -o the .sol goes to standard output, and with no summary argument the default
        // file of the shared directory is read.
        const KitResult sol = dir.kit(with({"sol"}, instance_args(name)));
        ASSERT_EQ(sol.exit_code, 0) << sol.err;
        std::vector<std::string> lines = testing::lines_of(sol.out);
        // Has to run before the text is joined, since it changes the lines in place.
        const std::string reason = GetParam().apply(lines);
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        // The edited file goes into a directory of its own, which leaves the shared one as the
        // other tests expect it.
        ScratchDir own;
        testing::write_file(own / "edited.sol", text);
        const KitResult check = own.kit(with({"check"}, with(instance_args(name), {"edited.sol"})));
        EXPECT_EQ(check.exit_code, 1) << name << "\n" << text;
        // A substring is enough because one edit can give several reasons: dropping a customer can
        // change the computed cost as well.
        EXPECT_THAT(check.err, HasSubstr(reason)) << name;
        EXPECT_EQ(check.err.rfind("varno-kit: check failed: ", 0), 0u) << check.err;
        EXPECT_THAT(check.out, HasSubstr("Result:             FAILED: ")) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(SolCheck, CheckFails, ::testing::ValuesIn(edits),
                         [](const auto& p) { return std::string(p.param.name); });

// Summary lines written by hand for P-n16-k8 (15 customers, 8 vehicles).
const std::string p16_label = "P-n16-k8(SA),450,450.000000,450,0.006,0.000000,Feasible solution,";
// Each 0 opens a route, so the eight zeros make eight routes. The comma at the end matters: the
// empty field after it is the last of the 11 that sol expects after the label.
const std::string p16_good =
    p16_label +
    "Cost: 450,0 2 0 6 0 8 0 15 12 10 0 14 5 0 13 9 7 0 11 4 0 3 1 ,Transfer Customers:   ,Transfer_Car_Number: 0,";
// Customers 11 and 13 stand both in their routes and in the transfer list. The earlier fields
// still say 450 while the cost field says 459, and sol accepts the line, so it is the cost field
// that has to agree with the routes.
const std::string p16_transfers = p16_label +
                                  "Cost: 459,0 2 0 6 0 8 0 15 12 10 0 14 5 0 9 7 13 0 4 11 0 3 1 ,"
                                  "Transfer Customers:   11   13   ,Transfer_Car_Number: 1,";

struct SolCase {
    const char* name;
    std::string summary;  // the file's content
    int exit_code;
    // Compared whole, not as a substring, so any change of wording or layout in sol shows up here.
    std::string out_or_message;  // the .sol written, or the message after "varno-kit: "
};

void PrintTo(const SolCase& c, std::ostream* os) { *os << c.name; }

class Sol : public ::testing::TestWithParam<SolCase> {};

TEST_P(Sol, WritesTheLastMatchingLineOrRefusesIt) {
    const SolCase& c = GetParam();
    ScratchDir dir;
    testing::write_file(dir / "summary.csv", c.summary);
    const KitResult run = dir.kit(with({"sol"}, with(instance_args("P-n16-k8"), {"summary.csv"})));
    EXPECT_EQ(run.exit_code, c.exit_code);
    // Success writes nothing to standard error and a refusal writes nothing to standard output, so
    // a refused line leaves no partial .sol behind.
    if (c.exit_code == 0) {
        EXPECT_EQ(run.out, c.out_or_message);
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.err, "varno-kit: " + c.out_or_message + "\n");
        EXPECT_EQ(run.out, "");
    }
}

// Changes the first occurrence in a copy, so the shared constants stay intact. The text sought
// must be present: otherwise find returns npos and replace throws std::out_of_range.
std::string edited(std::string line, const std::string& from, const std::string& to) {
    line.replace(line.find(from), from.size(), to);
    return line;
}

const std::string p16_sol =
    "Route #1: 2\nRoute #2: 6\nRoute #3: 8\nRoute #4: 15 12 10\n"
    "Route #5: 14 5\nRoute #6: 13 9 7\nRoute #7: 11 4\nRoute #8: 3 1\n"
    "Cost 450\nTransfer customers:\nTransfer cars: 0\n";

INSTANTIATE_TEST_SUITE_P(
    SolCheck, Sol,
    ::testing::Values(
        SolCase{"plain", p16_good + "\n", 0, p16_sol},
        SolCase{"transfer_customers_leave_the_paths", p16_transfers + "\n", 0,
                testing::read_file(testing::kit_fixture("P-n16-k8-transfers.sol"))},
        SolCase{"last_matching_line_counts",
                edited(p16_good, "Cost: 450", "Cost: 1") + "\n" + p16_good + "\nA-n32-k5(SA),1,\n", 0, p16_sol},
        SolCase{"crlf_line_ends", p16_good + "\r\n", 0, p16_sol},
        SolCase{"no_matching_line", "A-n32-k5(SA),1,\nP-n16-k8-x(SA),2,\n", 1,
                "summary.csv: no line is labelled P-n16-k8(SA)"},
        SolCase{"cost_disagrees", p16_good + "\n" + edited(p16_good, "Cost: 450", "Cost: 451") + "\n", 1,
                "summary.csv:2: the line disagrees with the instance: it states cost 451, the instance prices its "
                "routes at 450"},
        SolCase{"customer_missing", edited(p16_good, "0 3 1 ", "0 3 "), 1,
                "summary.csv:1: the line disagrees with the instance: customer 1 is not served"},
        SolCase{"customer_twice", edited(p16_good, "0 3 1 ", "0 3 1 2 "), 1,
                "summary.csv:1: the line disagrees with the instance: customer 2 is served 2 times"},
        SolCase{"several_faults", edited(p16_good, "0 3 1 ", "0 2 "), 1,
                "summary.csv:1: the line disagrees with the instance: customer 1 is not served (and 2 more)"},
        SolCase{"fewer_routes", edited(p16_good, "0 3 1 ", "3 1 "), 1,
                "summary.csv:1: the line has 7 routes, the instance 8 vehicles"},
        SolCase{"unknown_customer", edited(p16_good, "0 3 1 ", "0 3 1 99 "), 1,
                "summary.csv:1: customer 99 is outside 1..15"},
        SolCase{"trace_file", "run,generation,seconds,cost,feasible,event\n1,1,0.000,450,1,initial\n", 1,
                "summary.csv:1: a trace file (varno -A 1) holds each run's best cost over time and no solution: "
                "take the solution from the summary line (--summary output/all_final_output.csv) or a CVRPLIB "
                "solution"},
        SolCase{"malformed_line", "P-n16-k8(SA),450,\n", 1,
                "summary.csv:1: a summary line has 11 fields after the label, this one 2"}),
    [](const auto& p) { return std::string(p.param.name); });

// A run with a fleet of its own (varno's -V) is read back with the same -V:
// without it, its routes are more than the instance's vehicles.
TEST(SolCheck, AFleetOfItsOwnIsGivenAsVarnosDashV) {
    ScratchDir dir;
    dir.varno(with({"-c", "1", "-f", data_path("P-n16-k8.vrp"), "-F", data_path("P-n16-k8_Gurobi.txt"), "-V", "9"},
                   {"-I", "3", "-U", "2"}));
    const KitResult refused = dir.kit(with({"sol"}, instance_args("P-n16-k8")));
    EXPECT_NE(refused.exit_code, 0);
    EXPECT_THAT(refused.err, HasSubstr("the line has 9 routes, the instance 8 vehicles"));
    const KitResult sol = dir.kit(with({"sol", "-V", "9"}, with(instance_args("P-n16-k8"), {"-o", "best.sol"})));
    ASSERT_EQ(sol.exit_code, 0) << sol.err;
    for (const std::string command : {"check", "plot"}) {
        SCOPED_TRACE(command);
        const KitResult run = dir.kit(with({command, "-V", "9"}, with(instance_args("P-n16-k8"), {"best.sol"})));
        EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    }
    const KitResult zero = dir.kit(with({"sol", "-V", "0"}, instance_args("P-n16-k8")));
    EXPECT_NE(zero.exit_code, 0);
    EXPECT_THAT(zero.err, HasSubstr("-V"));
}

TEST(SolCheck, SolTakesTheDefaultSummaryFileOfTheWorkingDirectory) {
    ScratchDir dir;
    // Nothing has run in this fresh directory, so the default file is absent. The same command is
    // repeated below once the file exists, which leaves the file as the one difference.
    const KitResult missing = dir.kit(with({"sol"}, instance_args("P-n16-k8")));
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "varno-kit: ./output/all_final_output.csv: cannot open: No such file or directory\n");
    fs::create_directory(dir / "output");
    testing::write_file(dir / "output/all_final_output.csv", p16_good + "\n");
    const KitResult found = dir.kit(with({"sol"}, instance_args("P-n16-k8")));
    EXPECT_EQ(found.exit_code, 0) << found.err;
    EXPECT_EQ(found.out, p16_sol);
}

class KnownSolution : public ::testing::TestWithParam<std::string> {};

// The samples' best known solutions, priced independently of varno, carry
// their published costs: check prices as the rest of the field does.
TEST_P(KnownSolution, ChecksAtItsPublishedCost) {
    const std::string name = GetParam();
    ScratchDir dir;
    const KitResult check = dir.kit(with({"check"}, with(instance_args(name), {data_path(name + ".sol")})));
    // Exit code 0 carries the cost claim: check fails when the stated cost differs from the one it
    // computes.
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_THAT(check.out, HasSubstr("Served once:        every customer\n"));
}

INSTANTIATE_TEST_SUITE_P(SolCheck, KnownSolution,
                         ::testing::Values("P-n16-k8", "A-n32-k5", "F-n72-k4", "M-n101-k10", "X-n200-k36"),
                         [](const auto& p) { return testing::instance_test_name(p.param); });

TEST(SolCheck, CheckPrintsTheWholeBreakdown) {
    // Two transfer customers, one of them beyond its shared route's residual:
    // a warning, not a failure.
    ScratchDir dir;
    // The full path is passed as it is, and the report is expected to echo it unchanged.
    const std::string sol = testing::kit_fixture("P-n16-k8-transfers.sol");
    const KitResult check = dir.kit({"check", data_path("P-n16-k8.vrp"), data_path("P-n16-k8_Gurobi.txt"), sol});
    EXPECT_EQ(check.exit_code, 0) << check.err;
    EXPECT_EQ(check.err, "");
    // The figures add up: the eight route lengths sum to 433, one transfer car adds 26, and the
    // total of 459 equals the stated cost. The routes hold 13 customers, which with the 2
    // transferred make 15. The warning arises because 7 transferred units exceed a residual of 5.
    EXPECT_EQ(check.out, "Instance:           P-n16-k8 (" + data_path("P-n16-k8.vrp") +
                             "): 15 customers, 8 vehicles of capacity 35\n"
                             "Shared routes:      " +
                             data_path("P-n16-k8_Gurobi.txt") +
                             ": 8 routes\n"
                             "Solution:           " +
                             sol +
                             " (CVRPLIB solution)\n"
                             "\n"
                             "Route #1: 1 customer, length 42, load 30 of 35\n"
                             "Route #2: 1 customer, length 24, load 31 of 35\n"
                             "Route #3: 1 customer, length 64, load 28 of 35\n"
                             "Route #4: 3 customers, length 67, load 33 of 35\n"
                             "Route #5: 2 customers, length 62, load 30 of 35\n"
                             "Route #6: 2 customers, length 64, load 23 of 35\n"
                             "Route #7: 1 customer, length 44, load 23 of 35\n"
                             "Route #8: 2 customers, length 66, load 35 of 35\n"
                             "\n"
                             "Route lengths:      433\n"
                             "Transfer cars:      1 x 26 = 26 (2 transfer customers, demand 13)\n"
                             "Overload penalty:   0\n"
                             "Computed cost:      459\n"
                             "Stated cost:        459\n"
                             "Feasible:           yes\n"
                             "Shared residuals:   do not cover the transferred demand\n"
                             "                    WARNING: shared route #7 carries 7 transferred, over its residual 5\n"
                             "Served once:        every customer\n"
                             "Result:             OK\n");
}

struct CheckCase {
    const char* name;
    std::string solution;  // a .sol over P-n16-k8, or the summary file with --summary
    // When empty, x.sol is passed as the solution. Otherwise these arguments take its place and
    // must name the file themselves.
    std::vector<std::string> extra;
    int exit_code;
    std::string expected;  // in standard output (exit 0) or the message after "varno-kit: " (exit 1)
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, ExitCodeAndReason) {
    const CheckCase& c = GetParam();
    ScratchDir dir;
    testing::write_file(dir / "x.sol", c.solution);
    std::vector<std::string> args = with({"check"}, instance_args("P-n16-k8"));
    // A solution operand and --summary are alternatives, so the operand is added just for the
    // cases that bring no arguments of their own.
    if (c.extra.empty()) args.push_back("x.sol");
    args = with(args, c.extra);
    const KitResult run = dir.kit(args);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    // Success is matched on the part of the report under test, a failure on the entire message, so
    // an unexpected extra reason fails the case.
    if (c.exit_code == 0)
        EXPECT_THAT(run.out, HasSubstr(c.expected));
    else
        EXPECT_EQ(run.err, "varno-kit: " + c.expected + "\n");
}

// Customers 2 and 6, with loads 30 and 31, share a route and exceed the capacity of 35. That
// leaves seven routes for eight vehicles, which check accepts in a .sol although sol refuses a
// summary line with seven. The cost line is left out so that each case can add one or do without.
const std::string p16_overloaded =
    "Route #1: 2 6\nRoute #2: 8\nRoute #3: 15 12 10\nRoute #4: 14 5\nRoute #5: 13 9 7\nRoute #6: 11 4\nRoute #7: 3 1\n";

INSTANTIATE_TEST_SUITE_P(
    SolCheck, Check,
    ::testing::Values(
        CheckCase{"infeasible_at_its_cost_passes",
                  p16_overloaded + "Cost 528\n",
                  {},
                  0,
                  "Overload penalty:   100\nComputed cost:      528\nStated cost:        528\nFeasible:           no "
                  "(a route is overloaded)\n"},
        CheckCase{"no_cost", p16_overloaded, {}, 1, "check failed: the solution states no cost"},
        CheckCase{"route_and_transfer",
                  edited(p16_sol, "Transfer customers:", "Transfer customers: 4"),
                  {},
                  1,
                  "check failed: customer 4 is served 2 times; stated cost 450 differs from the computed cost 501"},
        CheckCase{
            "too_many_routes", p16_sol + "Route #9: 1\n", {}, 1, "x.sol:12: 9 routes, but the instance has 8 vehicles"},
        CheckCase{"number_out_of_range",
                  edited(p16_sol, "Route #8: 3 1", "Route #8: 3 1 16"),
                  {},
                  1,
                  "x.sol:8: customer 16 is outside 1..15"},
        CheckCase{"transfer_number_out_of_range",
                  edited(p16_sol, "Transfer customers:", "Transfer customers: 0"),
                  {},
                  1,
                  "x.sol:10: customer 0 is outside 1..15"},
        CheckCase{"summary_line_chosen_by_number",
                  p16_good + "\n" + edited(p16_good, "Cost: 450", "Cost: 9") + "\n",
                  {"--summary", "x.sol", "--line", "1"},
                  0,
                  "Solution:           x.sol line 1 (summary line)\n"},
        CheckCase{"last_summary_line_by_default",
                  p16_good + "\n" + edited(p16_good, "Cost: 450", "Cost: 9") + "\n",
                  {"--summary", "x.sol"},
                  1,
                  "check failed: stated cost 9 differs from the computed cost 450"},
        CheckCase{"summary_transfer_on_no_route",
                  edited(p16_transfers, "0 4 11 ", "0 4 "),
                  {"--summary", "x.sol"},
                  1,
                  "check failed: customer 11 is a transfer customer on no route"},
        CheckCase{"summary_line_out_of_file",
                  p16_good + "\n",
                  {"--summary", "x.sol", "--line", "2"},
                  1,
                  "x.sol: there is no line 2 (the file has 1)"},
        CheckCase{"trace_file_as_summary",
                  "run,generation,seconds,cost,feasible,event\r\n1,1,0.000,450,1,initial\r\n1,5,0.100,450,1,end\r\n",
                  {"--summary", "x.sol"},
                  1,
                  "x.sol:1: a trace file (varno -A 1) holds each run's best cost over time and no solution: take the "
                  "solution from the summary line (--summary output/all_final_output.csv) or a CVRPLIB solution"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SolCheck, TransferCustomerNamedByNoSharedRouteIsRefused) {
    ScratchDir dir;
    // Customer 1 is left out of the shared routes: it can never be transferred.
    testing::write_file(dir / "shared.txt", "2\n0 2 3 4 5 6 7 8 0\n0 9 10 11 12 13 14 15 0\n1\n1\n");
    // Customer 1 also stays on route 8, yet the message expected below names the shared routes and
    // not a double service, so this refusal comes first. Its line number, 10, is that of the
    // transfer customers line.
    testing::write_file(dir / "x.sol", edited(p16_sol, "Transfer customers:", "Transfer customers: 1"));
    const KitResult run = dir.kit({"check", data_path("P-n16-k8.vrp"), "shared.txt", "x.sol"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "varno-kit: x.sol:10: transfer customer 1 is on no shared route\n");
}

// An instance whose sums a solution could carry beyond the solver's ints is
// refused before anything is priced (a load once wrapped to a negative one
// and passed); one just inside the bound prices exactly.
TEST(SolCheck, AnInstanceWhoseSumsCouldOverflowIsRefused) {
    const auto instance = [](const std::string& capacity, const std::vector<std::vector<std::string>>& nodes) {
        std::string text = "NAME : sums\nCOMMENT : (hand-made, No of trucks: 2, Optimal value: 0)\nTYPE : CVRP\n";
        text += "DIMENSION : " + std::to_string(nodes.size()) + "\nEDGE_WEIGHT_TYPE : EUC_2D\nCAPACITY : " + capacity +
                "\nNODE_COORD_SECTION\n";
        for (std::size_t i = 0; i < nodes.size(); ++i)
            text += std::to_string(i + 1) + " " + nodes[i][0] + " " + nodes[i][1] + "\n";
        text += "DEMAND_SECTION\n";
        for (std::size_t i = 0; i < nodes.size(); ++i) text += std::to_string(i + 1) + " " + nodes[i][2] + "\n";
        return text + "EOF\n";
    };
    const struct {
        const char* what;
        std::string instance;
        std::string solution;
        int exit_code;
        std::string expected;  // in standard output (exit 0) or standard error
    } cases[] = {
        {"demand of an int's largest", instance("100", {{"0", "0", "0"}, {"1", "0", "2147483647"}, {"2", "0", "1"}}),
         "Route #1: 1 2\nCost 4\n", 1, "varno-kit: x.vrp:13: Bad instance\n"},
        {"negative demand", instance("10", {{"0", "0", "0"}, {"1", "0", "500"}, {"2", "0", "-495"}}),
         "Route #1: 1 2\nCost 4\n", 1, "varno-kit: x.vrp:14: Bad instance\n"},
        {"capacity beyond an int", instance("99999999999", {{"0", "0", "0"}, {"1", "0", "5"}, {"2", "0", "5"}}),
         "Route #1: 1 2\nCost 4\n", 1, "varno-kit: x.vrp:6: Bad instance\n"},
        {"customers 2e9 apart", instance("100", {{"0", "0", "0"}, {"1e9", "0", "1"}, {"-1e9", "0", "1"}}),
         "Route #1: 1\nRoute #2: 2\nCost 4000000000\n", 1, "varno-kit: x.vrp: Bad instance\n"},
        {"at the bound", instance("5", {{"0", "0", "0"}, {"199999960", "0", "5"}}), "Route #1: 1\nCost 399999920\n", 0,
         "load 5 of 5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        testing::write_file(dir / "x.vrp", c.instance);
        testing::write_file(dir / "shared.txt", "1\n0 1 0\n0\n");
        testing::write_file(dir / "x.sol", c.solution);
        const KitResult run = dir.kit({"check", "x.vrp", "shared.txt", "x.sol"});
        EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
        EXPECT_THAT(c.exit_code == 0 ? run.out : run.err, HasSubstr(c.expected));
    }
}

}  // namespace
}  // namespace varno
