/*
 * Draws the best cost of each run over the temperature levels as one SVG line chart. The logs are
 * scanned once for the longest run and the cost range; these set two integer axes, and two
 * mappings turn levels and costs into positions for grid, labels and lines alike. The runs are
 * drawn after the grid so that they lie over it. Runs and legend go through the log in the same
 * order, and the index of a run picks its colour in both.
 */
#include "kit/draw/convergence_chart.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/draw/palette.h"
#include "kit/draw/svg.h"
#include "kit/draw/ticks.h"

namespace varno::kit {

namespace {

constexpr double width = 800;
constexpr double height = 480;
constexpr double left = 78;
// Wide enough for the legend, which stands to the right of the plot.
constexpr double right = 150;
constexpr double top = 48;
constexpr double bottom = 56;
// 800 - 78 - 150 = 572 wide and 480 - 48 - 56 = 376 high.
constexpr double plot_width = width - left - right;
constexpr double plot_height = height - top - bottom;

// Whole numbers, so the tick loops reach the upper end exactly and need no tolerance. On the cost
// axis both ends are multiples of the step; the level axis starts at 1 instead.
struct Axis {
    long long low = 0;
    long long high = 1;
    long long step = 1;
};

}  // namespace

std::string draw_convergence_chart(const InvocationLog& invocation, const std::string& title) {
    std::size_t levels = 0;
    long long lowest = 0, highest = 0;
    // False until the first cost is seen, which then replaces the zeros above; they would
    // otherwise count as a cost and pull the axis down to 0. If no run has a cost, both limits
    // stay 0.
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
    // Levels count from 1. At least 2 at the upper end, because px divides by high - low, which
    // would be 0 for runs of a single level.
    x.high = std::max<long long>(static_cast<long long>(levels), 2);
    x.step = nice_step(static_cast<double>(x.high - x.low), 8);
    Axis y;
    y.step = nice_step(static_cast<double>(highest - lowest), 5);
    // Rounded outwards to multiples of the step. With a step of 50, costs from 784 to 1012 give an
    // axis from 750 to 1050.
    y.low = static_cast<long long>(std::floor(static_cast<double>(lowest) / static_cast<double>(y.step))) * y.step;
    y.high = static_cast<long long>(std::ceil(static_cast<double>(highest) / static_cast<double>(y.step))) * y.step;
    // Happens when all costs are the same multiple of the step. One step of room above keeps py
    // from dividing by zero; the flat line then runs along the lower edge.
    if (y.high == y.low) y.high = y.low + y.step;

    // Level x.low falls on the left edge, x.high on the right one. With 11 levels, level 6 is at
    // 78 + 5 / 10 * 572 = 364.
    const auto px = [&](double level) {
        return left + (level - static_cast<double>(x.low)) / static_cast<double>(x.high - x.low) * plot_width;
    };
    // Measured down from the top, as y grows downwards in SVG: a lower cost is drawn lower. On an
    // axis from 780 to 800, cost 785 is at 48 + 15 / 20 * 376 = 330.
    const auto py = [&](double cost) {
        return top + (static_cast<double>(y.high) - cost) / static_cast<double>(y.high - y.low) * plot_height;
    };

    SvgWriter svg(width, height);
    svg.leaf("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
    svg.open("g", {{"font-family", "sans-serif"}, {"font-size", "12"}, {"fill", "#333333"}});
    svg.text_element("text",
                     {{"id", "title"}, {"x", number(left)}, {"y", "26"}, {"font-size", "15"}, {"font-weight", "bold"}},
                     title);

    // Grid and ticks.
    svg.open("g", {{"id", "axes"}, {"stroke", "#dddddd"}, {"stroke-width", "1"}});
    std::vector<long long> x_ticks;
    // The loop yields multiples of the step only, so the first level needs a tick of its own. With
    // a step of 5 the ticks are 1, 5, 10 and so on; with a step of 1 the loop starts at 1 anyway.
    if (x.step > 1) x_ticks.push_back(1);
    for (long long v = x.step; v <= x.high; v += x.step) x_ticks.push_back(v);
    for (long long v : x_ticks)
        svg.leaf("line", {{"x1", number(px(static_cast<double>(v)))},
                          {"y1", number(top)},
                          {"x2", number(px(static_cast<double>(v)))},
                          {"y2", number(top + plot_height)}});
    for (long long v = y.low; v <= y.high; v += y.step)
        svg.leaf("line", {{"x1", number(left)},
                          {"y1", number(py(static_cast<double>(v)))},
                          {"x2", number(left + plot_width)},
                          {"y2", number(py(static_cast<double>(v)))}});
    svg.leaf("rect", {{"x", number(left)},
                      {"y", number(top)},
                      {"width", number(plot_width)},
                      {"height", number(plot_height)},
                      {"fill", "none"},
                      {"stroke", "#333333"}});
    svg.close();

    // A group apart from the axes, so that the labels don't inherit the grid's grey stroke.
    svg.open("g", {{"id", "tick-labels"}});
    for (long long v : x_ticks)
        svg.text_element("text",
                         {{"x", number(px(static_cast<double>(v)))},
                          {"y", number(top + plot_height + 16)},
                          {"text-anchor", "middle"}},
                         std::to_string(v));
    for (long long v = y.low; v <= y.high; v += y.step)
        svg.text_element(
            "text", {{"x", number(left - 6)}, {"y", number(py(static_cast<double>(v)) + 4)}, {"text-anchor", "end"}},
            std::to_string(v));
    svg.close();

    svg.text_element("text",
                     {{"id", "x-label"},
                      {"x", number(left + plot_width / 2)},
                      {"y", number(height - 14)},
                      {"text-anchor", "middle"}},
                     "Temperature level");
    svg.text_element("text",
                     {{"id", "y-label"},
                      {"x", "18"},
                      {"y", number(top + plot_height / 2)},
                      {"text-anchor", "middle"},
                      {"transform", "rotate(-90 18 " + number(top + plot_height / 2) + ")"}},
                     "Best cost");

    // One line per run; a run of one level shows as a dot through the round cap.
    svg.open("g", {{"id", "runs"},
                   {"fill", "none"},
                   {"stroke-width", "1.6"},
                   {"stroke-linejoin", "round"},
                   {"stroke-linecap", "round"}});
    for (std::size_t k = 0; k < invocation.runs.size(); ++k) {
        const std::vector<long long>& costs = invocation.runs[k].best_costs;
        std::string points;
        // The vector counts from 0, the axis from 1, hence level + 1. Runs may differ in length; a
        // shorter one just ends further left.
        for (std::size_t level = 0; level < costs.size(); ++level) {
            if (level) points += ' ';
            points += number(px(static_cast<double>(level + 1)));
            points += ',';
            points += number(py(static_cast<double>(costs[level])));
        }
        // The point is repeated to give the polyline a segment of zero length, which the round cap
        // needs to paint anything.
        if (costs.size() == 1) {
            const std::string once = points;
            (points += ' ') += once;
        }
        // Written even for a run without costs, with an empty points list, so that there is one
        // polyline per run.
        svg.leaf("polyline", {{"class", "run"}, {"points", points}, {"stroke", series_colour(static_cast<int>(k))}});
    }
    svg.close();

    svg.open("g", {{"id", "legend"}});
    for (std::size_t k = 0; k < invocation.runs.size(); ++k) {
        // Entries stand 18 units apart, the first at 58, starting 14 units right of the plot.
        const double ly = top + 10 + 18 * static_cast<double>(k);
        const double lx = left + plot_width + 14;
        svg.leaf("line", {{"x1", number(lx)},
                          {"y1", number(ly)},
                          {"x2", number(lx + 22)},
                          {"y2", number(ly)},
                          {"stroke", series_colour(static_cast<int>(k))},
                          {"stroke-width", "2"}});
        const RunLog& run = invocation.runs[k];
        std::string label = "run " + std::to_string(k + 1);
        // Marks a line that may end early because its run is not logged as complete.
        if (!run.complete) label += " (stopped)";
        svg.text_element("text", {{"x", number(lx + 28)}, {"y", number(ly + 4)}}, label);
    }
    svg.close();
    svg.close();
    return svg.finish();
}

}  // namespace varno::kit
