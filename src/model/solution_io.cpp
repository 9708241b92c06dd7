/*
 * Packs solution records into bytes and builds them again. Saving writes the route lengths and
 * then the customers, each with its transfer flag in the same word. Loading takes a fresh record
 * from the pool, fills routes, starts, index and flags from those words, checks the layout and
 * only then evaluates. The older layout is read as one block with its scalar fields and is checked
 * but not evaluated. Both loaders give the record back to the pool before an error goes on, and
 * rebuilt_difference tells where a rebuilt record departs from its source.
 */
#include "model/solution_io.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "model/evaluate.h"

namespace varno {

namespace {

// The layout the placement primitives rely on: routes back to back, each
// followed by its end slot, all within the record, and every customer where
// the index says.
void check_shape(const Solution& s) {
    // Both bounds come from the shape the record was made for, so a route_count read from a file
    // is compared with it and does not steer the loops.
    const int v = s.vehicles_num();
    const int n = s.customers_num();
    if (s.route_count != v) throw std::invalid_argument("route count");
    // Running sum of the lengths and end slots: lengths 3, 0 and 2 must put the routes at 0, 4 and
    // 5, and begin(3) at 8.
    int start = 0;
    for (int r = 0; r < v; ++r) {
        const int len = s.route_len[r];
        if (s.routes.begin(r) != start || len < 0) throw std::invalid_argument("route start");
        start += len + 1;
        for (int j = 0; j < len; ++j) {
            // The range test stands first because c indexes the two arrays after it. A customer
            // stored twice has only one index entry, so one of its two places fails here.
            const int c = s.routes(r, j);
            if (c < 1 || c >= n || s.index.customer_route[c] != r || s.index.customer_position[c] != j)
                throw std::invalid_argument("customer");
        }
    }
    if (s.routes.begin(v) != start || static_cast<std::size_t>(start) > s.route_slots())
        throw std::invalid_argument("route end");
}

// Every route length, then every customer in route order with its transfer
// flag in the top bit: two bytes a customer on any instance of fewer than
// 32768 nodes, four on larger ones.
template <class Word>
constexpr Word transfer_bit = Word{1} << (8 * sizeof(Word) - 1);

// The lengths go first because the reader needs them to cut the customer words into routes. In
// 16-bit words customer 5 is written as 0x0005, or as 0x8005 when it is a transfer customer.
template <class Word>
void put_routes(ByteWriter& out, const Solution& s) {
    const int v = s.vehicles_num();
    std::vector<Word> words;
    // An upper bound: route_slots also counts the end slots, which are not written.
    words.reserve(static_cast<std::size_t>(v) + s.route_slots());
    for (int r = 0; r < v; ++r) words.push_back(static_cast<Word>(s.route_len[r]));
    for (int r = 0; r < v; ++r) {
        const int* route = s.routes.row(r);
        for (int j = 0; j < s.route_len[r]; ++j) {
            const int c = route[j];
            words.push_back(static_cast<Word>(c) | (s.Customer_Transfer[c] != 0 ? transfer_bit<Word> : Word{0}));
        }
    }
    out.put_bytes(words.data(), words.size() * sizeof(Word));
}

// Needs a record fresh from new_solution: the starts are shifted from those of empty routes, and a
// customer that the words do not name keeps the 0 it has there.
template <class Word>
void get_routes(ByteReader& in, Solution& s) {
    const int v = s.vehicles_num();
    const int n = s.customers_num();
    std::vector<Word> lengths(static_cast<std::size_t>(v));
    in.get_bytes(lengths.data(), lengths.size() * sizeof(Word));
    std::size_t placed = 0;
    for (const Word len : lengths) placed += len;
    // Each route its end slot, and no customer twice.
    if (placed > static_cast<std::size_t>(std::max(n - 1, 0)) || placed + static_cast<std::size_t>(v) > s.route_slots())
        throw std::invalid_argument("route lengths");
    // By now the lengths are known to fit the record, so they may size this vector and, below, let
    // slot run through the route array.
    std::vector<Word> words(placed);
    in.get_bytes(words.data(), words.size() * sizeof(Word));
    // One pointer can walk through all routes because they lie back to back, each with a single
    // end slot.
    int* slot = s.routes.slots();
    const Word* word = words.data();
    for (int r = 0; r < v; ++r) {
        const int len = static_cast<int>(lengths[static_cast<std::size_t>(r)]);
        // Moves the starts of all later routes and the end mark at v. With lengths 3, 0 and 2 the
        // starts 0, 1, 2, 3 of an empty record become 0, 4, 5, 8.
        s.routes.shift_starts(r, v, len);
        for (int j = 0; j < len; ++j, ++word) {
            const int c = static_cast<int>(*word & ~transfer_bit<Word>);
            // A customer twice is told by check_shape: the index keeps its last place only.
            if (c < 1 || c >= n) throw std::invalid_argument("customer");
            *slot++ = c;
            s.index.customer_route[c] = r;
            s.index.customer_position[c] = j;
            s.Customer_Transfer[c] = (*word & transfer_bit<Word>) != 0 ? 1 : 0;
        }
        *slot++ = 0;  // the end slot holds the depot, as two_swap leaves it
        s.route_len[r] = len;
    }
}

// Customer numbers and route lengths stay below the node count, so under 0x8000 nodes the top bit
// of a 16-bit word is free for the flag. Saver and loader both ask this of their own record, so
// the width is not stored.
bool narrow(const Solution& s) { return s.customers_num() < 0x8000; }

}  // namespace

// With 10 slots, 2 vehicles and 16-bit words this gives 24 bytes, while at most 2 lengths and 8
// customers, 20 bytes, are written.
std::size_t saved_solution_size(const Solution& s) {
    return (s.route_slots() + static_cast<std::size_t>(s.vehicles_num())) *
           (narrow(s) ? sizeof(std::uint16_t) : sizeof(std::uint32_t));
}

// Only the routes and the transfer flags: why every other field may be left
// out is told at the declaration, and check_rebuilt (run_state.cpp) holds a
// debug build to it at every save.
void save_solution(ByteWriter& out, const Solution& s) {
    if (narrow(s)) {
        put_routes<std::uint16_t>(out, s);
    } else {
        put_routes<std::uint32_t>(out, s);
    }
}

Solution* load_solution(ByteReader& in, SolutionPool& pool, const Problem& problem) {
    Solution* s = new_solution(pool);
    try {
        if (narrow(*s)) {
            get_routes<std::uint16_t>(in, *s);
        } else {
            get_routes<std::uint32_t>(in, *s);
        }
        // The check comes before the evaluation, which then walks only routes whose customers are
        // in range and agree with the index.
        check_shape(*s);
        evaluate(*s, problem);
    } catch (...) {
        // Keeps the pool's live count right and lets the record be handed out again.
        release_solution(pool, s);
        throw;
    }
    return s;
}

Solution* load_whole_solution(ByteReader& in, SolutionPool& pool) {
    const std::uint64_t size = in.get<std::uint64_t>();
    Solution* s = new_solution(pool);
    try {
        // The size counts ints, not bytes. It must match exactly, since the next read fills the
        // whole buffer.
        if (size != s->buffer_size()) throw std::invalid_argument("record size");
        in.get_bytes(s->buffer(), sizeof(int) * s->buffer_size());
        s->cost = in.get<std::int32_t>();
        s->feasible = in.get<std::int32_t>();
        s->route_count = in.get<std::int32_t>();
        s->Transfer_Car_Number = in.get<std::int32_t>();
        s->transfer_residual = in.get<std::int32_t>();
        s->survives = 0;
        // The starts and the index came in with the buffer as they were saved, so they are tested
        // against the lengths here.
        check_shape(*s);
    } catch (...) {
        release_solution(pool, s);
        throw;
    }
    return s;
}

Solution* load_record(ByteReader& in, SolutionPool& pool, const Problem& problem, RecordLayout layout) {
    return layout == RecordLayout::whole ? load_whole_solution(in, pool) : load_solution(in, pool, problem);
}

// The order matters: lengths and starts are compared before the routes, so that when the rows are
// read both records are known to have the same layout and saved.route_len bounds both.
std::string rebuilt_difference(const Solution& rebuilt, const Solution& saved) {
    const struct {
        const char* name;
        int a;
        int b;
    } scalars[] = {
        {"cost", rebuilt.cost, saved.cost},
        {"feasible", rebuilt.feasible, saved.feasible},
        {"route_count", rebuilt.route_count, saved.route_count},
        {"Transfer_Car_Number", rebuilt.Transfer_Car_Number, saved.Transfer_Car_Number},
        {"transfer_residual", rebuilt.transfer_residual, saved.transfer_residual},
    };
    for (const auto& f : scalars)
        if (f.a != f.b) return f.name;
    const auto differs = [](const char* name, const int* a, const int* b, int count) -> std::string {
        for (int k = 0; k < count; ++k)
            if (a[k] != b[k]) return std::string(name) + "[" + std::to_string(k) + "]";
        return {};
    };
    const int v = saved.vehicles_num();
    const int n = saved.customers_num();
    std::string d;
    if (!(d = differs("route_len", rebuilt.route_len, saved.route_len, v)).empty()) return d;
    // Runs to v inclusive, since the last start marks the end of all routes.
    for (int r = 0; r <= v; ++r)
        if (rebuilt.routes.begin(r) != saved.routes.begin(r)) return "route start[" + std::to_string(r) + "]";
    for (int r = 0; r < v; ++r)
        if (!(d = differs("route", rebuilt.routes.row(r), saved.routes.row(r), saved.route_len[r])).empty())
            return d + " of route " + std::to_string(r);
    if (!(d = differs("customer_route", rebuilt.index.customer_route, saved.index.customer_route, n)).empty()) return d;
    if (!(d = differs("customer_position", rebuilt.index.customer_position, saved.index.customer_position, n)).empty())
        return d;
    if (!(d = differs("route_residual", rebuilt.route_residual, saved.route_residual, v)).empty()) return d;
    if (!(d = differs("Customer_Transfer", rebuilt.Customer_Transfer, saved.Customer_Transfer, n)).empty()) return d;
    return differs("shared_residual", rebuilt.shared_residual, saved.shared_residual, saved.shared_route_count());
}

}  // namespace varno
