#pragma once

#include <string>
#include <vector>

#include "kit/draw/step_plot.h"

namespace varno::kit {

// A Dolan-More performance profile: per series the share of instances whose
// ratio to the best is at most tau, one step line each (<polyline
// class="profile"> in <g id="techniques">), tau on a linear axis from 1 to
// the largest ratio (at least a little above 1), the share from 0 to 1.
std::string draw_performance_profile(const std::vector<StepSeries>& series, const std::string& title);

}  // namespace varno::kit
