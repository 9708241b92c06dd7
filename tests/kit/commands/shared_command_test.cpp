// varno-kit shared: the file it makes reads back, with varno's own reader,
// to the shipped shared-route files; every refusal names its file and line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "input/shared_routes.h"
#include "kit/kit_run.h"
#include "support/fixtures.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using testing::data_path;
using testing::ScratchDir;

// Runs varno-kit shared and checks both what it writes and what it refuses. For each sample with a
// solution, the generated file and the shipped one go through varno's own reader into ReadBack
// values, which are compared field by field, so layout differences that the reader ignores don't
// matter. One test pins the exact text on standard output. The refusal tests spoil either the
// solution or the instance and compare the complete error message.
struct ReadBack {
    int route_count = 0;
    std::vector<std::vector<int>> routes;
    std::vector<int> residuals;
};

ReadBack read_back(const fs::path& file, int customers_num) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    // A file that can't be opened gives an empty result with route_count 0, which the caller has
    // to tell apart from a real one.
    if (!f) return {};
    const SharedRoutes shared = read_shared_routes(f, customers_num);
    std::fclose(f);
    ReadBack out;
    out.route_count = shared.route_count;
    // Each route is copied from its start and its length, so the result owns its data and stays
    // valid once the reader's structure is gone.
    for (int r = 0; r < shared.route_count; ++r)
        out.routes.emplace_back(shared.route(r), shared.route(r) + shared.route_len[r]);
    out.residuals = shared.route_residual;
    return out;
}

int nodes_of(const std::string& instance) {
    const std::string header = testing::read_file(data_path(instance + ".vrp"));
    // Searching for the colon after the keyword accepts blanks on either side of it, and stoi
    // skips those before the number. The keyword has to be present in the file.
    const std::size_t at = header.find("DIMENSION");
    return std::stoi(header.substr(header.find(':', at) + 1));
}

class EverySample : public ::testing::TestWithParam<std::string> {};

TEST_P(EverySample, OutputReadsBackToTheShippedFile) {
    const std::string name = GetParam();
    ScratchDir dir;
    const testing::KitResult run =
        dir.kit({"shared", data_path(name + ".vrp"), data_path(name + ".sol"), "-o", "made.txt"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // This is the DIMENSION value, depot included: 16 for P-n16-k8, although it has 15 customers.
    // Both files are read with the same number.
    const int n = nodes_of(name);
    const ReadBack made = read_back(dir / "made.txt", n);
    const ReadBack shipped = read_back(data_path(name + "_Gurobi.txt"), n);
    // Without this, two files that both failed to open would compare as equal and the test would
    // pass on nothing.
    ASSERT_GT(shipped.route_count, 0);
    EXPECT_EQ(made.route_count, shipped.route_count);
    // Vector equality makes order count, both of the routes and of the customers within a route.
    EXPECT_EQ(made.routes, shipped.routes);
    EXPECT_EQ(made.residuals, shipped.residuals);
}

// The parameter list comes from the data folder, so a new .sol file becomes a test case without a
// change here; it needs a .vrp and a _Gurobi.txt of the same name beside it. Directory order is
// unspecified, hence the sort, which keeps the order of the tests stable.
std::vector<std::string> samples_with_solutions() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(std::string(VARNO_SOURCE_DIR) + "/data"))
        if (entry.path().extension() == ".sol") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Shared, EverySample, ::testing::ValuesIn(samples_with_solutions()),
                         [](const auto& p) { return testing::instance_test_name(p.param); });

TEST(Shared, WritesToStandardOutputWithoutDashO) {
    ScratchDir dir;
    const testing::KitResult run = dir.kit({"shared", data_path("P-n16-k8.vrp"), data_path("P-n16-k8.sol")});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The text holds the route count, the eight routes with the depot 0 at both ends, then one
    // residual per route in the same order. A residual is the capacity less the load: routes 2 and
    // 6 leave 5 and 4 of 35, so they carry 30 and 31.
    EXPECT_EQ(
        run.out,
        "8\n0 2 0\n0 6 0\n0 8 0\n0 15 12 10 0\n0 14 5 0\n0 13 9 7 0\n0 11 4 0\n0 3 1 0\n5\n4\n7\n2\n5\n6\n5\n0\n");
}

struct BadSolution {
    const char* name;
    std::string solution;  // over P-n16-k8 (15 customers, capacity 35)
    std::string message;   // after "varno-kit: "
};

void PrintTo(const BadSolution& c, std::ostream* os) { *os << c.name; }

class Refused : public ::testing::TestWithParam<BadSolution> {};

TEST_P(Refused, WithOneMessageNamingFileAndLine) {
    ScratchDir dir;
    testing::write_file(dir / "x.sol", GetParam().solution);
    // The solution is passed by its bare name, and the messages are expected to repeat it in that
    // form.
    const testing::KitResult run = dir.kit({"shared", data_path("P-n16-k8.vrp"), "x.sol", "-o", "out.txt"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "varno-kit: " + GetParam().message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(dir / "out.txt")) << "nothing is written for a refused solution";
}

// Covers every customer except 2 and 6, so a case supplies those two, or spoils them, in the lines
// it puts in front.
const std::string p16_tail =
    "Route #3: 8\nRoute #4: 15 12 10\nRoute #5: 14 5\nRoute #6: 13 9 7\nRoute #7: 11 4\nRoute #8: 3 1\n";

// The number after the file name is a line of the file, not a route number, and is absent when no
// single line is at fault, as with a customer in no route. In the capacity case customers 2 and 6
// share a route, and their loads of 30 and 31 make the 61 in the message. The text 6x must be
// refused whole, not read as 6.
INSTANTIATE_TEST_SUITE_P(
    Shared, Refused,
    ::testing::Values(
        BadSolution{"named_twice", "Route #1: 2\nRoute #2: 6 2\n" + p16_tail,
                    "x.sol:2: customer 2 is named twice (first on line 1)"},
        BadSolution{"named_nowhere", "Route #1: 2\n" + p16_tail, "x.sol: customer 6 is in no route"},
        BadSolution{"several_named_nowhere",
                    "Route #1: 2\nRoute #2: 6\nRoute #3: 8\nRoute #4: 15 12 10\nRoute #5: 14 5\n",
                    "x.sol: customers 1, 3, 4, 7, 9, 11, 13 are in no route"},
        BadSolution{"number_too_big", "Route #1: 2 16\nRoute #2: 6\n" + p16_tail,
                    "x.sol:1: customer 16 is outside 1..15"},
        BadSolution{"depot_named", "Route #1: 2\nRoute #2: 0 6\n" + p16_tail, "x.sol:2: customer 0 is outside 1..15"},
        BadSolution{"negative_number", "Route #1: -2\nRoute #2: 6\n" + p16_tail,
                    "x.sol:1: customer -2 is outside 1..15"},
        BadSolution{"route_over_capacity",
                    "Route #1: 2 6\nRoute #2: 8\nRoute #3: 15 12 10\nRoute #4: 14 5\n"
                    "Route #5: 13 9 7\nRoute #6: 11 4\nRoute #7: 3 1\n",
                    "x.sol:1: route #1 carries 61, over the capacity 35"},
        BadSolution{"no_routes", "Cost 450\n", "x.sol: no Route lines: a shared-route file needs at least one route"},
        BadSolution{"empty_file", "", "x.sol: no Route lines: a shared-route file needs at least one route"},
        BadSolution{"unreadable_number", "Route #1: 2\nRoute #2: 6x\n" + p16_tail,
                    "x.sol:2: '6x' is not a customer number"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Shared, InstanceFaultsNameTheInstanceAndLine) {
    ScratchDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {"wrong_type.vrp", "wrong_type.vrp:3: The instance is not for the CVRP problem"},
        {"capacity_zero.vrp", "capacity_zero.vrp:6: Bad instance"},
        {"missing_coordinate.vrp", "missing_coordinate.vrp:10: IO error"},
    };
    // The solution passed is a good one, so the fault reported can only be the instance's. The
    // path is given in full and the message repeats it in full, which is why the expected text is
    // put together from the folder and the short message.
    for (const auto& [file, message] : cases) {
        const std::string path = testing::source_path("tests/fixtures/instances/" + file);
        const testing::KitResult run = dir.kit({"shared", path, data_path("P-n16-k8.sol")});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, "varno-kit: " + testing::source_path("tests/fixtures/instances/") + message + "\n");
    }
    const testing::KitResult missing = dir.kit({"shared", "nowhere.vrp", data_path("P-n16-k8.sol")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err, "varno-kit: nowhere.vrp: cannot open: No such file or directory\n");
}

}  // namespace
}  // namespace varno
