#pragma once

#include <string>

#include "results/records/stated_solution.h"

namespace varno::results {

// One line of the summary file varno appends to after every completed
// invocation:
//   NAME(SA),best,mean,worst,time,gap,Feasible solution,Cost: best,
//   0 c c 0 c ... (every vehicle route, transfer customers included),
//   Transfer Customers:   a   b   ,Transfer_Car_Number: N,
struct SummaryLine {
    std::string name;  // the label before "(SA)"
    bool stated_feasible = false;
    StatedSolution solution;  // form summary_line; every route stands on the line's number
};

// The default summary file, relative to the working directory as varno writes it.
inline constexpr const char* default_summary_path = "./output/all_final_output.csv";

// Parses line number line_number (from 1) of the file at path, whose text is
// given. Throws InputError naming the file and the line.
SummaryLine parse_summary_line(const std::string& text, const std::string& path, long line_number);

// The last line of the file labelled name(SA). Throws InputError when the
// file cannot be read, no line carries the label, or that line is malformed.
SummaryLine find_summary_line(const std::string& path, const std::string& name);

// Line line_number of the file, whatever its label.
SummaryLine read_summary_line(const std::string& path, long line_number);

}  // namespace varno::results
