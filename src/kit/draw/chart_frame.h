#pragma once

#include <string>
#include <vector>

#include "results/draw/svg.h"

namespace varno::kit {

// The frame the 800 x 480 line charts share (the step charts and the
// convergence chart): the plot area's edges in the picture's units, with
// `right` units right of it for the legend.
struct ChartFrame {
    double right = 170;
    static constexpr double width = 800, height = 480, left = 78, top = 48, bottom = 56;
    constexpr double plot_width() const { return width - left - right; }
    static constexpr double plot_height = height - top - bottom;
};

// A grid line and its label: where it stands on its axis, in the picture's
// units, and its text.
struct Tick {
    double at;
    std::string text;
};

// The SVG writer with a frame drawn: background, title (id="title"), grid
// and frame (id="axes"), tick labels (id="tick-labels"), axis labels
// (id="x-label", id="y-label"), inside a <g> that finish_chart closes.
results::SvgWriter start_chart(const ChartFrame& frame, const std::string& title, const std::vector<Tick>& x_ticks,
                      const std::vector<Tick>& y_ticks, const std::string& x_label, const std::string& y_label);
// Closes the caller's series <g>, draws the legend (<g id="legend">: a line
// in each series' palette colour and its label), closes the frame and hands
// the document over.
std::string finish_chart(results::SvgWriter& svg, const ChartFrame& frame, const std::vector<std::string>& labels,
                         const std::vector<int>& colours);

}  // namespace varno::kit
