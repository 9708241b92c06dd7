#pragma once

// The trace file (-A 1) read back row by row, and its times masked for the
// tests that compare whole folders.

#include <regex>
#include <string>
#include <vector>

#include "support/text.h"

namespace varno::testing {

inline constexpr const char* trace_header = "run,generation,seconds,cost,feasible,event";

struct TraceLine {
    int run = 0;
    int generation = 0;
    std::string seconds;  // as written
    int cost = 0;
    int feasible = 0;
    std::string event;
};

// Every row after the header line; a line of another shape is a row with
// run -1, so that a test sees it.
inline std::vector<TraceLine> trace_lines(const std::string& text) {
    static const std::regex row("([0-9]+),([0-9]+),([0-9]+\\.[0-9]{3}),([0-9]+),([01]),(initial|improved|end)");
    std::vector<TraceLine> rows;
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        if (k + 1 == lines.size() && lines[k].empty()) break;
        std::smatch m;
        TraceLine t;
        if (std::regex_match(lines[k], m, row)) {
            t.run = std::stoi(m[1].str());
            t.generation = std::stoi(m[2].str());
            t.seconds = m[3].str();
            t.cost = std::stoi(m[4].str());
            t.feasible = std::stoi(m[5].str());
            t.event = m[6].str();
        } else {
            t.run = -1;
            t.event = lines[k];
        }
        rows.push_back(t);
    }
    return rows;
}

// The rows with their seconds replaced by "<t>", every other byte kept.
inline std::string mask_trace_times(const std::string& text) {
    static const std::regex seconds("^([0-9]+,[0-9]+,)[0-9]+\\.[0-9]{3}(,[0-9]+,[01],(initial|improved|end))$",
                                    std::regex::multiline);
    return std::regex_replace(text, seconds, "$1<t>$2");
}

}  // namespace varno::testing
