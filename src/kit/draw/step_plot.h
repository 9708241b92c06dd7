#pragma once

#include <string>
#include <vector>

#include "results/draw/svg.h"
#include "results/study/steps.h"

namespace varno::kit {

// The frame the step charts share (gap over time, ECDF, performance
// profile): a plot area with a grid, ticks and labels, linear or
// logarithmic in x, linear in y, a title above and a legend on the right.
struct StepPlot {
    double x_low = 0, x_high = 1;  // x_low > 0 on a log axis
    double y_low = 0, y_high = 1;
    bool log_x = false;
    std::string title, x_label, y_label;

    // A logarithmic x axis of time up to horizon, from the decade at or
    // below first (a decade below horizon when that is not below it).
    void log_time_axis(double first, double horizon);

    double px(double x) const;  // x clamped into [x_low, x_high]
    double py(double y) const;
};

// One line of a step chart.
struct StepSeries {
    std::string label;
    int colour = 0;  // the palette's series
    results::Steps steps;
};

// The staircase of steps as polyline points.
std::string staircase(const StepPlot& plot, const results::Steps& steps, double x_end);

// A closed polygon between two staircases over the same x (a band).
std::string band_points(const StepPlot& plot, const results::Steps& lower, const results::Steps& upper, double x_end);

// The SVG writer with the frame drawn: background, title (id="title"), grid
// and frame (id="axes"), tick labels (id="tick-labels"), axis labels
// (id="x-label", id="y-label"), inside a <g> that finish_step_plot closes.
// The caller opens a <g> for its series and draws them in between.
results::SvgWriter start_step_plot(const StepPlot& plot);
// Closes the caller's series <g>, draws the legend (<g id="legend">: a line
// in each series' palette colour and its label), closes the frame and hands
// the document over.
std::string finish_step_plot(results::SvgWriter& svg, const std::vector<std::string>& labels,
                             const std::vector<int>& colours);

// A whole step chart of one staircase per series up to x_end, each a
// <polyline class="line_class">, in <g id="techniques">, with the legend.
std::string draw_step_lines(const StepPlot& plot, const std::vector<StepSeries>& series, const std::string& line_class,
                            double x_end);

// A step of 1, 2 or 5 times a power of ten (fractions too) giving about
// count intervals over span.
double nice_fraction_step(double span, int count);

}  // namespace varno::kit
