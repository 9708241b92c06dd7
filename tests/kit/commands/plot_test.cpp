// varno-kit plot and convergence: the SVG is well-formed (xmllint), holds one
// path per non-empty route, one marker per customer, one line per run; the map
// of P-n16-k8 is kept as a golden file. After an intended change of the
// drawing, regenerate it with
//   VARNO_UPDATE_GOLDEN=1 ctest --test-dir build -R Plot
// and look at the picture before committing it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/kit_run.h"
#include "support/fixtures.h"
#include "support/text.h"

namespace varno {
namespace {

using testing::count_in_group;
using testing::data_path;
using ::testing::HasSubstr;
using testing::KitResult;
using testing::ScratchDir;

// One map to draw and the element counts its SVG must hold. Customers exclude the depot, so the 32
// nodes of A-n32-k5 give 31. The counts are written by hand for the given solution, so changing a
// solution file means changing its row in the instantiation below.
struct MapCase {
    const char* instance;
    std::string solution;  // path of a CVRPLIB solution
    int customers;
    int nonempty_routes;
    // Checked twice: a transfer customer must have a square marker in the customers group and a
    // line in the ties group.
    int transfer_customers;
    // Kept apart from nonempty_routes because these lines belong to the shared-route file, the
    // second argument of plot, and not to the solution.
    int shared_routes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of MapCase.
// Without it, a failing case would be shown as the raw bytes of the struct.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.instance; }

class Map : public ::testing::TestWithParam<MapCase> {};

TEST_P(Map, HasOnePathPerRouteAndOneMarkerPerCustomer) {
    const MapCase& c = GetParam();
    ScratchDir dir;
    const std::string name = c.instance;
    // The output name is relative and is read back from dir, so the test relies on the command
    // running with the scratch folder as its working directory.
    const KitResult run =
        dir.kit({"plot", data_path(name + ".vrp"), data_path(name + "_Gurobi.txt"), c.solution, "-o", "map.svg"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string errors;
    // Asserted before the counts, since a query on a document that does not parse would say
    // nothing about the drawing.
    ASSERT_TRUE(testing::well_formed_xml(dir / "map.svg", &errors)) << errors;
    EXPECT_EQ(count_in_group(dir / "map.svg", "routes", "path"), c.nonempty_routes);
    // The star counts markers of whatever shape, and the rect count below is a part of it: for
    // P-n16-k8, 15 markers of which 2 are squares.
    EXPECT_EQ(count_in_group(dir / "map.svg", "customers", "*"), c.customers);
    EXPECT_EQ(count_in_group(dir / "map.svg", "customers", "rect"), c.transfer_customers);
    EXPECT_EQ(count_in_group(dir / "map.svg", "ties", "line"), c.transfer_customers);
    EXPECT_EQ(count_in_group(dir / "map.svg", "shared-routes", "polyline"), c.shared_routes);
    EXPECT_EQ(testing::xpath(dir / "map.svg", "count(//*[@id='depot'])"), "1");
}

// The name generator is needed because GoogleTest takes only letters, digits and underscores in
// test names, while the instance names contain hyphens.
INSTANTIATE_TEST_SUITE_P(Plot, Map,
                         ::testing::Values(MapCase{"P-n16-k8", testing::kit_fixture("P-n16-k8-transfers.sol"), 15, 8, 2,
                                                   8},
                                           MapCase{"A-n32-k5", data_path("A-n32-k5.sol"), 31, 5, 0, 5},
                                           MapCase{"X-n200-k36", data_path("X-n200-k36.sol"), 199, 36, 0, 36}),
                         [](const auto& p) { return testing::instance_test_name(p.param.instance); });

// Without -o the SVG goes to standard output, and that text is compared with the golden file
// character by character, so a change in number formatting or element order fails here too.
TEST(Plot, MapOfPn16k8IsUnchanged) {
    ScratchDir dir;
    const KitResult run = dir.kit({"plot", data_path("P-n16-k8.vrp"), data_path("P-n16-k8_Gurobi.txt"),
                                   testing::kit_fixture("P-n16-k8-transfers.sol")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string golden_path = std::string(VARNO_SOURCE_DIR) + "/tests/kit/P-n16-k8.svg";
    const char* update = std::getenv("VARNO_UPDATE_GOLDEN");
    // Only the exact value 1 rewrites the file; unset or anything else goes on to the comparison.
    // The rewriting run ends as skipped rather than passed, because it has compared nothing.
    if (update && std::string(update) == "1") {
        testing::write_file(golden_path, run.out);
        GTEST_SKIP() << "rewrote " << golden_path;
    }
    const std::string expected = testing::read_file(golden_path);
    ASSERT_FALSE(expected.empty()) << "missing " << golden_path << "; run with VARNO_UPDATE_GOLDEN=1";
    EXPECT_EQ(run.out, expected);
    // Holds whatever the golden file says, so regenerating that file cannot carry a wrong cost or
    // route count through.
    EXPECT_THAT(run.out, HasSubstr(">P-n16-k8: cost 459, 8 routes, 2 transfer customers, 1 transfer car</text>"));
}

TEST(Plot, TakesTheSolutionFromASummaryLineToo) {
    ScratchDir dir;
    // In the route field each 0 begins a route, which makes five here, the last one holding
    // customer 24 alone. Customer 24 is also in the transfer list, which is what leaves that route
    // without a path.
    testing::write_file(
        dir / "summary.csv",
        "A-n32-k5(SA),757,763.900000,787,0.051,0.009115,Feasible solution,Cost: 757,0 21 1 31 19 17 13 7 26 0 12 16 30 "
        "27 0 14 18 8 9 22 15 10 25 5 20 0 28 29 11 4 23 3 2 6 0 24 ,Transfer Customers:   1   24   27   29   ,"
        "Transfer_Car_Number: 1,\n");
    const KitResult run = dir.kit({"plot", data_path("A-n32-k5.vrp"), data_path("A-n32-k5_Gurobi.txt"), "--summary",
                                   "summary.csv", "-o", "map.svg"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_TRUE(testing::well_formed_xml(dir / "map.svg"));
    // The fifth route stores only a transfer customer: its path is empty.
    EXPECT_EQ(count_in_group(dir / "map.svg", "routes", "path"), 4);
    // Customer 24 still gets its square although its route has no path, so the four squares are
    // customers 1, 24, 27 and 29.
    EXPECT_EQ(count_in_group(dir / "map.svg", "customers", "rect"), 4);
    EXPECT_THAT(testing::read_file(dir / "map.svg"),
                HasSubstr("A-n32-k5: cost 757, 4 routes, 4 transfer customers, 1 transfer car"));
}

// A customer no route serves is drawn hollow and says so.
TEST(Plot, DrawsACustomerNoRouteServesHollow) {
    ScratchDir dir;
    // The seven routes serve 13 of the 15 customers; 1 and 3 are in none of them. The two hollow
    // markers expected below are these.
    testing::write_file(dir / "p.sol",
                        "Route #1: 2 \nRoute #2: 6 \nRoute #3: 8 \nRoute #4: 15 12 10 \nRoute #5: 14 5 \n"
                        "Route #6: 13 9 7 \nRoute #7: 11 4 \nCost 450\n");
    const KitResult run = dir.kit({"plot", data_path("P-n16-k8.vrp"), data_path("P-n16-k8_Gurobi.txt"),
                                   (dir / "p.sol").string(), "-o", "map.svg"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(testing::xpath(dir / "map.svg", "count(//*[@class='unserved-customer'])"), "2");
    // Unserved customers remain in the customers group, so the total is still 15 and not 13.
    EXPECT_EQ(count_in_group(dir / "map.svg", "customers", "*"), 15);
    EXPECT_THAT(testing::read_file(dir / "map.svg"), HasSubstr("<title>customer 1, demand 19, not served</title>"));
}

// Customer numbers are written while they stay readable: up to 100 customers.
TEST(Plot, NumbersTheCustomersOfSmallMapsOnly) {
    // M-n101-k10 has exactly 100 customers and so sits on the limit itself, which must still be
    // numbered; X-n200-k36 with 199 is beyond it.
    const struct {
        const char* instance;
        const char* numbers;
    } cases[] = {{"M-n101-k10", "100"}, {"X-n200-k36", "0"}};
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string name = c.instance;
        const KitResult run = dir.kit({"plot", data_path(name + ".vrp"), data_path(name + "_Gurobi.txt"),
                                       data_path(name + ".sol"), "-o", "map.svg"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // An XPath count is 0 both for an empty group and for one that is not there, so this does
        // not tell the two apart.
        EXPECT_EQ(testing::xpath(dir / "map.svg", "count(//*[@id='customer-numbers']/*)"), c.numbers) << name;
    }
}

// A run file as varno writes it: three invocations of A-n32-k5, the last one
// stopped in its third run.
std::string run_file() {
    // Builds the text of one run: its header, one line per temperature level, and the totals line
    // only if the run is complete. The absent totals line is what makes a run count as stopped.
    const auto run = [](const std::vector<int>& costs, bool complete) {
        std::string text =
            "\nfilename: ,A-n32-k5(SA),\nstart_temperature= 1.000000,coolingRate= 0.950000,maxIterations= "
            "3,Temperature No Updatae= 2\n";
        for (int cost : costs) text += "temperature= 0.950000,best_solution=" + std::to_string(cost) + ",time=0.004,\n";
        if (complete)
            text +=
                "Total_Time :, 1, ms,Total_Time :, 0.001000, s,Total_generation :, 13,avg once generation=, 0.000077, "
                "s\n\n";
        return text;
    };
    std::string text;
    // Twenty complete runs make the first two invocations of ten runs each, and the three runs
    // added below make the third. Those three have 1, 4 and 2 levels, so the last invocation
    // covers a single-level run, an ordinary one and a stopped one.
    for (int k = 0; k < 20; ++k) text += run({830 - k, 800 - k, 790 - k}, true);
    text += run({900}, true) + run({850, 840, 830, 820}, true) + run({870, 860}, false);
    return text;
}

TEST(Convergence, DrawsOneLinePerRunOfTheLastInvocation) {
    ScratchDir dir;
    testing::write_file(dir / "A-n32-k5_output_file.csv", run_file());
    const KitResult run = dir.kit({"convergence", "A-n32-k5_output_file.csv", "-o", "c.svg"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string errors;
    ASSERT_TRUE(testing::well_formed_xml(dir / "c.svg", &errors)) << errors;
    EXPECT_EQ(count_in_group(dir / "c.svg", "runs", "polyline"), 3);
    EXPECT_EQ(count_in_group(dir / "c.svg", "legend", "text"), 3);
    const std::string svg = testing::read_file(dir / "c.svg");
    EXPECT_THAT(svg, HasSubstr(">A-n32-k5: best cost per temperature level, invocation 3 of 3 (3 runs)</text>"));
    EXPECT_THAT(svg, HasSubstr(">Temperature level</text>"));
    EXPECT_THAT(svg, HasSubstr(">Best cost</text>"));
    EXPECT_THAT(svg, HasSubstr(">run 3 (stopped)</text>"));
    // The one-level run is drawn as a dot: its single point twice.
    const std::string dot = testing::xpath(dir / "c.svg", "string(//*[@class='run'][1]/@points)");
    // The points are pairs separated by a blank. The assertion is needed because without a blank
    // both substr calls below would return the whole string, and the comparison would pass on a
    // single point.
    const std::size_t blank = dot.find(' ');
    ASSERT_NE(blank, std::string::npos) << dot;
    EXPECT_EQ(dot.substr(0, blank), dot.substr(blank + 1));

    // Choosing the first invocation shows that the default is the last one and that the run count
    // follows the choice: 10 here against 3 above.
    const KitResult first = dir.kit({"convergence", "A-n32-k5_output_file.csv", "--invocation", "1"});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("invocation 1 of 3 (10 runs)"));

    // One past the last invocation, which are numbered from 1. The message is compared whole, so
    // nothing else may appear on standard error.
    const KitResult beyond = dir.kit({"convergence", "A-n32-k5_output_file.csv", "--invocation", "4"});
    EXPECT_EQ(beyond.exit_code, 1);
    EXPECT_EQ(beyond.err, "varno-kit: A-n32-k5_output_file.csv: there is no invocation 4: the file holds 3\n");
}

TEST(Convergence, DrawsTheRunFileOfARealInvocation) {
    ScratchDir dir;
    // Must come first, since it writes the run file under output/ in the scratch folder that
    // convergence then reads. The file comes from varno itself, so the hand-written layout of
    // run_file() is not the only one tested.
    const KitResult solve = dir.varno(
        {"-c", "1", "-f", data_path("P-n16-k8.vrp"), "-F", data_path("P-n16-k8_Gurobi.txt"), "-I", "3", "-U", "2"});
    ASSERT_EQ(solve.exit_code, 0);
    const KitResult run = dir.kit({"convergence", "output/P-n16-k8_output_file.csv", "-o", "c.svg"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_TRUE(testing::well_formed_xml(dir / "c.svg"));
    EXPECT_EQ(count_in_group(dir / "c.svg", "runs", "polyline"), 10);
    EXPECT_EQ(count_in_group(dir / "c.svg", "legend", "text"), 10);
}

TEST(Convergence, DrawsATraceFileAsBestCostOverTime) {
    ScratchDir dir;
    // Run 1 starts infeasible at 900 and becomes feasible with 800 at 0.2 s; run 2 is feasible
    // from its first row and never improves. Each run closes with an end row that repeats its best
    // cost.
    testing::write_file(dir / "A-n32-k5_trace.csv",
                        "run,generation,seconds,cost,feasible,event\n"
                        "1,1,0.010,900,0,initial\n1,3,0.200,800,1,improved\n1,9,0.500,790,1,improved\n"
                        "1,12,0.800,790,1,end\n"
                        "2,1,0.020,850,1,initial\n2,6,0.400,850,1,end\n");
    const KitResult run = dir.kit({"convergence", "A-n32-k5_trace.csv", "-o", "t.svg"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string errors;
    ASSERT_TRUE(testing::well_formed_xml(dir / "t.svg", &errors)) << errors;
    // Selected by class because the runs group also holds the dashed infeasible part: two run
    // lines and one dashed piece, where a plain count of the children would mix them.
    EXPECT_EQ(testing::xpath(dir / "t.svg", "count(//*[@id='runs']/*[@class='run'])"), "2");
    // Run 1's best is infeasible until 0.2 s: dashed up to there.
    EXPECT_EQ(testing::xpath(dir / "t.svg", "count(//*[@id='runs']/*[@class='infeasible'])"), "1");
    EXPECT_EQ(count_in_group(dir / "t.svg", "legend", "text"), 2);
    const std::string svg = testing::read_file(dir / "t.svg");
    EXPECT_THAT(svg, HasSubstr(">A-n32-k5: best cost over time (2 runs)</text>"));
    EXPECT_THAT(svg, HasSubstr(">Time (s)</text>"));
    // Run 2 is one step: 850 from 0.02 s to its end at 0.4 s.
    EXPECT_EQ(testing::split(testing::xpath(dir / "t.svg", "string(//*[@class='run'][2]/@points)"), " ").size(), 2u);

    const KitResult chosen = dir.kit({"convergence", "A-n32-k5_trace.csv", "--invocation", "1"});
    EXPECT_EQ(chosen.exit_code, 1);
    EXPECT_THAT(chosen.err, HasSubstr("--invocation is for output files"));
    testing::write_file(dir / "cut_trace.csv", "run,generation,seconds,cost,feasible,event\n1,1,0.010,900,1,initial\n");
    const KitResult cut = dir.kit({"convergence", "cut_trace.csv"});
    EXPECT_EQ(cut.exit_code, 1);
    EXPECT_EQ(cut.err, "varno-kit: cut_trace.csv:2: run 1 has no end row: the file is cut short\n");
}

TEST(Convergence, RefusesFilesWithNothingToDraw) {
    ScratchDir dir;
    testing::write_file(dir / "empty.csv", "\n\n");
    testing::write_file(dir / "cut.csv", "\nfilename: ,A-n32-k5(SA),\n");
    testing::write_file(dir / "other.csv", "best,mean\n1,2\n");
    // The messages are compared whole, so each refusal must be a single line with its file name.
    // No file called missing.csv is written above, and the end of its message is the system's own
    // error text.
    const std::pair<const char*, const char*> cases[] = {
        {"empty.csv", "varno-kit: empty.csv: no runs in the file\n"},
        {"cut.csv", "varno-kit: cut.csv:2: invocation 1 has no temperature level to draw\n"},
        {"other.csv", "varno-kit: other.csv:1: a line before the first 'filename:' line\n"},
        {"missing.csv", "varno-kit: missing.csv: cannot open: No such file or directory\n"},
    };
    for (const auto& [file, message] : cases) {
        const KitResult run = dir.kit({"convergence", file});
        EXPECT_EQ(run.exit_code, 1) << file;
        EXPECT_EQ(run.err, message);
    }
}

}  // namespace
}  // namespace varno
