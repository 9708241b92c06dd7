/*
 * Turns gap series into an SVG chart in two passes. The first finds the earliest positive time and
 * the highest upper quartile, which fix the axes of a StepPlot. The second draws a band and a
 * median line per series on the writer from start_step_plot and collects labels and colours for
 * finish_step_plot.
 */
#include "kit/draw/anytime_chart.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "results/draw/palette.h"

namespace varno::kit {

using namespace results;

std::string draw_anytime_chart(const std::vector<GapSeries>& series, double horizon, const std::string& title) {
    // The negated test refuses a NaN horizon as well as zero and negative ones.
    if (!(horizon > 0)) throw std::logic_error("an anytime chart needs a positive horizon");
    double first = horizon;
    double highest = 0;
    for (const GapSeries& s : series) {
        // Zero has no place on a log axis, so only positive times count; without one, first stays
        // at the horizon.
        for (const double t : s.median.x)
            if (t > 0) first = std::min(first, t);
        for (const double v : s.upper.value) highest = std::max(highest, v);
    }
    StepPlot plot;
    plot.log_time_axis(first, horizon);
    plot.y_low = 0;
    const double step = nice_fraction_step(std::max(highest, 1e-9), 5);
    // Rounds up to a whole step: with a step of 2, 8.5 becomes 10. The 1e-9 keeps rounding error
    // from adding an empty step above an exact multiple.
    plot.y_high = highest > 0 ? std::ceil(highest / step - 1e-9) * step : 1;
    plot.title = title;
    plot.x_label = "Time (s, log scale)";
    plot.y_label = "Gap to R (%)";

    SvgWriter svg = start_step_plot(plot);
    svg.open("g", {{"id", "techniques"}, {"stroke-linejoin", "round"}});
    std::vector<std::string> labels;
    std::vector<int> colours;
    for (const GapSeries& s : series) {
        const std::string colour = series_colour(s.colour);
        svg.open("g", {{"class", "technique"}});
        // The band comes before the median so that the line is painted over it.
        svg.leaf("polygon", {{"class", "band"},
                             {"points", band_points(plot, s.lower, s.upper, horizon)},
                             {"fill", colour},
                             {"fill-opacity", "0.18"},
                             {"stroke", "none"}});
        svg.leaf("polyline", {{"class", "median"},
                              {"points", staircase(plot, s.median, horizon)},
                              {"fill", "none"},
                              {"stroke", colour},
                              {"stroke-width", "1.8"}});
        svg.close();
        labels.push_back(s.label);
        colours.push_back(s.colour);
    }
    return finish_step_plot(svg, labels, colours);
}

}  // namespace varno::kit
