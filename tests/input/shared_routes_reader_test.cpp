#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "input/shared_routes.h"
#include "support/endless_stream.h"
#include "support/fixtures.h"

namespace varno {
namespace {

constexpr int none = SharedRoutes::no_route;

std::FILE* open_file(const std::string& relative) {
    std::FILE* in = std::fopen(testing::source_path(relative).c_str(), "rb");
    if (in == nullptr) ADD_FAILURE() << "missing file " << relative;
    return in;
}

std::FILE* open_fixture(const std::string& name) { return open_file("tests/fixtures/shared/" + name); }

SharedRoutes read_file(const std::string& relative, int customers_num) {
    std::FILE* in = open_file(relative);
    if (in == nullptr) return {};
    SharedRoutes shared = read_shared_routes(in, customers_num);
    std::fclose(in);
    return shared;
}

std::vector<std::vector<int>> routes_of(const SharedRoutes& s) {
    std::vector<std::vector<int>> out;
    for (int r = 0; r < s.route_count; ++r) out.emplace_back(s.route(r), s.route(r) + s.route_len[r]);
    return out;
}

struct WellFormedCase {
    const char* file;
    int customers_num;
    std::vector<std::vector<int>> routes;
    std::vector<int> customer_route;
    std::vector<int> customer_position;
    std::vector<int> route_residual;
};

void PrintTo(const WellFormedCase& c, std::ostream* os) { *os << c.file; }

class WellFormedFile : public ::testing::TestWithParam<WellFormedCase> {};

TEST_P(WellFormedFile, GivesRoutesIndexAndResiduals) {
    const WellFormedCase& c = GetParam();
    const SharedRoutes s = read_file(std::string("tests/fixtures/shared/") + c.file, c.customers_num);
    EXPECT_EQ(s.route_count, static_cast<int>(c.routes.size()));
    EXPECT_EQ(s.customers_num, c.customers_num);
    EXPECT_EQ(routes_of(s), c.routes);
    EXPECT_EQ(s.customer_route, c.customer_route);
    EXPECT_EQ(s.customer_position, c.customer_position);
    EXPECT_EQ(s.route_residual, c.route_residual);
}

// The example file: 2 / 0 1 2 0 / 0 3 0 / 10 / 25. Customers 4 and 5 are named
// by no route and say so.
const std::vector<std::vector<int>> example_routes = {{1, 2}, {3}};
const std::vector<int> example_route = {0, 0, 0, 1, none, none};
const std::vector<int> example_position = {0, 0, 1, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    SharedRoutesReader, WellFormedFile,
    ::testing::Values(WellFormedCase{"example.txt", 6, example_routes, example_route, example_position, {10, 25}},
                      // Leading, trailing and repeated blanks separate like one blank; words
                      // after a residual are ignored.
                      WellFormedCase{"blank_runs.txt", 6, example_routes, example_route, example_position, {10, 25}},
                      // CR LF line ends, and a last line without any line end.
                      WellFormedCase{"crlf.txt", 6, example_routes, example_route, example_position, {10, 25}},
                      // The first and last numbers are dropped whatever they are.
                      WellFormedCase{"end_numbers.txt", 3, {{1, 2}}, {0, 0, 0}, {0, 0, 1}, {7}},
                      // The count and the residuals are read as one integer each: tabs
                      // around them are white space like any other.
                      WellFormedCase{"tabs_around_numbers.txt", 3, {{1, 2}}, {0, 0, 0}, {0, 0, 1}, {7}},
                      // A 0 inside a route takes a place but leaves the depot's entries alone.
                      WellFormedCase{"zero_inside.txt", 4, {{1}, {2, 0, 3}}, {0, 0, 1, 1}, {0, 0, 0, 2}, {5, 6}},
                      // "0 0" is an empty route; customer 2 is named twice and its later
                      // place wins; "0 1 2 0" is the longest line three nodes allow.
                      WellFormedCase{"repeated_and_empty.txt", 3, {{1, 2}, {}, {2}}, {0, 0, 2}, {0, 0, 0}, {4, 5, 6}},
                      // A residual as far from 0 as an instance's sums may go.
                      WellFormedCase{
                          "residuals_at_the_bound.txt", 3, {{1}, {2}}, {0, 0, 1}, {0, 0, 0}, {500000000, -500000000}}),
    [](const auto& test) {
        std::string name = test.param.file;
        return name.substr(0, name.find('.'));
    });

TEST(SharedRoutesReader, ReadsALongLineWhole) {
    const SharedRoutes s = read_file("tests/fixtures/shared/long_line.txt", 200);
    ASSERT_EQ(s.route_count, 1);
    ASSERT_EQ(s.route_len[0], 150);
    for (int k = 0; k < 150; ++k) EXPECT_EQ(s.route(0)[k], k + 1);
    EXPECT_EQ(s.customer_route[150], 0);
    EXPECT_EQ(s.customer_position[150], 149);
    EXPECT_EQ(s.customer_route[151], none);
    EXPECT_EQ(s.route_residual, std::vector<int>{42});
}

// With no routes nothing after the first line is read: the stream is left at
// the start of the second line.
TEST(SharedRoutesReader, NoRoutesReadsOnlyTheFirstLine) {
    for (const char* file : {"zero_routes.txt", "no_number.txt"}) {
        SCOPED_TRACE(file);
        std::FILE* in = open_fixture(file);
        ASSERT_NE(in, nullptr);
        const SharedRoutes s = read_shared_routes(in, 3);
        EXPECT_EQ(s.route_count, 0);
        EXPECT_TRUE(s.route_len.empty());
        EXPECT_TRUE(s.route_residual.empty());
        EXPECT_EQ(s.customer_route, (std::vector<int>{0, none, none}));
        char rest[64] = {};
        ASSERT_NE(std::fgets(rest, sizeof rest, in), nullptr);
        EXPECT_STREQ(rest, "this line is not read\n");
        std::fclose(in);
    }
}

TEST(SharedRoutesReader, ReadsTheSampleDataFile) {
    const SharedRoutes s = read_file("data/P-n16-k8_Gurobi.txt", 16);
    ASSERT_EQ(s.route_count, 8);
    EXPECT_EQ(routes_of(s)[3], (std::vector<int>{15, 12, 10}));
    EXPECT_EQ(s.route_residual, (std::vector<int>{5, 4, 7, 2, 5, 6, 5, 0}));
    for (int c = 1; c < 16; ++c) EXPECT_NE(s.customer_route[c], none) << "customer " << c;
}

struct MalformedCase {
    const char* file;
    int line;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.file; }

class MalformedFile : public ::testing::TestWithParam<MalformedCase> {};

// Every file is read with three nodes (customers 1 and 2).
TEST_P(MalformedFile, StopsWithTheLineWhereTheProblemShows) {
    const MalformedCase& c = GetParam();
    std::FILE* in = open_fixture(c.file);
    ASSERT_NE(in, nullptr);
    try {
        read_shared_routes(in, 3);
        ADD_FAILURE() << "no error for " << c.file;
    } catch (const FatalError& e) {
        EXPECT_EQ(std::string(e.what()), "[ERROR]: Bad shared-route file (line " + std::to_string(c.line) + ").\n");
    }
    std::fclose(in);
}

INSTANTIATE_TEST_SUITE_P(SharedRoutesReader, MalformedFile,
                         ::testing::Values(MalformedCase{"bad_empty.txt", 1},             // no first line at all
                                           MalformedCase{"bad_negative_count.txt", 1},    // -1
                                           MalformedCase{"bad_count_word.txt", 1},        // 2x
                                           MalformedCase{"bad_missing_route.txt", 3},     // file ends in the routes
                                           MalformedCase{"bad_missing_residual.txt", 5},  // file ends in the residuals
                                           MalformedCase{"bad_route_word.txt", 2},        // 0 1 a 0
                                           MalformedCase{"bad_route_fraction.txt", 2},    // 0 1.5 0
                                           MalformedCase{"bad_route_tab.txt", 2},         // a tab does not separate
                                           MalformedCase{"bad_route_one_number.txt", 3},  // 0
                                           MalformedCase{"bad_route_blank_line.txt", 2},  // no number at all
                                           MalformedCase{"bad_route_too_long.txt", 2},  // five numbers for three nodes
                                           MalformedCase{"bad_customer_too_big.txt", 2},     // 3 is not a node
                                           MalformedCase{"bad_customer_negative.txt", 2},    // -1
                                           MalformedCase{"bad_residual_word.txt", 3},        // ten
                                           MalformedCase{"bad_residual_blank_line.txt", 3},  // no number at all
                                           MalformedCase{"bad_residual_overflow.txt", 3},    // beyond int
                                           // beyond what an instance's sums may reach
                                           MalformedCase{"bad_residual_beyond_sums.txt", 3},
                                           MalformedCase{"bad_residual_below_sums.txt", 5}),
                         [](const auto& test) {
                             std::string name = test.param.file;
                             return name.substr(0, name.find('.'));
                         });

// A line without end (a device such as /dev/zero given as the file) is
// refused once it is longer than any a file holds, long before the 256 MiB
// the stream could give.
TEST(SharedRoutesReader, ALineWithoutEndIsRefusedEarly) {
    const struct {
        std::string text;
        char filler;
        int line;
    } cases[] = {{"", '\0', 1}, {"2\n0 1", ' ', 2}, {"1\n0 1 2 0\n", '7', 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        testing::EndlessStream in(c.text, c.filler, std::size_t{1} << 28);
        ASSERT_NE(in.file(), nullptr);
        try {
            read_shared_routes(in.file(), 3);
            ADD_FAILURE() << "accepted";
        } catch (const FatalError& e) {
            EXPECT_EQ(std::string(e.what()), "[ERROR]: Bad shared-route file (line " + std::to_string(c.line) + ").\n");
        }
        EXPECT_LT(in.given(), in.cap() / 4);
    }
}

}  // namespace
}  // namespace varno
