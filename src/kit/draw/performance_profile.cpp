#include "kit/draw/performance_profile.h"

#include <algorithm>

#include "kit/draw/palette.h"

namespace varno::kit {

std::string draw_performance_profile(const std::vector<StepSeries>& series, const std::string& title) {
    double largest = 1;
    for (const StepSeries& s : series)
        for (const double tau : s.steps.x) largest = std::max(largest, tau);
    StepPlot plot;
    plot.x_low = 1;
    // A little room past the largest ratio, so that its step shows.
    plot.x_high = std::max(1 + (largest - 1) * 1.05, 1.001);
    plot.title = title;
    plot.x_label = "tau (mean cost / the best technique's)";
    plot.y_label = "Share of instances within tau";
    SvgWriter svg = start_step_plot(plot);
    svg.open("g", {{"id", "techniques"}, {"fill", "none"}, {"stroke-width", "1.8"}, {"stroke-linejoin", "round"}});
    std::vector<std::string> labels;
    std::vector<int> colours;
    for (const StepSeries& s : series) {
        svg.leaf("polyline", {{"class", "profile"},
                              {"points", staircase(plot, s.steps, plot.x_high)},
                              {"stroke", series_colour(s.colour)}});
        labels.push_back(s.label);
        colours.push_back(s.colour);
    }
    svg.close();
    step_plot_legend(svg, labels, colours);
    return finish_step_plot(svg);
}

}  // namespace varno::kit
