/*
 * Draws everything around the series of a line chart, as two halves of one SVG document.
 * start_chart writes background, title, grid and labels and returns the writer with its outer
 * group still open. The caller opens one group of its own and draws the series there; finish_chart
 * closes that group, adds the legend and closes the outer one. Exactly one caller's group must
 * therefore be open in between, and both calls need the same frame for the legend to stand beside
 * the plot.
 */
#include "kit/draw/chart_frame.h"

#include "results/draw/palette.h"

namespace varno::kit {

using namespace results;

namespace {

constexpr double left = ChartFrame::left;
constexpr double top = ChartFrame::top;
constexpr double plot_height = ChartFrame::plot_height;

}  // namespace

// Tick positions arrive in picture units: the caller does the scaling and must keep them inside
// the plot area, as nothing is clipped here.
SvgWriter start_chart(const ChartFrame& frame, const std::string& title, const std::vector<Tick>& x_ticks,
                      const std::vector<Tick>& y_ticks, const std::string& x_label, const std::string& y_label) {
    const double area_width = frame.plot_width();
    SvgWriter svg(ChartFrame::width, ChartFrame::height);
    svg.leaf("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
    // This group stays open on return, so the caller's series and the legend inherit its font and
    // fill.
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
    // Drawn after the grid so that the darker border covers the ends of the grid lines; it has no
    // fill, which would hide them.
    svg.leaf("rect", {{"x", number(left)},
                      {"y", number(top)},
                      {"width", number(area_width)},
                      {"height", number(plot_height)},
                      {"fill", "none"},
                      {"stroke", "#333333"}});
    svg.close();
    // The labels have a group of their own because the grid's stroke would outline the text.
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
    // The rotation turns the text about its own anchor, (18, 48 + 376 / 2 = 236), so it stays
    // centred on the plot's height.
    svg.text_element("text",
                     {{"id", "y-label"},
                      {"x", "18"},
                      {"y", number(top + plot_height / 2)},
                      {"text-anchor", "middle"},
                      {"transform", "rotate(-90 18 " + number(top + plot_height / 2) + ")"}},
                     y_label);
    return svg;
}

// colours needs at least as many entries as labels, since both are read with the same index.
std::string finish_chart(SvgWriter& svg, const ChartFrame& frame, const std::vector<std::string>& labels,
                         const std::vector<int>& colours) {
    svg.close();
    svg.open("g", {{"id", "legend"}});
    for (std::size_t k = 0; k < labels.size(); ++k) {
        // Entries stand 18 units apart, at 58, 76, 94 and so on.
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
    // The first close ends the legend, the second the outer group from start_chart.
    svg.close();
    svg.close();
    return svg.finish();
}

}  // namespace varno::kit
