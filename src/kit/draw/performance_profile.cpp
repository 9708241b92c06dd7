#include "kit/draw/performance_profile.h"

#include <algorithm>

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
    return draw_step_lines(plot, series, "profile", plot.x_high);
}

}  // namespace varno::kit
