/*
 * Plots the best costs of each run as a line over its levels. A first pass over the runs finds the
 * longest one and the range of costs, from which two axes with whole-number ends and steps are
 * made. px and py turn levels and costs into picture units for ticks and lines alike, so both
 * agree. The lines go into a group that is left open between start_chart and finish_chart, which
 * closes it.
 */
#include "kit/draw/convergence_chart.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/draw/chart_frame.h"
#include "kit/draw/ticks.h"
#include "results/draw/palette.h"
#include "results/draw/svg.h"

namespace varno::kit {

using namespace results;

namespace {

// With 150 units for the legend the plot is 800 - 78 - 150 = 572 wide. px relies on that width, so
// start_chart and finish_chart must get this same frame.
constexpr ChartFrame frame{150};
constexpr double left = ChartFrame::left;
constexpr double top = ChartFrame::top;
constexpr double plot_width = frame.plot_width();
constexpr double plot_height = ChartFrame::plot_height;

struct Axis {
    long long low = 0;
    long long high = 1;
    long long step = 1;
};

}  // namespace

std::string draw_convergence_chart(const InvocationLog& invocation, const std::string& title) {
    std::size_t levels = 0;
    long long lowest = 0, highest = 0;
    // Tells the first cost to replace the placeholder 0, which would otherwise count as a cost.
    bool any = false;
    for (const RunLog& run : invocation.runs) {
        levels = std::max(levels, run.best_costs.size());
        for (long long cost : run.best_costs) {
            lowest = any ? std::min(lowest, cost) : cost;
            highest = any ? std::max(highest, cost) : cost;
            any = true;
        }
    }
    Axis x;
    x.low = 1;
    // At least 2, as px divides by high - low and a single level would make that zero.
    x.high = std::max<long long>(static_cast<long long>(levels), 2);
    x.step = nice_step(static_cast<double>(x.high - x.low), 8);
    Axis y;
    y.step = nice_step(static_cast<double>(highest - lowest), 5);
    // Rounds outwards to whole steps: with a step of 50, costs from 1234 to 1410 give 1200 to
    // 1450. The division is done in doubles because integer division would drop the fraction
    // before floor and ceil see it.
    y.low = static_cast<long long>(std::floor(static_cast<double>(lowest) / static_cast<double>(y.step))) * y.step;
    y.high = static_cast<long long>(std::ceil(static_cast<double>(highest) / static_cast<double>(y.step))) * y.step;
    // Equal costs on a multiple of step would leave no height for py to divide by, so one step is
    // added above.
    if (y.high == y.low) y.high = y.low + y.step;

    const auto px = [&](double level) {
        return left + (level - static_cast<double>(x.low)) / static_cast<double>(x.high - x.low) * plot_width;
    };
    // Picture units grow downwards, so the highest cost maps to the top edge and the lowest to 48
    // + 376 = 424.
    const auto py = [&](double cost) {
        return top + (static_cast<double>(y.high) - cost) / static_cast<double>(y.high - y.low) * plot_height;
    };

    std::vector<Tick> x_ticks;
    // Ticks stand at multiples of step, which miss level 1 unless step is 1. With a step of 5 and
    // 23 levels the labels are 1, 5, 10, 15 and 20.
    if (x.step > 1) x_ticks.push_back({px(1), "1"});
    for (long long v = x.step; v <= x.high; v += x.step)
        x_ticks.push_back({px(static_cast<double>(v)), std::to_string(v)});
    std::vector<Tick> y_ticks;
    for (long long v = y.low; v <= y.high; v += y.step)
        y_ticks.push_back({py(static_cast<double>(v)), std::to_string(v)});
    SvgWriter svg = start_chart(frame, title, x_ticks, y_ticks, "Temperature level", "Best cost");

    // One line per run; a run of one level shows as a dot through the round cap.
    svg.open("g", {{"id", "runs"},
                   {"fill", "none"},
                   {"stroke-width", "1.6"},
                   {"stroke-linejoin", "round"},
                   {"stroke-linecap", "round"}});
    for (std::size_t k = 0; k < invocation.runs.size(); ++k) {
        const std::vector<long long>& costs = invocation.runs[k].best_costs;
        std::string points;
        for (std::size_t level = 0; level < costs.size(); ++level) {
            if (level) points += ' ';
            points += number(px(static_cast<double>(level + 1)));
            points += ',';
            points += number(py(static_cast<double>(costs[level])));
        }
        // A single point makes no segment for the caps to sit on, so it is written twice.
        if (costs.size() == 1) {
            const std::string once = points;
            (points += ' ') += once;
        }
        // The run's index picks the colour here and in the legend below, which keeps the two
        // matched. A run without costs still gets an empty line and a legend entry.
        svg.leaf("polyline", {{"class", "run"}, {"points", points}, {"stroke", series_colour(static_cast<int>(k))}});
    }
    std::vector<std::string> labels;
    std::vector<int> colours;
    for (std::size_t k = 0; k < invocation.runs.size(); ++k) {
        std::string label = "run " + std::to_string(k + 1);
        if (!invocation.runs[k].complete) label += " (stopped)";
        labels.push_back(label);
        colours.push_back(static_cast<int>(k));
    }
    return finish_chart(svg, frame, labels, colours);
}

}  // namespace varno::kit
