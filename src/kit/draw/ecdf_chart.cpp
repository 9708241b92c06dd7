/*
 * Finds the smallest positive time over all series, sets up a StepPlot with a log axis from there
 * to the horizon and leaves the drawing to draw_step_lines.
 */
#include "kit/draw/ecdf_chart.h"

#include <algorithm>
#include <stdexcept>

namespace varno::kit {

std::string draw_ecdf_chart(const std::vector<StepSeries>& series, double horizon, const std::string& title) {
    if (!(horizon > 0)) throw std::logic_error("an ECDF chart needs a positive horizon");
    // Stays at the horizon when no series has a positive time.
    double first = horizon;
    for (const StepSeries& s : series)
        for (const double t : s.steps.x)
            if (t > 0) first = std::min(first, t);
    StepPlot plot;
    plot.log_time_axis(first, horizon);
    plot.title = title;
    plot.x_label = "Time (s, log scale)";
    plot.y_label = "Share of (instance, run, target) reached";
    return draw_step_lines(plot, series, "ecdf", horizon);
}

}  // namespace varno::kit
