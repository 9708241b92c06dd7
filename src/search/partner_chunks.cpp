/*
 * Cuts each route's table entries into small chunks and tests whole chunks at once for a possible
 * improving partner. The constructor sizes the arrays, and chunk_route then has to run for the
 * routes in ascending order, because each call writes where the next route's chunks start. After
 * an in-place change, refresh_route recomputes just the chunks touched. The tests read these
 * arrays and return one bit a chunk. passing_chunks picks the scalar, SSE or AVX form, which have
 * to agree bit for bit.
 */
#include "search/partner_chunks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace varno {

// route_chunk gets one element more than there are routes, so that the last route has an end too.
// Its first element stays 0, which is where route 0's chunks begin.
PartnerChunks::PartnerChunks(int customers_num, int vehicles_num) {
    // At most customers / width + 1 chunks a route; the vector paths read up
    // to seven chunks past the last one asked for.
    const std::size_t size = static_cast<std::size_t>(customers_num / width + vehicles_num + block);
    // The padding is filled as well, so the vector loads past the last chunk read initialised
    // floats; their verdicts are masked off afterwards.
    for (std::vector<float>* v : {&lo_x, &hi_x, &lo_y, &hi_y, &reach}) v->assign(size, 0.0f);
    first.assign(size, 0);
    route_chunk.assign(static_cast<std::size_t>(vehicles_num) + 1, 0);
}

void PartnerChunks::chunk_route(const RouteCustomer* table, int entry_begin, int entry_end, int r,
                                const Problem& problem, const NodePlane& plane) {
    // The changed range is the whole route, so no chunk is skipped. changed_last is inclusive
    // while entry_end is exclusive, hence the - 1.
    refresh_route(table, entry_begin, entry_end, r, entry_begin, entry_end - 1, problem, plane);
}

void PartnerChunks::refresh_route(const RouteCustomer* table, int entry_begin, int entry_end, int r, int changed_first,
                                  int changed_last, const Problem& problem, const NodePlane& plane) {
    // Entries spread evenly over the fewest chunks of at most width: smaller
    // boxes than full chunks and a short last one, for as many chunks.
    const int length = entry_end - entry_begin;
    // Rounded up: 9 entries need (9 + 3) / 4 = 3 chunks. An empty route gets 0 chunks, so the
    // loop, with its division by count, never runs.
    const int count = (length + width - 1) / width;
    int c = route_chunk[r];
    for (int t = 0; t < count; ++t, ++c) {
        // Ten entries make 3 chunks with bounds 0, 3, 6, 10, so sizes 3, 3 and 4. One chunk's to
        // is the next one's from, so no entry is lost or held twice.
        const int from = entry_begin + length * t / count;
        const int to = entry_begin + length * (t + 1) / count;
        // to is exclusive and changed_last inclusive, hence <= on one side and > on the other. A
        // skipped chunk keeps its old values, which fit only while the route's entry range is the
        // one it was chunked with. c advances all the same.
        if (to <= changed_first || from > changed_last) continue;
        Box box = Box::empty();
        int largest = INT_MIN;
        for (int k = from; k < to; ++k) {
            const RouteCustomer& e = table[k];
            box.add(plane.x[e.customer], plane.y[e.customer]);
            // INT_MIN never survives to the reach below: count is at most length, so each chunk
            // holds at least one entry.
            largest = std::max(largest, e.gain - problem.distance(e.before, e.after));
        }
        lo_x[c] = box.lo_x;
        hi_x[c] = box.hi_x;
        lo_y[c] = box.lo_y;
        hi_y[c] = box.hi_y;
        // Savings of 12, 30 and 7 give a reach of 31 plus the margin.
        reach[c] = static_cast<float>(largest + 1) + plane.margin;
        first[c] = from;
    }
    // Written even when every chunk was skipped. For an empty route it equals route_chunk[r],
    // which leaves the route an empty range.
    route_chunk[r + 1] = c;
}

// The reference form: one chunk at a time, adding the distances from both points to the box. A
// count of 0 gives an empty mask.
std::uint64_t passing_chunks_scalar(const PartnerChunks& chunks, int c0, int count, float px, float py, float sx,
                                    float sy, float removed) {
    std::uint64_t mask = 0;
    for (int k = 0; k < count; ++k) {
        const int c = c0 + k;
        const Box box{chunks.lo_x[c], chunks.hi_x[c], chunks.lo_y[c], chunks.hi_y[c]};
        const float to_p = std::sqrt(box.squared_distance(px, py));
        const float to_s = std::sqrt(box.squared_distance(sx, sy));
        // The reach is subtracted from the sum, not added to removed, because the vector paths
        // round in this order too. Equality passes: 10 + 14 - 9 <= 15 keeps the chunk. The shifted
        // 1 has to be 64 bits wide, as k can reach 63.
        if (to_p + to_s - chunks.reach[c] <= removed) mask |= std::uint64_t{1} << k;
    }
    return mask;
}

#if defined(__SSE2__)
namespace {

// On each axis at most one of lo - x and x - hi is positive, and it is the gap to the box. For a
// box from 2 to 5, x = 9 gives max(-7, 4) = 4, while x = 3 gives max(-1, -2), raised to 0 because
// the point is within the box's span.
__m128 distance_to_boxes(__m128 lo_x, __m128 hi_x, __m128 lo_y, __m128 hi_y, __m128 x, __m128 y) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 dx = _mm_max_ps(_mm_max_ps(_mm_sub_ps(lo_x, x), _mm_sub_ps(x, hi_x)), zero);
    const __m128 dy = _mm_max_ps(_mm_max_ps(_mm_sub_ps(lo_y, y), _mm_sub_ps(y, hi_y)), zero);
    return _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
}

}  // namespace

std::uint64_t passing_chunks_sse(const PartnerChunks& chunks, int c0, int count, float px, float py, float sx,
                                 float sy, float removed) {
    const __m128 vpx = _mm_set1_ps(px);
    const __m128 vpy = _mm_set1_ps(py);
    const __m128 vsx = _mm_set1_ps(sx);
    const __m128 vsy = _mm_set1_ps(sy);
    const __m128 limit = _mm_set1_ps(removed);
    std::uint64_t mask = 0;
    for (int k = 0; k < count; k += 4) {
        const std::size_t c = static_cast<std::size_t>(c0 + k);
        // Unaligned loads, since c0 may be any chunk index.
        const __m128 lo_x = _mm_loadu_ps(chunks.lo_x.data() + c);
        const __m128 hi_x = _mm_loadu_ps(chunks.hi_x.data() + c);
        const __m128 lo_y = _mm_loadu_ps(chunks.lo_y.data() + c);
        const __m128 hi_y = _mm_loadu_ps(chunks.hi_y.data() + c);
        const __m128 to_p = distance_to_boxes(lo_x, hi_x, lo_y, hi_y, vpx, vpy);
        const __m128 to_s = distance_to_boxes(lo_x, hi_x, lo_y, hi_y, vsx, vsy);
        const __m128 excess = _mm_sub_ps(_mm_add_ps(to_p, to_s), _mm_loadu_ps(chunks.reach.data() + c));
        // The comparison sets a lane to all ones or all zeros and movemask gathers the four sign
        // bits, so lane j lands in bit k + j.
        mask |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_cmple_ps(excess, limit))) << k;
    }
    // The lanes past count looked at chunks that were not asked for.
    return count >= 64 ? mask : mask & ((std::uint64_t{1} << count) - 1);
}

#if defined(__GNUC__)
#define VARNO_HAS_AVX_PATH 1
namespace {

// Needs the same target attribute as its caller, because the rest of the file may be compiled
// without AVX.
__attribute__((target("avx"))) __m256 distance_to_boxes_avx(__m256 lo_x, __m256 hi_x, __m256 lo_y, __m256 hi_y,
                                                             __m256 x, __m256 y) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 dx = _mm256_max_ps(_mm256_max_ps(_mm256_sub_ps(lo_x, x), _mm256_sub_ps(x, hi_x)), zero);
    const __m256 dy = _mm256_max_ps(_mm256_max_ps(_mm256_sub_ps(lo_y, y), _mm256_sub_ps(y, hi_y)), zero);
    return _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)));
}

}  // namespace

// May only be called on a processor with AVX; best_chunk_test asks before handing it out.
__attribute__((target("avx"))) std::uint64_t passing_chunks_avx(const PartnerChunks& chunks, int c0, int count,
                                                                 float px, float py, float sx, float sy,
                                                                 float removed) {
    const __m256 vpx = _mm256_set1_ps(px);
    const __m256 vpy = _mm256_set1_ps(py);
    const __m256 vsx = _mm256_set1_ps(sx);
    const __m256 vsy = _mm256_set1_ps(sy);
    const __m256 limit = _mm256_set1_ps(removed);
    std::uint64_t mask = 0;
    for (int k = 0; k < count; k += 8) {
        const std::size_t c = static_cast<std::size_t>(c0 + k);
        const __m256 lo_x = _mm256_loadu_ps(chunks.lo_x.data() + c);
        const __m256 hi_x = _mm256_loadu_ps(chunks.hi_x.data() + c);
        const __m256 lo_y = _mm256_loadu_ps(chunks.lo_y.data() + c);
        const __m256 hi_y = _mm256_loadu_ps(chunks.hi_y.data() + c);
        const __m256 to_p = distance_to_boxes_avx(lo_x, hi_x, lo_y, hi_y, vpx, vpy);
        const __m256 to_s = distance_to_boxes_avx(lo_x, hi_x, lo_y, hi_y, vsx, vsy);
        const __m256 excess = _mm256_sub_ps(_mm256_add_ps(to_p, to_s), _mm256_loadu_ps(chunks.reach.data() + c));
        // The ordered comparison is false for a NaN, as the scalar <= is.
        mask |= static_cast<std::uint64_t>(_mm256_movemask_ps(_mm256_cmp_ps(excess, limit, _CMP_LE_OQ))) << k;
    }
    // Shifting by 64 would be undefined, so a full block returns the mask as it is. With count 5,
    // one round sets up to eight bits and the mask 31 keeps the lowest five.
    return count >= 64 ? mask : mask & ((std::uint64_t{1} << count) - 1);
}
#endif

namespace {

using ChunkTest = std::uint64_t (*)(const PartnerChunks&, int, int, float, float, float, float, float);

ChunkTest best_chunk_test() {
#if defined(VARNO_HAS_AVX_PATH)
    if (__builtin_cpu_supports("avx")) return passing_chunks_avx;
#endif
    // Needs no processor check: this branch is compiled only when the target already includes
    // SSE2.
    return passing_chunks_sse;
}

// Chosen once; every path gives the same verdicts.
const ChunkTest chunk_test = best_chunk_test();

}  // namespace

std::uint64_t passing_chunks(const PartnerChunks& chunks, int c0, int count, float px, float py, float sx, float sy,
                             float removed) {
    return chunk_test(chunks, c0, count, px, py, sx, sy, removed);
}
#else
std::uint64_t passing_chunks(const PartnerChunks& chunks, int c0, int count, float px, float py, float sx, float sy,
                             float removed) {
    return passing_chunks_scalar(chunks, c0, count, px, py, sx, sy, removed);
}
#endif

}  // namespace varno
