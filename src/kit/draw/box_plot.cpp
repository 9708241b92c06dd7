/*
 * Draws horizontal box plots as one SVG document. value_axis scans all the values first and fixes
 * one shared Axis, which gives every later step its horizontal positions and also sets the
 * picture's height. For each series draw_row sorts a copy of the values, box_shape reduces them to
 * quartiles and whisker ends, and draw_box paints the result. Grid, rows and reference line are
 * written in that order because SVG paints later elements over earlier ones.
 */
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
// 640 - 110 - 24 leaves 506 units for the values; the row labels stand in the left margin.
constexpr double plot_width = width - left - right;

// The value axis: round ends that take in every value and the reference.
struct Axis {
    // Both ends are multiples of step, and value_axis keeps them apart because px divides by their
    // difference.
    double low = 0;
    double high = 0;
    long long step = 1;
    double y = 0;  // where the rows end and the axis stands

    // With an axis from 100 to 200, the value 150 lands at 110 + 0.5 * 506 = 363.
    double px(double v) const { return left + (v - low) / (high - low) * plot_width; }
};

// The range starts at the reference if there is one. Otherwise the first value replaces the
// placeholder 0, which would stretch the axis down to zero if it were kept. With neither, the
// range is 0 to 0 and gets widened below.
Axis value_axis(const std::vector<BoxSeries>& series, const std::optional<double>& reference) {
    double low = reference.value_or(0);
    double high = low;
    bool any = reference.has_value();
    for (const BoxSeries& s : series)
        for (const double v : s.values) {
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
    Axis axis;
    axis.step = nice_step(high - low, 6);
    const auto step = static_cast<double>(axis.step);
    // Rounds outwards to whole steps: with a step of 20, values from 103 to 187 give an axis from
    // 100 to 200.
    axis.low = std::floor(low / step) * step;
    axis.high = std::ceil(high / step) * step;
    // Every value the same (every run at the optimum): that value in the middle.
    if (axis.high == axis.low) {
        // Reached only when the common value is itself a multiple of step: 7 with a step of 1
        // gives 6 to 8, whereas 7.5 already has 7 to 8 from the rounding.
        axis.low -= step;
        axis.high += step;
    }
    axis.y = top + row_height * static_cast<double>(series.size());
    return axis;
}

void draw_axis(SvgWriter& svg, const Axis& axis) {
    svg.open("g", {{"id", "axis"}, {"stroke", "#dddddd"}});
    // The small slack keeps the last tick, at high itself, from being lost to rounding.
    for (double t = axis.low; t <= axis.high + 1e-9; t += static_cast<double>(axis.step)) {
        const std::string x = number(axis.px(t));
        svg.leaf("line", {{"x1", x}, {"x2", x}, {"y1", number(top)}, {"y2", number(axis.y)}});
        // Turns off the stroke inherited from the group, which would outline the digits in grey.
        svg.text_element("text", {{"x", x}, {"y", number(axis.y + 16)}, {"text-anchor", "middle"}, {"stroke", "none"}},
                         number(t));
    }
    svg.close();
    svg.text_element("text",
                     {{"x", number(left + plot_width / 2)}, {"y", number(axis.y + 34)}, {"text-anchor", "middle"}},
                     "cost of each run");
}

// A box's quartiles and the ends of its whiskers, from sorted values.
struct BoxShape {
    double q1, q3, median, lo, hi;
};

// Needs sorted, non-empty values. For 1, 2, 3, 4, 20 the quartiles are 2 and 4 and the reach is 3,
// so the whiskers may span -1 to 7: they end at 1 and 4, and 20 is left for a circle.
BoxShape box_shape(const std::vector<double>& sorted) {
    BoxShape b{quantile(sorted, 0.25), quantile(sorted, 0.75), quantile(sorted, 0.5), 0, 0};
    const double reach = 1.5 * (b.q3 - b.q1);
    // The whiskers start at the box edges and only move outwards, so they never end inside the
    // box, even where an interpolated quartile lies beyond the farthest value within reach.
    b.lo = b.q1;
    b.hi = b.q3;
    for (const double v : sorted) {
        // One bound is enough for each end: a value far above the box passes this test too, but
        // min ignores it.
        if (v >= b.q1 - reach) b.lo = std::min(b.lo, v);
        if (v <= b.q3 + reach) b.hi = std::max(b.hi, v);
    }
    return b;
}

void upright(SvgWriter& svg, double x, double y1, double y2, const std::string& colour) {
    svg.leaf("line",
             {{"x1", number(x)}, {"x2", number(x)}, {"y1", number(y1)}, {"y2", number(y2)}, {"stroke", colour}});
}

void draw_box(SvgWriter& svg, const Axis& axis, const std::vector<double>& sorted, double mid,
              const std::string& colour) {
    const BoxShape b = box_shape(sorted);
    const double half = row_height * 0.3;
    svg.leaf("line", {{"x1", number(axis.px(b.lo))},
                      {"x2", number(axis.px(b.hi))},
                      {"y1", number(mid)},
                      {"y2", number(mid)},
                      {"stroke", colour}});
    for (const double end : {b.lo, b.hi}) upright(svg, axis.px(end), mid - half / 2, mid + half / 2, colour);
    // The width is at least one unit, so a box whose quartiles coincide can still be seen.
    svg.leaf("rect", {{"x", number(axis.px(b.q1))},
                      {"y", number(mid - half)},
                      {"width", number(std::max(axis.px(b.q3) - axis.px(b.q1), 1.0))},
                      {"height", number(2 * half)},
                      {"fill", colour},
                      {"fill-opacity", "0.25"},
                      {"stroke", colour}});
    svg.leaf("line", {{"x1", number(axis.px(b.median))},
                      {"x2", number(axis.px(b.median))},
                      {"y1", number(mid - half)},
                      {"y2", number(mid + half)},
                      {"stroke", colour},
                      {"stroke-width", "2.5"}});
    for (const double v : sorted)
        if (v < b.lo || v > b.hi)
            svg.leaf(
                "circle",
                {{"cx", number(axis.px(v))}, {"cy", number(mid)}, {"r", "3"}, {"fill", "none"}, {"stroke", colour}});
}

void draw_row(SvgWriter& svg, const Axis& axis, const BoxSeries& s, std::size_t k) {
    // The middle of row k: 57 for the first row, 91 for the second.
    const double mid = top + row_height * (static_cast<double>(k) + 0.5);
    svg.open("g", {{"class", "box"}});
    svg.text_element("text", {{"x", number(left - 8)}, {"y", number(mid + 4)}, {"text-anchor", "end"}}, s.label);
    // A series without values keeps its row and label, so the rows still line up with the series'
    // indices.
    if (!s.values.empty()) {
        std::vector<double> sorted = s.values;
        std::sort(sorted.begin(), sorted.end());
        draw_box(svg, axis, sorted, mid, series_colour(s.colour));
    }
    svg.close();
}

// The reference lies within the plot because value_axis included it in the range.
void draw_reference(SvgWriter& svg, const Axis& axis, double reference, const std::string& reference_label) {
    svg.leaf("line", {{"id", "reference"},
                      {"x1", number(axis.px(reference))},
                      {"x2", number(axis.px(reference))},
                      {"y1", number(top - 6)},
                      {"y2", number(axis.y)},
                      {"stroke", "#000000"},
                      {"stroke-dasharray", "4 3"}});
    svg.text_element("text", {{"x", number(axis.px(reference) + 4)}, {"y", number(top - 8)}, {"font-size", "11"}},
                     reference_label);
}

}  // namespace

std::string draw_box_plot(const std::vector<BoxSeries>& series, const std::optional<double>& reference,
                          const std::string& reference_label, const std::string& title) {
    const Axis axis = value_axis(series, reference);
    // The bottom margin holds the tick labels and the caption below axis.y; three rows give a
    // height of 142 + 40 = 182.
    SvgWriter svg(width, axis.y + bottom);
    svg.leaf("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
    svg.open("g", {{"font-family", "sans-serif"}, {"font-size", "12"}, {"fill", "#333333"}});
    svg.text_element("text", {{"x", number(left)}, {"y", "22"}, {"font-size", "14"}, {"font-weight", "bold"}}, title);
    draw_axis(svg, axis);
    svg.open("g", {{"id", "boxes"}});
    for (std::size_t k = 0; k < series.size(); ++k) draw_row(svg, axis, series[k], k);
    svg.close();
    if (reference) draw_reference(svg, axis, *reference, reference_label);
    svg.close();
    return svg.finish();
}

}  // namespace varno::kit
