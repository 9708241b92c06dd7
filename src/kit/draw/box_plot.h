#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varno::kit {

// One box of a box plot: a label and the values it sums up.
struct BoxSeries {
    std::string label;
    std::vector<double> values;
    int colour = 0;  // the palette's series
};

// Horizontal box plots on one value axis, one row per series: the box from
// the first to the third quartile (linear interpolation, as numpy's
// percentile), the median, whiskers to the farthest values within 1.5 box
// lengths, the values beyond as circles, and a dashed line at the reference
// value when there is one. Inside the document: <g id="boxes"> holds one <g
// class="box"> per series.
std::string draw_box_plot(const std::vector<BoxSeries>& series, const std::optional<double>& reference,
                          const std::string& reference_label, const std::string& title);

}  // namespace varno::kit
