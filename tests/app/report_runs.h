#pragma once

// Reads a report file line by line into its run blocks, checking the shape of
// every line on the way (a regular expression over megabytes would exhaust
// the stack).

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/text.h"

namespace varno::testing {

struct ReportRun {
    std::vector<int> numbers;  // of its generation blocks, in file order
    bool complete = false;     // ends with its totals
};

struct ReportShape {
    std::string fixedfilename;
    int vehicles = 0;
    int max_iterations = 0;
    int stall_limit = 0;
};

inline bool starts_with(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

// Every run block but the last must be complete; the last one may end after
// any complete generation block. A line out of shape fails the test and ends
// the reading there.
inline std::vector<ReportRun> read_report_runs(const std::string& report, const ReportShape& shape) {
    std::vector<ReportRun> runs;
    EXPECT_TRUE(!report.empty() && report.back() == '\n') << "the report does not end with a line end";
    const std::vector<std::string> lines = lines_of(report);
    const auto at = [&lines](std::size_t k) { return k < lines.size() ? lines[k] : std::string("<end>"); };
    const std::string header = "filename: ," + shape.fixedfilename + "(SA),";
    char params[160];
    std::snprintf(params, sizeof params,
                  "start_temperature= 1.000000,coolingRate= 0.950000,maxIterations= %d,Temperature No Updatae= %d",
                  shape.max_iterations, shape.stall_limit);
    const std::regex totals(
        "Total_Time :, [0-9]+, ms,Total_Time :, [0-9.]+, s,Total_generation :, [0-9]+,"
        "avg once generation=, [0-9.]+, s");
    std::size_t i = 0;
    const auto fail = [&](const char* what) {
        ADD_FAILURE() << "line " << i + 1 << ": expected " << what << ", found: " << at(i);
        return runs;
    };
    while (i < lines.size()) {
        if (!runs.empty() && !runs.back().complete) return fail("nothing after an incomplete run");
        runs.emplace_back();
        if (at(i++) != header) return --i, fail("the run header");
        if (at(i++) != params) return --i, fail("the parameter line");
        for (bool initial = true; starts_with(at(i), "Generation: "); initial = false) {
            runs.back().numbers.push_back(std::stoi(at(i).substr(12)));
            if (!starts_with(at(i + 1), "Best solution: ")) return ++i, fail("Best solution");
            if (!starts_with(at(i + 2), "Number of feasible solutions: ")) return i += 2, fail("Number of feasible");
            i += 3;
            if (!initial) {
                if (!starts_with(at(i), "Feasible solution") && !starts_with(at(i), "Infeasible solution"))
                    return fail("the solution block");
                if (!starts_with(at(++i), "Cost: ")) return fail("Cost");
                for (int v = 1; v <= shape.vehicles; ++v)
                    if (!starts_with(at(++i), "Vehicle #" + std::to_string(v) + ": ")) return fail("a vehicle line");
                if (!starts_with(at(++i), "Transfer Customers:")) return fail("Transfer Customers");
                if (!starts_with(at(++i), "Transfer_Car_Number: ")) return fail("Transfer_Car_Number");
                ++i;
            }
            if (at(i++) != "") return --i, fail("an empty line");
        }
        if (i == lines.size()) break;  // cut after a whole block
        if (!std::regex_match(at(i++), totals)) return --i, fail("the totals");
        if (at(i++) != "") return --i, fail("an empty line");
        runs.back().complete = true;
    }
    return runs;
}

}  // namespace varno::testing
