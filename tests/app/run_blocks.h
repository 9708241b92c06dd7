#pragma once

// A run file read back run by run, for the tests that check where each run
// ended.

#include <regex>
#include <string>
#include <vector>

#include "support/text.h"

namespace varno::testing {

// Each run's lines of a run file (output, report or solution file), from its
// "filename:" line on, empty lines left out.
inline std::vector<std::vector<std::string>> run_blocks(const std::string& text) {
    std::vector<std::vector<std::string>> runs;
    for (const std::string& line : lines_of(text)) {
        if (line.rfind("filename: ", 0) == 0) runs.emplace_back();
        if (!runs.empty() && !line.empty()) runs.back().push_back(line);
    }
    return runs;
}

// The Total_generation of a totals line, -1 when it is none.
inline int generations_of(const std::string& totals) {
    static const std::regex pattern("Total_generation :, ([0-9]+),");
    std::smatch m;
    return std::regex_search(totals, m, pattern) ? std::stoi(m[1].str()) : -1;
}

// The level lines of one run's block of the output file.
inline std::vector<std::string> level_lines_of(const std::vector<std::string>& run) {
    std::vector<std::string> levels;
    for (const std::string& line : run)
        if (line.rfind("temperature= ", 0) == 0) levels.push_back(line);
    return levels;
}

}  // namespace varno::testing
