#pragma once

#include <string>
#include <vector>

#include "results/records/trace_file.h"

namespace varno::kit {

// The best cost over time of every run of a trace: one step line per run
// (<polyline class="run"> in <g id="runs">), from its initial row to its
// end row, a dashed start where the best is infeasible still (its cost
// holds the penalty); time (s) and cost on linear axes, a legend naming
// the runs. Needs a run.
std::string draw_trace_chart(const std::vector<results::RunTrace>& runs, const std::string& title);

}  // namespace varno::kit
