/*
 * Turns a list of mean ranks into an SVG drawing: the items are sorted best first, marked on a
 * rank axis and tied by bent lines to labels in two columns below it. draw_rank_diagram sorts
 * indices and leaves the caller's list as it was, so a drawn position i reaches its item through
 * order[i]. When a critical difference is given, the sorted ranks go on to rank_cliques, whose
 * index pairs refer to that same sorted order.
 */
#include "kit/draw/rank_diagram.h"

#include <algorithm>
#include <numeric>

#include "results/draw/palette.h"
#include "results/draw/svg.h"

namespace varno::kit {

using namespace results;

namespace {

constexpr double width = 640;
constexpr double margin = 150;
constexpr double axis_y = 70;
constexpr double label_gap = 22;

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> rank_cliques(const std::vector<double>& sorted_ranks,
                                                              double critical_difference) {
    std::vector<std::pair<std::size_t, std::size_t>> cliques;
    std::size_t reached = 0;  // the last item of the previous clique: a clique inside it is not maximal
    // With ascending ranks, last can only stay or grow as first moves on, so a run lies inside an
    // earlier one exactly when it ends no further than reached. With ranks 1.0, 1.5, 2.2, 2.4 and
    // a difference of 1.0, first 0 gives (0, 1), first 1 gives (1, 3), and first 2 ends at 3 again
    // and is dropped.
    for (std::size_t first = 0; first < sorted_ranks.size(); ++first) {
        std::size_t last = first;
        while (last + 1 < sorted_ranks.size() && sorted_ranks[last + 1] - sorted_ranks[first] < critical_difference)
            ++last;
        if (last > first && (cliques.empty() || last > reached)) {
            cliques.emplace_back(first, last);
            reached = last;
        }
    }
    return cliques;
}

std::string draw_rank_diagram(const std::vector<RankedItem>& items, int count,
                              const std::optional<double>& critical_difference) {
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so that items with equal mean ranks keep the order they were passed in.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return items[a].mean_rank < items[b].mean_rank; });
    // At least 2, because px divides by top_rank - 1.
    const int top_rank = std::max(count, 2);
    const double axis_width = width - 2 * margin;
    // The axis is 640 - 2 * 150 = 340 wide, so with a count of 5 rank 2 lies at 150 + 1/4 * 340 =
    // 235.
    const auto px = [&](double rank) { return margin + (rank - 1) / (top_rank - 1) * axis_width; };
    // Labels: the better half on the left, the rest on the right, one line each.
    const std::size_t left_count = (order.size() + 1) / 2;
    // The taller column sets the height: five items make 3 lines on the left and 2 on the right,
    // so 116 + 22 * 3 + 16 = 198.
    const std::size_t lines = std::max(left_count, order.size() - left_count);
    const double labels_top = axis_y + 46;
    const double height = labels_top + label_gap * static_cast<double>(lines) + 16;

    SvgWriter svg(width, height);
    svg.leaf("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", "#ffffff"}});
    svg.open("g", {{"font-family", "sans-serif"}, {"font-size", "12"}, {"fill", "#333333"}});
    svg.open("g", {{"id", "axis"}, {"stroke", "#333333"}});
    svg.leaf("line",
             {{"x1", number(px(1))}, {"x2", number(px(top_rank))}, {"y1", number(axis_y)}, {"y2", number(axis_y)}});
    for (int r = 1; r <= top_rank; ++r) {
        svg.leaf("line",
                 {{"x1", number(px(r))}, {"x2", number(px(r))}, {"y1", number(axis_y - 6)}, {"y2", number(axis_y)}});
        svg.text_element(
            "text", {{"x", number(px(r))}, {"y", number(axis_y - 10)}, {"text-anchor", "middle"}, {"stroke", "none"}},
            std::to_string(r));
    }
    svg.close();
    if (critical_difference) {
        const double x1 = px(1);
        // The bar stops at the end of the axis when the difference is wider than it; the text
        // beside it still gives the full value.
        const double x2 = px(1 + std::min(*critical_difference, static_cast<double>(top_rank - 1)));
        svg.open("g", {{"id", "critical-difference"}, {"stroke", "#333333"}});
        svg.leaf("line", {{"x1", number(x1)}, {"x2", number(x2)}, {"y1", "22"}, {"y2", "22"}, {"stroke-width", "2"}});
        svg.text_element("text", {{"x", number(x2 + 6)}, {"y", "26"}, {"stroke", "none"}},
                         "CD = " + number(*critical_difference));
        svg.close();
    }
    svg.open("g", {{"id", "items"}});
    for (std::size_t i = 0; i < order.size(); ++i) {
        const RankedItem& item = items[order[i]];
        const bool on_left = i < left_count;
        // The right column runs backwards, the worst item on top. The outermost item on either
        // side thus turns off first, and its horizontal line crosses no other item's vertical one.
        const std::size_t line = on_left ? i : order.size() - 1 - i;
        const double y = labels_top + label_gap * static_cast<double>(line);
        const double x = px(item.mean_rank);
        const double label_x = on_left ? margin - 12 : width - margin + 12;
        const std::string colour = series_colour(item.colour);
        svg.leaf("circle", {{"cx", number(x)}, {"cy", number(axis_y)}, {"r", "4"}, {"fill", colour}});
        svg.leaf("polyline", {{"points", number(x) + "," + number(axis_y) + " " + number(x) + "," + number(y) + " " +
                                             number(label_x) + "," + number(y)},
                              {"fill", "none"},
                              {"stroke", colour}});
        svg.text_element("text",
                         {{"x", number(on_left ? label_x - 4 : label_x + 4)},
                          {"y", number(y + 4)},
                          {"text-anchor", on_left ? "end" : "start"}},
                         item.label + " (" + number(item.mean_rank) + ")");
    }
    svg.close();
    // Opened even without a critical difference, so the group is there to be found, only empty.
    svg.open("g", {{"id", "cliques"}, {"stroke", "#000000"}, {"stroke-width", "4"}});
    if (critical_difference) {
        std::vector<double> sorted;
        for (const std::size_t i : order) sorted.push_back(items[i].mean_rank);
        int row = 0;
        for (const auto& [first, last] : rank_cliques(sorted, *critical_difference)) {
            // Each bar goes 8 units below the one before, as neighbouring groups may share items
            // and would otherwise merge into one bar.
            const double y = axis_y + 12 + 8 * row++;
            svg.leaf("line", {{"x1", number(px(sorted[first]) - 4)},
                              {"x2", number(px(sorted[last]) + 4)},
                              {"y1", number(y)},
                              {"y2", number(y)}});
        }
    }
    svg.close();
    // Closes the outer group that sets the font, opened before the axis.
    svg.close();
    return svg.finish();
}

}  // namespace varno::kit
