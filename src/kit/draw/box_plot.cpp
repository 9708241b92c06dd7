#include "kit/draw/box_plot.h"

#include <algorithm>
#include <cmath>

#include "kit/draw/ticks.h"
#include "results/draw/palette.h"
#include "results/draw/svg.h"
#include "results/study/statistics.h"

namespace varno::kit {

using namespace results;

namespace {

constexpr double width = 640;
constexpr double left = 110;
constexpr double right = 24;
constexpr double top = 40;
constexpr double row_height = 34;
constexpr double bottom = 40;

}  // namespace

std::string draw_box_plot(const std::vector<BoxSeries>& series, const std::optional<double>& reference,
                          const std::string& reference_label, const std::string& title) {
    double low = reference.value_or(0);
    double high = low;
    bool any = reference.has_value();
    for (const BoxSeries& s : series)
        for (const double v : s.values) {
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
    const long long step = nice_step(high - low, 6);
    double axis_low = std::floor(low / static_cast<double>(step)) * static_cast<double>(step);
    double axis_high = std::ceil(high / static_cast<double>(step)) * static_cast<double>(step);
    // Every value the same (every run at the optimum): that value in the middle.
    if (axis_high == axis_low) {
        axis_low -= static_cast<double>(step);
        axis_high += static_cast<double>(step);
    }
    const double plot_width = width - left - right;
    const double height = top + row_height * static_cast<double>(series.size()) + bottom;
    const auto px = [&](double v) { return left + (v - axis_low) / (axis_high - axis_low) * plot_width; };
    const double axis_y = top + row_height * static_cast<double>(series.size());

    SvgWriter svg(width, height);
    svg.leaf("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
    svg.open("g", {{"font-family", "sans-serif"}, {"font-size", "12"}, {"fill", "#333333"}});
    svg.text_element("text", {{"x", number(left)}, {"y", "22"}, {"font-size", "14"}, {"font-weight", "bold"}}, title);
    svg.open("g", {{"id", "axis"}, {"stroke", "#dddddd"}});
    for (double t = axis_low; t <= axis_high + 1e-9; t += static_cast<double>(step)) {
        svg.leaf("line", {{"x1", number(px(t))}, {"x2", number(px(t))}, {"y1", number(top)}, {"y2", number(axis_y)}});
        svg.text_element(
            "text", {{"x", number(px(t))}, {"y", number(axis_y + 16)}, {"text-anchor", "middle"}, {"stroke", "none"}},
            number(t));
    }
    svg.close();
    svg.text_element("text",
                     {{"x", number(left + plot_width / 2)}, {"y", number(axis_y + 34)}, {"text-anchor", "middle"}},
                     "cost of each run");
    svg.open("g", {{"id", "boxes"}});
    for (std::size_t k = 0; k < series.size(); ++k) {
        const BoxSeries& s = series[k];
        const double mid = top + row_height * (static_cast<double>(k) + 0.5);
        svg.open("g", {{"class", "box"}});
        svg.text_element("text", {{"x", number(left - 8)}, {"y", number(mid + 4)}, {"text-anchor", "end"}}, s.label);
        if (!s.values.empty()) {
            std::vector<double> sorted = s.values;
            std::sort(sorted.begin(), sorted.end());
            const double q1 = quantile(sorted, 0.25);
            const double q3 = quantile(sorted, 0.75);
            const double reach = 1.5 * (q3 - q1);
            double lo = q1;
            double hi = q3;
            for (const double v : sorted) {
                if (v >= q1 - reach) lo = std::min(lo, v);
                if (v <= q3 + reach) hi = std::max(hi, v);
            }
            const std::string colour = series_colour(s.colour);
            const double half = row_height * 0.3;
            svg.leaf("line", {{"x1", number(px(lo))},
                              {"x2", number(px(hi))},
                              {"y1", number(mid)},
                              {"y2", number(mid)},
                              {"stroke", colour}});
            for (const double end : {lo, hi})
                svg.leaf("line", {{"x1", number(px(end))},
                                  {"x2", number(px(end))},
                                  {"y1", number(mid - half / 2)},
                                  {"y2", number(mid + half / 2)},
                                  {"stroke", colour}});
            svg.leaf("rect", {{"x", number(px(q1))},
                              {"y", number(mid - half)},
                              {"width", number(std::max(px(q3) - px(q1), 1.0))},
                              {"height", number(2 * half)},
                              {"fill", colour},
                              {"fill-opacity", "0.25"},
                              {"stroke", colour}});
            const double median = quantile(sorted, 0.5);
            svg.leaf("line", {{"x1", number(px(median))},
                              {"x2", number(px(median))},
                              {"y1", number(mid - half)},
                              {"y2", number(mid + half)},
                              {"stroke", colour},
                              {"stroke-width", "2.5"}});
            for (const double v : sorted)
                if (v < lo || v > hi)
                    svg.leaf(
                        "circle",
                        {{"cx", number(px(v))}, {"cy", number(mid)}, {"r", "3"}, {"fill", "none"}, {"stroke", colour}});
        }
        svg.close();
    }
    svg.close();
    if (reference) {
        svg.leaf("line", {{"id", "reference"},
                          {"x1", number(px(*reference))},
                          {"x2", number(px(*reference))},
                          {"y1", number(top - 6)},
                          {"y2", number(axis_y)},
                          {"stroke", "#000000"},
                          {"stroke-dasharray", "4 3"}});
        svg.text_element("text", {{"x", number(px(*reference) + 4)}, {"y", number(top - 8)}, {"font-size", "11"}},
                         reference_label);
    }
    svg.close();
    return svg.finish();
}

}  // namespace varno::kit
