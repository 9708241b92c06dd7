#include "kit/draw/step_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "results/draw/palette.h"

namespace varno::kit {

using namespace results;

namespace {

constexpr ChartFrame step_frame{};
constexpr double left = ChartFrame::left;
constexpr double top = ChartFrame::top;
constexpr double plot_width = step_frame.plot_width();
constexpr double plot_height = ChartFrame::plot_height;

std::string tick_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

double nice_fraction_step(double span, int count) {
    if (!(span > 0)) return 1;
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (power * factor >= raw * (1 - 1e-9)) return power * factor;
    return power * 10;
}

void StepPlot::log_time_axis(double first, double horizon) {
    log_x = true;
    x_high = horizon;
    x_low = std::pow(10.0, std::floor(std::log10(first)));
    if (x_low >= horizon) x_low = horizon / 10;
}

double StepPlot::px(double x) const {
    x = std::clamp(x, x_low, x_high);
    const double share = log_x ? std::log10(x / x_low) / std::log10(x_high / x_low) : (x - x_low) / (x_high - x_low);
    return left + share * plot_width;
}

double StepPlot::py(double y) const { return top + (y_high - y) / (y_high - y_low) * plot_height; }

std::string staircase(const StepPlot& plot, const Steps& steps, double x_end) {
    std::string points;
    const auto add = [&](double x, double y) {
        if (!points.empty()) points += ' ';
        points += number(plot.px(x)) + ',' + number(plot.py(y));
    };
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
    for (auto it = back.rbegin(); it != back.rend(); ++it) (points += ' ') += *it;
    return points;
}

SvgWriter start_chart(const ChartFrame& frame, const std::string& title, const std::vector<Tick>& x_ticks,
                      const std::vector<Tick>& y_ticks, const std::string& x_label, const std::string& y_label) {
    const double area_width = frame.plot_width();
    SvgWriter svg(ChartFrame::width, ChartFrame::height);
    svg.leaf("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
    svg.open("g", {{"font-family", "sans-serif"}, {"font-size", "12"}, {"fill", "#333333"}});
    svg.text_element("text",
                     {{"id", "title"}, {"x", number(left)}, {"y", "26"}, {"font-size", "15"}, {"font-weight", "bold"}},
                     title);
    svg.open("g", {{"id", "axes"}, {"stroke", "#dddddd"}, {"stroke-width", "1"}});
    for (const Tick& tick : x_ticks)
        svg.leaf(
            "line",
            {{"x1", number(tick.at)}, {"y1", number(top)}, {"x2", number(tick.at)}, {"y2", number(top + plot_height)}});
    for (const Tick& tick : y_ticks)
        svg.leaf("line", {{"x1", number(left)},
                          {"y1", number(tick.at)},
                          {"x2", number(left + area_width)},
                          {"y2", number(tick.at)}});
    svg.leaf("rect", {{"x", number(left)},
                      {"y", number(top)},
                      {"width", number(area_width)},
                      {"height", number(plot_height)},
                      {"fill", "none"},
                      {"stroke", "#333333"}});
    svg.close();
    svg.open("g", {{"id", "tick-labels"}});
    for (const Tick& tick : x_ticks)
        svg.text_element("text",
                         {{"x", number(tick.at)}, {"y", number(top + plot_height + 16)}, {"text-anchor", "middle"}},
                         tick.text);
    for (const Tick& tick : y_ticks)
        svg.text_element("text", {{"x", number(left - 6)}, {"y", number(tick.at + 4)}, {"text-anchor", "end"}},
                         tick.text);
    svg.close();
    svg.text_element("text",
                     {{"id", "x-label"},
                      {"x", number(left + area_width / 2)},
                      {"y", number(ChartFrame::height - 14)},
                      {"text-anchor", "middle"}},
                     x_label);
    svg.text_element("text",
                     {{"id", "y-label"},
                      {"x", "18"},
                      {"y", number(top + plot_height / 2)},
                      {"text-anchor", "middle"},
                      {"transform", "rotate(-90 18 " + number(top + plot_height / 2) + ")"}},
                     y_label);
    return svg;
}

std::string finish_chart(SvgWriter& svg, const ChartFrame& frame, const std::vector<std::string>& labels,
                         const std::vector<int>& colours) {
    svg.close();
    svg.open("g", {{"id", "legend"}});
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const double ly = top + 10 + 18 * static_cast<double>(k);
        const double lx = left + frame.plot_width() + 14;
        svg.leaf("line", {{"x1", number(lx)},
                          {"y1", number(ly)},
                          {"x2", number(lx + 22)},
                          {"y2", number(ly)},
                          {"stroke", series_colour(colours[k])},
                          {"stroke-width", "2"}});
        svg.text_element("text", {{"x", number(lx + 28)}, {"y", number(ly + 4)}}, labels[k]);
    }
    svg.close();
    svg.close();
    return svg.finish();
}

SvgWriter start_step_plot(const StepPlot& plot) {
    std::vector<Tick> x_ticks;
    if (plot.log_x) {
        for (double v = std::pow(10.0, std::ceil(std::log10(plot.x_low) - 1e-9)); v <= plot.x_high * (1 + 1e-9);
             v *= 10)
            x_ticks.push_back({plot.px(v), tick_text(v)});
    } else {
        const double step = nice_fraction_step(plot.x_high - plot.x_low, 8);
        for (double v = std::ceil(plot.x_low / step - 1e-9) * step; v <= plot.x_high + step * 1e-9; v += step) {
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
