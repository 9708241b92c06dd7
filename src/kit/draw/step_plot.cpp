/*
 * Maps data to chart coordinates and draws step functions as SVG polylines inside a common frame.
 * A StepPlot must have its ranges and labels set before start_step_plot, since the ticks and each
 * later point go through its px and py. start_step_plot hands back an open writer, the caller adds
 * one group of series, and finish_step_plot ends the document; draw_step_lines does all three for
 * plain line charts.
 */
#include "kit/draw/step_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/draw/chart_frame.h"
#include "results/draw/palette.h"

namespace varno::kit {

using namespace results;

namespace {

constexpr ChartFrame step_frame{};
constexpr double left = ChartFrame::left;
constexpr double top = ChartFrame::top;
constexpr double plot_width = step_frame.plot_width();
constexpr double plot_height = ChartFrame::plot_height;

// %g keeps six significant digits and drops trailing zeros, so a tick that repeated adding has
// brought to 0.30000000000000004 still reads 0.3.
std::string tick_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

double nice_fraction_step(double span, int count) {
    // Written as a negation so that NaN is caught along with zero and negative spans.
    if (!(span > 0)) return 1;
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Takes the first factor that reaches the raw step: a span of 7 in 5 parts gives raw 1.4 and
    // power 1, so the step is 2. The small tolerance keeps a rounding error from pushing an exact
    // 2 up to 5.
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (power * factor >= raw * (1 - 1e-9)) return power * factor;
    return power * 10;
}

void StepPlot::log_time_axis(double first, double horizon) {
    log_x = true;
    x_high = horizon;
    // first must be above zero for the logarithm. A first of 0.03 starts the axis at 0.01.
    x_low = std::pow(10.0, std::floor(std::log10(first)));
    if (x_low >= horizon) x_low = horizon / 10;
}

double StepPlot::px(double x) const {
    // On a log axis the clamp also keeps a step at time 0 away from log10(0): it is drawn at
    // x_low.
    x = std::clamp(x, x_low, x_high);
    const double share = log_x ? std::log10(x / x_low) / std::log10(x_high / x_low) : (x - x_low) / (x_high - x_low);
    return left + share * plot_width;
}

// SVG's y grows downwards, so y_high maps to the top edge. Unlike px this does not clamp.
double StepPlot::py(double y) const { return top + (y_high - y) / (y_high - y_low) * plot_height; }

std::string staircase(const StepPlot& plot, const Steps& steps, double x_end) {
    std::string points;
    const auto add = [&](double x, double y) {
        if (!points.empty()) points += ' ';
        points += number(plot.px(x)) + ',' + number(plot.py(y));
    };
    // Two points per step draw its flat part, and the jump to the next value comes from joining
    // them. Steps at 0 and 2 with values 9 and 5, ended at 4, give (0,9) (2,9) (2,5) (4,5).
    for (std::size_t k = 0; k < steps.x.size(); ++k) {
        const double next = k + 1 < steps.x.size() ? steps.x[k + 1] : x_end;
        add(steps.x[k], steps.value[k]);
        add(next, steps.value[k]);
    }
    return points;
}

std::string band_points(const StepPlot& plot, const Steps& lower, const Steps& upper, double x_end) {
    std::string points = staircase(plot, upper, x_end);
    std::vector<std::string> back;
    for (std::size_t k = 0; k < lower.x.size(); ++k) {
        const double next = k + 1 < lower.x.size() ? lower.x[k + 1] : x_end;
        back.push_back(number(plot.px(lower.x[k])) + ',' + number(plot.py(lower.value[k])));
        back.push_back(number(plot.px(next)) + ',' + number(plot.py(lower.value[k])));
    }
    // Walks the lower staircase from right to left, so the outline goes out along the top and back
    // along the bottom without crossing over.
    for (auto it = back.rbegin(); it != back.rend(); ++it) (points += ' ') += *it;
    return points;
}

SvgWriter start_step_plot(const StepPlot& plot) {
    std::vector<Tick> x_ticks;
    if (plot.log_x) {
        // The tolerance keeps the tick of an x_low that is itself a power of ten: 0.01 to 50 gets
        // 0.01, 0.1, 1 and 10.
        for (double v = std::pow(10.0, std::ceil(std::log10(plot.x_low) - 1e-9)); v <= plot.x_high * (1 + 1e-9);
             v *= 10)
            x_ticks.push_back({plot.px(v), tick_text(v)});
    } else {
        const double step = nice_fraction_step(plot.x_high - plot.x_low, 8);
        // Starts at the first multiple of step not below x_low: from 1 to 3.1 the step is 0.5 and
        // the ticks run 1, 1.5, 2, 2.5, 3.
        for (double v = std::ceil(plot.x_low / step - 1e-9) * step; v <= plot.x_high + step * 1e-9; v += step) {
            // A rounding remainder near zero would otherwise be labelled as something like 1e-17.
            const double at = std::fabs(v) < step * 1e-9 ? 0 : v;
            x_ticks.push_back({plot.px(at), tick_text(at)});
        }
    }
    std::vector<Tick> y_ticks;
    const double y_step = nice_fraction_step(plot.y_high - plot.y_low, 5);
    for (double v = std::ceil(plot.y_low / y_step - 1e-9) * y_step; v <= plot.y_high + y_step * 1e-9; v += y_step) {
        const double at = std::fabs(v) < y_step * 1e-9 ? 0 : v;
        y_ticks.push_back({plot.py(at), tick_text(at)});
    }
    return start_chart(step_frame, plot.title, x_ticks, y_ticks, plot.x_label, plot.y_label);
}

std::string finish_step_plot(SvgWriter& svg, const std::vector<std::string>& labels, const std::vector<int>& colours) {
    return finish_chart(svg, step_frame, labels, colours);
}

std::string draw_step_lines(const StepPlot& plot, const std::vector<StepSeries>& series, const std::string& line_class,
                            double x_end) {
    SvgWriter svg = start_step_plot(plot);
    svg.open("g", {{"id", "techniques"}, {"fill", "none"}, {"stroke-width", "1.8"}, {"stroke-linejoin", "round"}});
    std::vector<std::string> labels;
    std::vector<int> colours;
    for (const StepSeries& s : series) {
        svg.leaf(
            "polyline",
            {{"class", line_class}, {"points", staircase(plot, s.steps, x_end)}, {"stroke", series_colour(s.colour)}});
        labels.push_back(s.label);
        colours.push_back(s.colour);
    }
    return finish_step_plot(svg, labels, colours);
}

}  // namespace varno::kit
