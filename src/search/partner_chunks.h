#pragma once

#include <cstdint>
#include <vector>

#include "model/problem.h"
#include "search/node_plane.h"
#include "search/route_customer.h"

namespace varno {

// two_swap's filter of the partners in other routes. The table entries of
// each route are cut into chunks of up to `width` consecutive entries; a chunk
// keeps the box of its customers' coordinates and its reach, the largest
// saving sav_j = gain_j - d(Pj, Sj) of its entries, plus 1 and the plane's
// margin.
//
// The bound. Exchanging route customer i (path neighbours Pi, Si, removal
// gain removed_i) with j of another route (Pj, Sj, gain_j) changes the cost by
//   [d(j,Pi) + d(j,Si) - removed_i] + [d(i,Pj) + d(i,Sj) - gain_j].
// By the triangle rule of rounded distances (NodePlane) the second bracket is
// at least d(Pj,Sj) - 1 - gain_j = -sav_j - 1, so an improving pair (change
// <= -1) has d(j,Pi) + d(j,Si) <= removed_i + sav_j, and with e <= d + 1/2,
// e(j,Pi) + e(j,Si) <= removed_i + sav_j + 1: j lies in an ellipse with foci
// Pi and Si. The distances from Pi and Si to a chunk's box are at most those
// to any j in it, so a chunk whose box is farther than removed_i + reach (sum
// of both) holds no improving partner, whatever the capacities say.
struct PartnerChunks {
    static constexpr int width = 4;
    // Verdicts are given for up to this many chunks at a time, as a bit mask.
    static constexpr int block = 64;

    std::vector<float> lo_x, hi_x, lo_y, hi_y, reach;
    std::vector<int> first;  // first table entry of each chunk
    // Route r's chunks: route_chunk[r] .. route_chunk[r + 1] - 1.
    std::vector<int> route_chunk;

    PartnerChunks() = default;
    PartnerChunks(int customers_num, int vehicles_num);

    // Chunks route r, whose entries are table[entry_begin .. entry_end - 1],
    // from chunk route_chunk[r] on, and sets route_chunk[r + 1].
    void chunk_route(const RouteCustomer* table, int entry_begin, int entry_end, int r, const Problem& problem,
                     const NodePlane& plane);
    // Recomputes those of route r's chunks that hold an entry from
    // changed_first to changed_last, after those entries changed in place.
    void refresh_route(const RouteCustomer* table, int entry_begin, int entry_end, int r, int changed_first,
                       int changed_last, const Problem& problem, const NodePlane& plane);
};

// Bit k set: chunk c0 + k may hold a partner that improves (k < count <=
// block). (px, py), (sx, sy): Pi and Si; removed: removed_i. On x86 the
// widest vector path the processor runs is chosen once; elsewhere the scalar
// one is used.
std::uint64_t passing_chunks(const PartnerChunks& chunks, int c0, int count, float px, float py, float sx, float sy,
                             float removed);
// The paths one by one. They give the same verdicts bit for bit, since each
// does the same correctly rounded operations in the same order; the vector
// paths exist only where the compiler targets x86 (SSE2 always, AVX when the
// processor has it, which the caller checks).
std::uint64_t passing_chunks_scalar(const PartnerChunks& chunks, int c0, int count, float px, float py, float sx,
                                    float sy, float removed);
#if defined(__SSE2__)
std::uint64_t passing_chunks_sse(const PartnerChunks& chunks, int c0, int count, float px, float py, float sx,
                                 float sy, float removed);
#if defined(__GNUC__)
std::uint64_t passing_chunks_avx(const PartnerChunks& chunks, int c0, int count, float px, float py, float sx,
                                 float sy, float removed);
#endif
#endif

}  // namespace varno
