/*
 * Draws the cost of each run against time on one step chart. A first pass over all rows finds the
 * ranges, because the frame and its ticks must be fixed before a line is drawn. Each run is then
 * reduced to its real changes and split into a dashed infeasible start and a solid rest, with the
 * run's position k choosing the colour of both and of its legend entry.
 */
#include "kit/draw/trace_chart.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kit/draw/step_plot.h"
#include "results/draw/palette.h"

namespace varno::kit {

using namespace results;

std::string draw_trace_chart(const std::vector<RunTrace>& runs, const std::string& title) {
    if (runs.empty()) throw std::logic_error("a trace chart needs a run");
    double longest = 0;
    // Starts from a real cost rather than 0, which would stretch the axis down to zero. The first
    // run must have a row.
    double lowest = static_cast<double>(runs.front().rows.front().cost);
    double highest = lowest;
    for (const RunTrace& run : runs)
        for (const TraceRow& row : run.rows) {
            longest = std::max(longest, row.seconds);
            lowest = std::min(lowest, static_cast<double>(row.cost));
            highest = std::max(highest, static_cast<double>(row.cost));
        }
    StepPlot plot;
    plot.x_low = 0;
    // When no row is later than time 0, a small width keeps px from dividing by zero.
    plot.x_high = longest > 0 ? longest : 0.001;
    // Costs from 1003 to 1047 give a step of 10 and an axis from 1000 to 1050. A flat cost counts
    // as a span of 1, and y_high is kept at least one step above y_low so that py can divide.
    const double step = nice_fraction_step(std::max(highest - lowest, 1.0), 5);
    plot.y_low = std::floor(lowest / step) * step;
    plot.y_high = std::max(std::ceil(highest / step) * step, plot.y_low + step);
    plot.title = title;
    plot.x_label = "Time (s)";
    plot.y_label = "Best cost";
    SvgWriter svg = start_step_plot(plot);
    svg.open("g", {{"id", "runs"}, {"fill", "none"}, {"stroke-width", "1.6"}, {"stroke-linejoin", "round"}});
    std::vector<std::string> labels;
    std::vector<int> colours;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const RunTrace& run = runs[k];
        // A row that leaves the cost and feasibility as they were (the end
        // row, mostly) adds no step.
        Steps steps;
        std::size_t feasible = 0;  // the steps before the first feasible one are dashed
        bool was_feasible = false;
        for (const TraceRow& row : run.rows) {
            const double cost = static_cast<double>(row.cost);
            if (!steps.x.empty() && steps.value.back() == cost && was_feasible == row.feasible) continue;
            steps.x.push_back(row.seconds);
            steps.value.push_back(cost);
            was_feasible = row.feasible;
            // The sum matches only while every step so far is infeasible, so the count stops for
            // good at the first feasible one. Infeasible, infeasible, feasible, infeasible gives
            // 2.
            if (!row.feasible && feasible + 1 == steps.x.size()) ++feasible;
        }
        const std::string colour = series_colour(static_cast<int>(k));
        if (feasible > 0) {
            const Steps infeasible{
                std::vector<double>(steps.x.begin(), steps.x.begin() + static_cast<long>(feasible)),
                std::vector<double>(steps.value.begin(), steps.value.begin() + static_cast<long>(feasible))};
            // The dashed part runs up to the first feasible step, where the solid line takes over,
            // or to the end of a run that never became feasible.
            const double until = feasible < steps.x.size() ? steps.x[feasible] : run.end_seconds();
            svg.leaf("polyline", {{"class", "infeasible"},
                                  {"points", staircase(plot, infeasible, until)},
                                  {"stroke", colour},
                                  {"stroke-dasharray", "4 3"}});
        }
        // Empty for a run that was never feasible; its polyline is still written, without points,
        // so there is one of class run for each run.
        Steps rest{std::vector<double>(steps.x.begin() + static_cast<long>(feasible), steps.x.end()),
                   std::vector<double>(steps.value.begin() + static_cast<long>(feasible), steps.value.end())};
        svg.leaf("polyline",
                 {{"class", "run"}, {"points", staircase(plot, rest, run.end_seconds())}, {"stroke", colour}});
        labels.push_back("run " + std::to_string(run.run));
        colours.push_back(static_cast<int>(k));
    }
    return finish_step_plot(svg, labels, colours);
}

}  // namespace varno::kit
