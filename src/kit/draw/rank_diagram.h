#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varno::kit {

struct RankedItem {
    std::string label;
    double mean_rank = 0;
    int colour = 0;  // the palette's series
};

// A critical-difference diagram: a rank axis from 1 to count (rank 1, the
// best, on the left), each item marked at its mean rank and tied to its
// label, the critical difference as a bar above the axis, and thick bars
// under the axis joining the items whose mean ranks differ by less than it
// (each maximal group once). Without a critical difference the bars are left
// out. Inside the document: <g id="items"> holds one marker per item and
// <g id="cliques"> one line per group.
std::string draw_rank_diagram(const std::vector<RankedItem>& items, int count,
                              const std::optional<double>& critical_difference);

// The maximal runs of items, ordered by mean rank, whose mean ranks span less
// than the critical difference, as index pairs [first, last] into that order;
// only runs of two or more.
std::vector<std::pair<std::size_t, std::size_t>> rank_cliques(const std::vector<double>& sorted_ranks,
                                                              double critical_difference);

}  // namespace varno::kit
