#pragma once

#include <string>

#include "results/records/convergence_log.h"

namespace varno::kit {

// A line chart of the best cost per temperature level of every run of one
// invocation: axes with ticks and labels (level, cost), one polyline per run
// in <g id="runs">, and a legend naming the runs in <g id="legend">. title
// heads the chart.
std::string draw_convergence_chart(const results::InvocationLog& invocation, const std::string& title);

}  // namespace varno::kit
