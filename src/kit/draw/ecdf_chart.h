#pragma once

#include <string>
#include <vector>

#include "kit/draw/step_plot.h"

namespace varno::kit {

// The share of (instance, run, target) triples reached over time, one step
// line per series (<polyline class="ecdf"> in <g id="techniques">), a log
// time axis from the power of ten at or below the first positive time up to
// horizon, the share from 0 to 1. Needs a positive horizon.
std::string draw_ecdf_chart(const std::vector<StepSeries>& series, double horizon, const std::string& title);

}  // namespace varno::kit
