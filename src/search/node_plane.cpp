/*
 * Shifts the nodes so that the smallest x and y become 0, then stores them as floats with a margin
 * scaled to the extent. Every early return leaves usable false and the vectors empty, so callers
 * must test it first.
 */
#include "search/node_plane.h"

#include <cmath>
#include <cstddef>

namespace varno {

NodePlane::NodePlane(const Problem& problem) {
    const int n = problem.customers_num;
    if (n < 1 || problem.customers == nullptr) return;
    double min_x = problem.customers[0].x;
    double max_x = min_x;
    double min_y = problem.customers[0].y;
    double max_y = min_y;
    for (int c = 0; c < n; ++c) {
        const double cx = problem.customers[c].x;
        const double cy = problem.customers[c].y;
        if (!std::isfinite(cx) || !std::isfinite(cy)) return;
        min_x = std::min(min_x, cx);
        max_x = std::max(max_x, cx);
        min_y = std::min(min_y, cy);
        max_y = std::max(max_y, cy);
    }
    const double extent = std::max(max_x - min_x, max_y - min_y);
    // Finite coordinates can still differ by an infinite amount, which this test also turns away.
    if (!(extent <= 1e6)) return;
    x.resize(static_cast<std::size_t>(n));
    y.resize(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        x[c] = static_cast<float>(problem.customers[c].x - min_x);
        y[c] = static_cast<float>(problem.customers[c].y - min_y);
    }
    margin = static_cast<float>(0.25 + 1e-5 * extent);
    usable = true;
}

}  // namespace varno
