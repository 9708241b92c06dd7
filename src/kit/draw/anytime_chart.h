#pragma once

#include <string>
#include <vector>

#include "kit/draw/step_plot.h"

namespace varno::kit {

// One technique's gap over time on one instance: the median over its runs
// and the quartiles around it, each a step function over the same times.
struct GapSeries {
    std::string label;
    int colour = 0;  // the palette's series
    results::Steps lower, median, upper;
};

// The gap to R (%) over time, a log time axis up to the horizon: per series
// a band between the quartiles (<polygon class="band">) and the median
// (<polyline class="median">), in <g class="technique"> inside
// <g id="techniques">, and a legend. The time axis starts at the power of
// ten at or below the first positive time of any series (times before it
// are drawn at it). Needs a positive horizon.
std::string draw_anytime_chart(const std::vector<GapSeries>& series, double horizon, const std::string& title);

}  // namespace varno::kit
