#include "model/solution_io.h"

#include <stdexcept>

namespace varno {

namespace {

// The layout the placement primitives rely on: routes back to back, each
// followed by its end slot, all within the record, and every customer where
// the index says.
void check_shape(const Solution& s) {
    const int v = s.vehicles_num();
    const int n = s.customers_num();
    if (s.route_count != v) throw std::invalid_argument("route count");
    int start = 0;
    for (int r = 0; r < v; ++r) {
        const int len = s.route_len[r];
        if (s.routes.begin(r) != start || len < 0) throw std::invalid_argument("route start");
        start += len + 1;
        for (int j = 0; j < len; ++j) {
            const int c = s.routes(r, j);
            if (c < 1 || c >= n || s.index.customer_route[c] != r || s.index.customer_position[c] != j)
                throw std::invalid_argument("customer");
        }
    }
    if (s.routes.begin(v) != start || static_cast<std::size_t>(start) > s.route_slots())
        throw std::invalid_argument("route end");
}

}  // namespace

void save_solution(ByteWriter& out, const Solution& s) {
    out.put<std::uint64_t>(s.buffer_size());
    out.put_bytes(s.buffer(), sizeof(int) * s.buffer_size());
    for (const int field : {s.cost, s.feasible, s.route_count, s.Transfer_Car_Number, s.transfer_residual})
        out.put<std::int32_t>(field);
}

Solution* load_solution(ByteReader& in, SolutionPool& pool) {
    const std::uint64_t size = in.get<std::uint64_t>();
    Solution* s = new_solution(pool);
    try {
        if (size != s->buffer_size()) throw std::invalid_argument("record size");
        in.get_bytes(s->buffer(), sizeof(int) * s->buffer_size());
        s->cost = in.get<std::int32_t>();
        s->feasible = in.get<std::int32_t>();
        s->route_count = in.get<std::int32_t>();
        s->Transfer_Car_Number = in.get<std::int32_t>();
        s->transfer_residual = in.get<std::int32_t>();
        s->survives = 0;
        check_shape(*s);
    } catch (...) {
        release_solution(pool, s);
        throw;
    }
    return s;
}

}  // namespace varno
