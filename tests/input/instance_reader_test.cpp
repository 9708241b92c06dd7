#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "input/instance.h"
#include "support/endless_stream.h"
#include "support/fixtures.h"

namespace varno {
namespace {

// When error is not empty, instance holds only what was filled before the failure, so the tests
// that look into it first assert an empty error.
struct ReadOutcome {
    std::string console;
    std::string error;  // empty when the file was read
    Instance instance;
};

// Reads an instance as start-up does: header, sections, distances.
ReadOutcome read_instance(const std::string& path, int fleet = 0) {
    ReadOutcome out;
    std::FILE* in = std::fopen(path.c_str(), "r");
    if (in == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return out;
    }
    OutputFile console = OutputFile::memory();
    try {
        read_header(in, out.instance.header, &console, fleet);
        read_sections(in, out.instance);
        build_distance_matrix(out.instance);
    } catch (const FatalError& e) {
        out.error = e.what();
    }
    out.console = console.take_text();
    std::fclose(in);
    return out;
}

std::string fixture(const std::string& name) { return testing::source_path("tests/fixtures/instances/" + name); }

// The parsed count is separate from the two values because they can disagree: a comment without
// numbers parses 0 items, yet the vehicle count can still be 2.
std::string header_lines(int parsed, int vehicles, int best) {
    return "Parsed " + std::to_string(parsed) + " items.\nheader->vehicles_num=" + std::to_string(vehicles) +
           "\nheader->best_solution_value=" + std::to_string(best) + "\n";
}

// The error only points at its text, so the strings behind the c_str() pointers must outlive the
// table.
struct ConsoleCase {
    const char* file;
    std::string console;
    const char* error;
};

// The expected console shows where each bad file is given up: zero_vehicles.vrp ends after the
// parsed line, dimension_one.vrp after the best value, and capacity_zero.vrp only after the
// customer count.
TEST(InstanceReader, ConsoleLinesAndErrorsInFileOrder) {
    const std::string comment = header_lines(2, 2, 20);
    const std::string bad = "[ERROR]: Bad instance.\n";
    const std::string io = "[ERROR]: IO error.\n";
    const ConsoleCase cases[] = {
        {"tiny.vrp", header_lines(2, 2, 40) + "header->customers_num=5\n", ""},
        // the TYPE check comes before the DIMENSION line is looked at
        {"wrong_type.vrp", comment, "[ERROR]: The instance is not for the CVRP problem.\n"},
        {"wrong_edge_weight.vrp", comment + "header->customers_num=3\n",
         "[ERROR]: Only instances using EUC_2D are supported.\n"},
        {"six_lines.vrp", comment + "header->customers_num=3\n", bad.c_str()},
        // no parenthesised part: the vehicle count comes from the NAME line
        {"comment_without_numbers.vrp", header_lines(0, 2, 0) + "header->customers_num=3\n", ""},
        {"name_without_vehicles.vrp", "Parsed 0 items.\n", bad.c_str()},
        {"zero_vehicles.vrp", "Parsed 2 items.\n", bad.c_str()},
        {"dimension_one.vrp", comment, bad.c_str()},
        {"capacity_zero.vrp", comment + "header->customers_num=3\n", bad.c_str()},
        {"capacity_without_number.vrp", comment + "header->customers_num=3\n", bad.c_str()},
        {"long_comment.vrp", header_lines(2, 3, 77) + "header->customers_num=3\n", ""},
        {"ends_before_demands.vrp", comment + "header->customers_num=3\n", io.c_str()},
        {"missing_coordinate.vrp", comment + "header->customers_num=3\n", io.c_str()},
        {"missing_demand.vrp", comment + "header->customers_num=3\n", io.c_str()},
        {"crlf_tabs.vrp", header_lines(0, 4, 0) + "header->customers_num=3\n", ""},
        // "nan" reads as a coordinate but gives no distance
        {"coordinate_not_a_number.vrp", comment + "header->customers_num=3\n", bad.c_str()},
    };
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.file);
        const ReadOutcome out = read_instance(fixture(c.file));
        EXPECT_EQ(out.console, c.console);
        EXPECT_EQ(out.error, c.error);
    }
}

TEST(InstanceReader, FillsHeaderCustomersAndDistances) {
    const ReadOutcome out = read_instance(fixture("tiny.vrp"));
    // Stops the test here on a failed read, since the lines below index into customers and dist.
    ASSERT_EQ(out.error, "");
    const Header& h = out.instance.header;
    EXPECT_EQ(h.capacity, 10);
    EXPECT_EQ(h.vehicles_num, 2);
    EXPECT_EQ(h.customers_num, 5);
    EXPECT_EQ(h.best_solution_value, 40);
    ASSERT_EQ(out.instance.customers.size(), 5u);
    // Indexes start at 0 and ids at 1, so index 4 holds id 5; customers_num counts every node, the
    // one at index 0 included.
    const Customer& last = out.instance.customers[4];
    EXPECT_EQ(last.id, 5);
    EXPECT_EQ(last.demand, 6);
    EXPECT_DOUBLE_EQ(last.x, 3.0);
    EXPECT_DOUBLE_EQ(last.y, -4.0);
    // nodes 1 (3,4) and 3 (-3,-4) are the farthest pair
    const int expected[5][5] = {{0, 5, 5, 5, 5},   //
                                {5, 0, 6, 10, 8},  //
                                {5, 6, 0, 8, 10},  //
                                {5, 10, 8, 0, 6},  //
                                {5, 8, 10, 6, 0}};
    ASSERT_EQ(out.instance.dist.rows(), 5);
    ASSERT_EQ(out.instance.dist.cols(), 5);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(out.instance.dist(i, j), expected[i][j]) << i << "," << j;
    // Half of 10, the largest entry in the matrix.
    EXPECT_EQ(compute_transfer_cost_once(out.instance), 5);
}

// A fleet given (-V) is the one the header shows and the solutions route;
// the file's own is kept to tell whether it differs, and a file that gives
// none, or a useless one, is read with it.
TEST(InstanceReader, AGivenFleetTakesThePlaceOfTheFilesOwn) {
    const struct {
        const char* file;
        int fleet;
        int used;
        int read;
    } cases[] = {
        {"tiny.vrp", 5, 5, 2},       // the COMMENT's 2
        {"tiny.vrp", 2, 2, 2},       // the file's own
        {"crlf_tabs.vrp", 1, 1, 4},  // the NAME's k
        {"name_without_vehicles.vrp", 3, 3, 0},
        {"zero_vehicles.vrp", 3, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.fleet));
        const ReadOutcome out = read_instance(fixture(c.file), c.fleet);
        EXPECT_EQ(out.error, "");
        EXPECT_EQ(out.instance.header.vehicles_num, c.used);
        EXPECT_EQ(out.instance.header.vehicles_read, c.read);
        EXPECT_NE(out.console.find("header->vehicles_num=" + std::to_string(c.used) + "\n"), std::string::npos);
    }
    // Without one, the file's own is both.
    const ReadOutcome plain = read_instance(fixture("tiny.vrp"));
    EXPECT_EQ(plain.instance.header.vehicles_num, 2);
    EXPECT_EQ(plain.instance.header.vehicles_read, 2);
}

TEST(InstanceReader, DemandsGoToNodesByPositionNotByNumber) {
    const ReadOutcome out = read_instance(fixture("demands_out_of_order.vrp"));
    ASSERT_EQ(out.error, "");
    std::vector<int> demands;
    for (const Customer& c : out.instance.customers) demands.push_back(c.demand);
    // The demand of 0 ends up at index 1, not at index 0: the order of the demand lines decides,
    // whatever numbers they carry.
    EXPECT_EQ(demands, (std::vector<int>{30, 0, 40, 20}));
}

TEST(InstanceReader, CrlfLineEndsAndTabsAreTolerated) {
    const ReadOutcome out = read_instance(fixture("crlf_tabs.vrp"));
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.instance.header.capacity, 12);
    ASSERT_EQ(out.instance.customers.size(), 3u);
    EXPECT_DOUBLE_EQ(out.instance.customers[2].x, -2.0);
    EXPECT_DOUBLE_EQ(out.instance.customers[2].y, 0.5);
    EXPECT_EQ(out.instance.customers[1].demand, 7);
    EXPECT_EQ(out.instance.customers[2].demand, 11);
    EXPECT_EQ(out.instance.distance(0, 1), 5);
}

// If the rest of an overlong comment were taken for the next line, each later line would be read
// in the wrong role and the capacity and demands would not match.
TEST(InstanceReader, LongCommentKeepsTheFollowingLinesInTheirRoles) {
    const ReadOutcome out = read_instance(fixture("long_comment.vrp"));
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(out.instance.header.capacity, 10);
    EXPECT_EQ(out.instance.customers[2].demand, 5);
}

TEST(InstanceReader, GeneratedInstanceTakesItsFleetFromTheName) {
    const ReadOutcome out = read_instance(testing::source_path("data/X-n101-k25.vrp"));
    ASSERT_EQ(out.error, "");
    const Header& h = out.instance.header;
    EXPECT_EQ(h.vehicles_num, 25);
    EXPECT_EQ(h.customers_num, 101);
    EXPECT_EQ(h.capacity, 206);
    // 0 stands for no known best value, as with the comment that holds no numbers.
    EXPECT_EQ(h.best_solution_value, 0);
    ASSERT_EQ(out.instance.customers.size(), 101u);
    EXPECT_DOUBLE_EQ(out.instance.customers[0].x, 365.0);
    EXPECT_DOUBLE_EQ(out.instance.customers[100].y, 750.0);
    EXPECT_EQ(out.instance.customers[1].demand, 38);
    EXPECT_EQ(out.instance.customers[100].demand, 35);
}

// Sets only the customer count and the coordinates; ids and demands are 0, so it suits distance
// and transfer cost checks only.
Instance instance_at(const std::vector<std::pair<double, double>>& points) {
    Instance inst;
    inst.header.customers_num = static_cast<int>(points.size());
    for (const auto& [x, y] : points) inst.customers.push_back(Customer{0, 0, x, y});
    build_distance_matrix(inst);
    return inst;
}

TEST(DistanceMatrix, RoundsToTheNearestIntegerWithHalvesUp) {
    struct Case {
        double x;
        double y;
        int distance;
    };
    // The decimal pairs are exactly a whole number and a half apart on paper.
    // In doubles, rounding both squares before the sum and fusing one of them
    // into it round to different sides of the half, so a build that fuses
    // them reads another distance here and draws differently from then on.
    const Case cases[] = {{3, 4, 5},        {1, 1, 1},          {1.5, 2, 3},       {-6, 8, 10},
                          {0.3, 0.4, 1},    {0.2, 0.2, 0},      {8.7, 11.6, 15},   {11.6, 8.7, 15},
                          {33.3, 44.4, 56}, {55.3, 189.6, 197}, {189.6, 55.3, 197}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const Instance inst = instance_at({{0, 0}, {c.x, c.y}});
        EXPECT_EQ(inst.distance(0, 1), c.distance);
        EXPECT_EQ(inst.distance(1, 0), c.distance);
        EXPECT_EQ(inst.distance(0, 0), 0);
        EXPECT_EQ(inst.distance(1, 1), 0);
    }
}

TEST(DistanceMatrix, DistanceThatIsNoIntIsABadInstance) {
    // The largest distance that still fits an int is accepted; half a unit more would round up to
    // 2147483648.
    EXPECT_EQ(instance_at({{0, 0}, {2147483647.0, 0}}).distance(0, 1), INT_MAX);
    const double inf = std::numeric_limits<double>::infinity();
    for (const double x : {2147483647.5, 1e300, -1e300, inf, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(x);
        try {
            // The bad point comes last, so the pair before it has a valid distance and the error
            // can only come from a pair with the third point.
            instance_at({{0, 0}, {5, 5}, {x, 0}});
            ADD_FAILURE() << "accepted";
        } catch (const FatalError& e) {
            EXPECT_STREQ(e.what(), "[ERROR]: Bad instance.\n");
        }
    }
    // the coordinates themselves are numbers, their differences are not
    EXPECT_THROW(instance_at({{-1e300, 0}, {1e300, 0}}), FatalError);
    // Equal infinities subtract to NaN, not to 0, so two identical points still have no distance.
    EXPECT_THROW(instance_at({{0, -inf}, {0, -inf}}), FatalError);
}

TEST(DistanceMatrix, TransferCarCostsHalfTheLongestDistanceRoundedUp) {
    // the longest pair is the last one considered in the first case and not
    // a pair with the depot in the second
    EXPECT_EQ(compute_transfer_cost_once(instance_at({{0, 0}, {50, 0}, {101, 0}})), 51);
    // The longest pair is 60 to -41, 101 apart, giving 50.5 and so 51; looking only at distances
    // from the first point would find 60 and give 30.
    EXPECT_EQ(compute_transfer_cost_once(instance_at({{0, 0}, {60, 0}, {-41, 0}})), 51);
    EXPECT_EQ(compute_transfer_cost_once(instance_at({{0, 0}, {100, 0}})), 50);
    // Points that coincide are valid and cost nothing.
    EXPECT_EQ(compute_transfer_cost_once(instance_at({{0, 0}, {0, 0}})), 0);
}

// An instance in the file format: the depot and customers as (x, y, demand),
// with the given CAPACITY and DIMENSION words.
std::string instance_file_text(const std::string& capacity, const std::vector<std::vector<std::string>>& nodes,
                               const std::string& dimension = "") {
    std::string text = "NAME : sums\nCOMMENT : (hand-made, No of trucks: 2, Optimal value: 0)\nTYPE : CVRP\n";
    text += "DIMENSION : " + (dimension.empty() ? std::to_string(nodes.size()) : dimension) + "\n";
    text += "EDGE_WEIGHT_TYPE : EUC_2D\nCAPACITY : " + capacity + "\nNODE_COORD_SECTION\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
        text += std::to_string(i + 1) + " " + nodes[i][0] + " " + nodes[i][1] + "\n";
    text += "DEMAND_SECTION\n";
    for (std::size_t i = 0; i < nodes.size(); ++i) text += std::to_string(i + 1) + " " + nodes[i][2] + "\n";
    return text + "DEPOT_SECTION\n1\n-1\nEOF\n";
}

// The error of reading the text as every reader of instances does; empty
// when it is read.
std::string read_error(std::string text) {
    std::FILE* in = ::fmemopen(text.data(), text.size(), "r");
    if (in == nullptr) return "fmemopen failed";
    Instance instance;
    std::string error;
    try {
        read_header(in, instance.header, nullptr);
        read_sections(in, instance);
        build_distance_matrix(instance);
        check_sums(instance);
    } catch (const FatalError& e) {
        error = e.what();
    }
    std::fclose(in);
    return error;
}

// Every sum a solution is made of stays an int: the longest routes could be
// (each node's farthest neighbour once, the depot's once per customer), a
// transfer car per capacity's worth of demand at half the longest distance,
// and the overload penalty of 100 stay within 500000000, and so do the
// capacity and the total demand. A negative demand is refused too.
TEST(InstanceReader, SumsThatCouldOverflowMakeABadInstance) {
    const std::string bad = "[ERROR]: Bad instance.\n";
    const struct {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"customers 2e9 apart", instance_file_text("100", {{"0", "0", "0"}, {"1e9", "0", "1"}, {"-1e9", "0", "1"}}), bad},
        // 2 x 199999960 + 99999980 + 100: the bound itself
        {"routes at the bound", instance_file_text("5", {{"0", "0", "0"}, {"199999960", "0", "5"}}), ""},
        {"routes one beyond", instance_file_text("5", {{"0", "0", "0"}, {"199999961", "0", "5"}}), bad},
        // 2 x 2 + 499999896 cars of price 1 + 100
        {"cars at the bound", instance_file_text("1", {{"0", "0", "0"}, {"2", "0", "499999896"}}), ""},
        {"cars one beyond", instance_file_text("1", {{"0", "0", "0"}, {"2", "0", "499999897"}}), bad},
        {"demand at the bound", instance_file_text("500000000", {{"0", "0", "0"}, {"1", "0", "500000000"}}), ""},
        {"demands beyond in total",
         instance_file_text("500000000", {{"0", "0", "0"}, {"1", "0", "250000000"}, {"1", "0", "250000001"}}), bad},
        {"demand of an int's largest", instance_file_text("100", {{"0", "0", "0"}, {"1", "0", "2147483647"}}), bad},
        {"demand beyond an int", instance_file_text("100", {{"0", "0", "0"}, {"1", "0", "99999999999"}}), bad},
        {"negative demand", instance_file_text("10", {{"0", "0", "0"}, {"1", "0", "500"}, {"2", "0", "-495"}}), bad},
        {"negative depot demand", instance_file_text("10", {{"0", "0", "-1"}, {"1", "0", "5"}}), bad},
        {"no demand", instance_file_text("10", {{"0", "0", "0"}, {"1", "0", "0"}}), ""},
        {"capacity beyond the bound", instance_file_text("500000001", {{"0", "0", "0"}, {"1", "0", "1"}}), bad},
        {"capacity beyond an int", instance_file_text("99999999999", {{"0", "0", "0"}, {"1", "0", "1"}}), bad},
        {"capacity wrapping to a small one", instance_file_text("4294967396", {{"0", "0", "0"}, {"1", "0", "1"}}), bad},
        {"dimension beyond an int", instance_file_text("10", {{"0", "0", "0"}, {"1", "0", "1"}}, "4294967298"), bad},
        // every customer must be within the generator's draws (0..32767)
        {"dimension beyond the draws", instance_file_text("10", {{"0", "0", "0"}, {"1", "0", "1"}}, "32770"), bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_error(c.text), c.error);
    }
}

// Input without end (a device such as /dev/zero given as the instance) is
// refused once a line or the skip to the demands is longer than any a file
// holds, long before the 256 MiB the stream could give.
TEST(InstanceReader, InputWithoutEndIsRefusedEarly) {
    const std::string header = "NAME : x\nCOMMENT : (x, No of trucks: 2, Optimal value: 0)\nTYPE : CVRP\n";
    const std::string sections = "DIMENSION : 3\nEDGE_WEIGHT_TYPE : EUC_2D\nCAPACITY : 10\nNODE_COORD_SECTION\n";
    const struct {
        const char* what;
        std::string text;
        char filler;
        std::string error;
    } cases[] = {
        {"a NAME line of zero bytes", "", '\0', "[ERROR]: Bad instance.\n"},
        {"a COMMENT line without end", "NAME : x\nCOMMENT : ", 'x', "[ERROR]: Bad instance.\n"},
        {"no end to the last coordinate line", header + sections + "1 0 0\n2 1 0\n3 2 0", ' ', "[ERROR]: IO error.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::EndlessStream in(c.text, c.filler, std::size_t{1} << 28);
        ASSERT_NE(in.file(), nullptr);
        Instance instance;
        std::string error;
        try {
            read_header(in.file(), instance.header, nullptr);
            read_sections(in.file(), instance);
        } catch (const FatalError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_LT(in.given(), in.cap() / 4);
    }
}

}  // namespace
}  // namespace varno
