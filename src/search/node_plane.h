#pragma once

#include <algorithm>
#include <vector>

#include "model/problem.h"

namespace varno {

// The nodes' coordinates in single precision, for the bounds that let the
// local search pass over partners and routes that cannot improve.
//
// Why a skip never changes a decision. A distance is d = round-half-up of the
// Euclidean length e, so e - 1/2 <= d < e + 1/2 (the reader computes e in
// double precision; its error, below 1e-9 of e, only widens that to within a
// hair, which the margin below covers many times over). Hence for any nodes
// a, b, c: d(a,c) < e(a,c) + 1/2 <= e(a,b) + e(b,c) + 1/2 < d(a,b) + d(b,c) + 3/2,
// and as distances are whole: d(a,c) <= d(a,b) + d(b,c) + 1. The 1 is reached
// ((0,0), (1,1), (2,2): 1 + 1 against 3), so every bound below carries it.
// Going back from d to e costs 1/2 per distance: e(a,b) <= d(a,b) + 1/2.
//
// Single precision: coordinates are stored less the smallest ones, so each is
// within 2^-24 * extent of its true value, and every box distance computed
// from them (a few subtractions, squares, a square root and a sum) is within
// about 20 * 2^-24 * extent of its true value. `margin` (0.25 + 1e-5 * extent,
// more than 160 times that) is added to every threshold, so a float error
// can only keep what could have been skipped. Beyond an extent of 1e6 (or
// with coordinates that are no numbers) the bounds are not used at all.
struct NodePlane {
    std::vector<float> x;
    std::vector<float> y;
    float margin = 0.0f;
    bool usable = false;

    NodePlane() = default;
    explicit NodePlane(const Problem& problem);
};

// An axis-aligned box in the plane's coordinates.
struct Box {
    float lo_x;
    float hi_x;
    float lo_y;
    float hi_y;

    static Box empty() { return {1e30f, -1e30f, 1e30f, -1e30f}; }
    void add(float px, float py) {
        lo_x = std::min(lo_x, px);
        hi_x = std::max(hi_x, px);
        lo_y = std::min(lo_y, py);
        hi_y = std::max(hi_y, py);
    }
    // The square of the distance from (px, py) to the box (0 inside).
    float squared_distance(float px, float py) const {
        const float dx = std::max(std::max(lo_x - px, px - hi_x), 0.0f);
        const float dy = std::max(std::max(lo_y - py, py - hi_y), 0.0f);
        return dx * dx + dy * dy;
    }
};

}  // namespace varno
