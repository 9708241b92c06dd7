#include "kit/draw/ecdf_chart.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kit/draw/palette.h"

namespace varno::kit {

std::string draw_ecdf_chart(const std::vector<StepSeries>& series, double horizon, const std::string& title) {
    if (!(horizon > 0)) throw std::logic_error("an ECDF chart needs a positive horizon");
    double first = horizon;
    for (const StepSeries& s : series)
        for (const double t : s.steps.x)
            if (t > 0) first = std::min(first, t);
    StepPlot plot;
    plot.log_x = true;
    plot.x_high = horizon;
    plot.x_low = std::pow(10.0, std::floor(std::log10(first)));
    if (plot.x_low >= horizon) plot.x_low = horizon / 10;
    plot.title = title;
    plot.x_label = "Time (s, log scale)";
    plot.y_label = "Share of (instance, run, target) reached";
    SvgWriter svg = start_step_plot(plot);
    svg.open("g", {{"id", "techniques"}, {"fill", "none"}, {"stroke-width", "1.8"}, {"stroke-linejoin", "round"}});
    std::vector<std::string> labels;
    std::vector<int> colours;
    for (const StepSeries& s : series) {
        svg.leaf(
            "polyline",
            {{"class", "ecdf"}, {"points", staircase(plot, s.steps, horizon)}, {"stroke", series_colour(s.colour)}});
        labels.push_back(s.label);
        colours.push_back(s.colour);
    }
    svg.close();
    step_plot_legend(svg, labels, colours);
    return finish_step_plot(svg);
}

}  // namespace varno::kit
