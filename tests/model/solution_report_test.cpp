/*
 * Checks the text block that reports a solution, byte for byte, in its console form and its file
 * form. Each case builds a record, sets the reported fields by hand and compares what both
 * printers write into in-memory output with literal text. Nothing is evaluated, so the block must
 * show the record's fields just as they stand. The two forms differ in the blank line that the
 * console puts after the cost.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/solution_report.h"
#include "support/fixtures.h"

namespace varno {
namespace {

using testing::make_problem;
using testing::make_solution;
using Routes = std::vector<std::vector<int>>;

// Prints into memory instead of the terminal and hands back the text, so that it can be compared
// as a string.
std::string console_block(const Solution& s, int route_count, int customers_num) {
    OutputFile console = OutputFile::memory();
    print_solution(console, s, route_count, customers_num);
    return console.take_text();
}

std::string file_block(const Solution& s, int route_count, int customers_num) {
    OutputFile file = OutputFile::memory();
    // These are 7 characters, which substr(7) below cuts off again. A printer that started over at
    // the beginning of the file would lose them, and the comparison would fail.
    file.write("before\n");  // the block goes where the file stands
    fprint_solution(file, s, route_count, customers_num);
    return file.take_text().substr(7);
}

// One record and its two expected texts. The cases fill it by position, and feasible, cost and
// cars are all ints, so a changed order would still compile.
struct BlockCase {
    const char* name;
    // Counts the depot too: 4 means customers 1 to 3.
    int customers_num;
    Routes routes;
    std::vector<int> transfers;
    int feasible;
    int cost;
    int cars;
    const char* console;
    const char* file;
};

// Shows a failing case by its name instead of the bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class SolutionBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(SolutionBlock, IsWrittenByteForByte) {
    const BlockCase& c = GetParam();
    // Places and demands are mere filler, since the block takes nothing from them; only the number
    // of nodes has to fit the customers in the routes.
    std::vector<testing::Node> nodes(static_cast<std::size_t>(c.customers_num), testing::Node{0, 0, 1});
    auto tp = make_problem(nodes, 10, static_cast<int>(c.routes.size()), {}, {});
    SolutionPool pool(c.customers_num, static_cast<int>(c.routes.size()), tp->shared);
    Solution* s = make_solution(pool, c.routes, c.transfers);
    // Set directly instead of through evaluate, which lets a case ask for values no route would
    // give, such as a cost of -5, or an infeasible record whose load of 4 is well within the
    // capacity of 10.
    s->feasible = c.feasible;
    s->cost = c.cost;
    s->Transfer_Car_Number = c.cars;
    const int route_count = static_cast<int>(c.routes.size());

    // The record is only read by the printers, so both forms can be taken from the same one.
    EXPECT_EQ(console_block(*s, route_count, c.customers_num), c.console);
    EXPECT_EQ(file_block(*s, route_count, c.customers_num), c.file);
    release_solution(pool, s);
}

// Vehicles are numbered from 1 although routes count from 0. One blank follows each customer on a
// vehicle line, but three follow the label and each number in the transfer list, so a single
// transfer customer 1 gives three blanks, 1 and three blanks. These trailing blanks are part of
// the expected text and must survive any reformatting of the literals.
INSTANTIATE_TEST_SUITE_P(
    SolutionReport, SolutionBlock,
    ::testing::Values(BlockCase{"Sample",
                                4,
                                {{3, 1}, {2}},
                                {1},
                                1,
                                57,
                                1,
                                "Feasible solution\nCost: 57\n\nVehicle #1: 3 1 \nVehicle #2: 2 \n"
                                "Transfer Customers:   1   \nTransfer_Car_Number: 1\n",
                                "Feasible solution\nCost: 57\nVehicle #1: 3 1 \nVehicle #2: 2 \n"
                                "Transfer Customers:   1   \nTransfer_Car_Number: 1\n"},
                      // An empty route keeps its line; no transfer customers leaves the
                      // label with its blanks alone.
                      BlockCase{"InfeasibleWithAnEmptyRoute",
                                5,
                                {{}, {4, 2, 3, 1}, {}},
                                {},
                                0,
                                1234,
                                0,
                                "Infeasible solution\nCost: 1234\n\nVehicle #1: \nVehicle #2: 4 2 3 1 \nVehicle #3: \n"
                                "Transfer Customers:   \nTransfer_Car_Number: 0\n",
                                "Infeasible solution\nCost: 1234\nVehicle #1: \nVehicle #2: 4 2 3 1 \nVehicle #3: \n"
                                "Transfer Customers:   \nTransfer_Car_Number: 0\n"},
                      // Transfer customers stay on their vehicle line and are listed again
                      // by customer number, not by route.
                      BlockCase{"TransfersListedByNumber",
                                13,
                                {{12, 7}, {3, 10, 1, 11, 2, 4, 5, 6, 8, 9}},
                                {12, 7, 10, 3},
                                1,
                                -5,
                                2,
                                "Feasible solution\nCost: -5\n\nVehicle #1: 12 7 \nVehicle #2: 3 10 1 11 2 4 5 6 8 9 \n"
                                "Transfer Customers:   3   7   10   12   \nTransfer_Car_Number: 2\n",
                                "Feasible solution\nCost: -5\nVehicle #1: 12 7 \nVehicle #2: 3 10 1 11 2 4 5 6 8 9 \n"
                                "Transfer Customers:   3   7   10   12   \nTransfer_Car_Number: 2\n"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace varno
