#include "model/solution.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace varno {

namespace {

// Every customer is stored once, in one route, and every route has its end
// slot; extra_places more only for a record that must hold a stated solution
// naming customers more than once.
std::size_t slots_for(int customers_num, int vehicles_num, int extra_places) {
    return static_cast<std::size_t>(std::max(customers_num - 1, 0)) + static_cast<std::size_t>(vehicles_num) +
           static_cast<std::size_t>(std::max(extra_places, 0));
}

}  // namespace

Solution::Solution(int customers_num, int vehicles_num, int shared_route_count, int extra_places)
    : route_count(vehicles_num),
      customers_num_(customers_num),
      vehicles_num_(vehicles_num),
      shared_count_(shared_route_count),
      route_slots_(slots_for(customers_num, vehicles_num, extra_places)) {
    const std::size_t n = static_cast<std::size_t>(customers_num);
    const std::size_t v = static_cast<std::size_t>(vehicles_num);
    const std::size_t slots = route_slots_;
    storage_.assign(slots + (v + 1) + 3 * n + 2 * v + static_cast<std::size_t>(shared_route_count), 0);
    int* p = storage_.data();
    int* const slot_data = p;
    p += slots;
    routes = RouteTable(slot_data, p);
    p += v + 1;
    index.customer_route = p;
    p += n;
    index.customer_position = p;
    p += n;
    route_len = p;
    p += v;
    route_residual = p;
    p += v;
    Customer_Transfer = p;
    p += n;
    shared_residual = p;
    clear_routes();
}

void Solution::clear_routes() {
    int* const start = storage_.data() + route_slots_;
    for (int r = 0; r <= vehicles_num_; ++r) start[r] = r;
    std::fill(route_len, route_len + vehicles_num_, 0);
}

SolutionPool::SolutionPool(int customers_num, int vehicles_num, const SharedRoutes& shared, int extra_places)
    : customers_num_(customers_num), vehicles_num_(vehicles_num), extra_places_(extra_places), shared_(&shared) {}

Solution* SolutionPool::acquire() {
    Solution* s;
    if (free_.empty()) {
        records_.push_back(
            std::make_unique<Solution>(customers_num_, vehicles_num_, shared_->route_count, extra_places_));
        s = records_.back().get();
        free_.reserve(records_.size());
    } else {
        s = free_.back();
        free_.pop_back();
    }
    ++live_;
    return s;
}

Solution* new_solution(SolutionPool& pool) {
    Solution* s = pool.acquire();
    std::fill(s->buffer(), s->buffer() + s->buffer_size(), 0);
    s->clear_routes();
    const SharedRoutes& shared = pool.shared();
    std::copy(shared.route_residual.begin(), shared.route_residual.end(), s->shared_residual);
    s->cost = 0;
    s->feasible = 0;
    s->survives = 0;
    s->route_count = pool.vehicles_num();
    s->Transfer_Car_Number = 0;
    s->transfer_residual = std::accumulate(shared.route_residual.begin(), shared.route_residual.end(), 0);
    return s;
}

Solution* copy_solution(SolutionPool& pool, const Solution& source) {
    // The record is one block of a few times customers_num entries: copied whole.
    Solution* s = pool.acquire();
    std::memcpy(s->buffer(), source.buffer(), sizeof(int) * source.buffer_size());
    s->cost = source.cost;
    s->feasible = source.feasible;
    s->survives = 0;
    s->route_count = source.route_count;
    s->Transfer_Car_Number = source.Transfer_Car_Number;
    s->transfer_residual = source.transfer_residual;
    return s;
}

namespace {

// Opens one slot at route r's position place, moving the rest of the route,
// its end slot and every later route one slot on.
int* open_slot(Solution& s, int r, int place) {
    const RouteTable& routes = s.routes;
    const int last = s.vehicles_num();
    // Only a caller placing a customer twice can fill the array.
    if (static_cast<std::size_t>(routes.begin(last)) >= s.route_slots())
        throw std::length_error("a solution's routes hold more customers than the instance has");
    int* const at = routes.row(r) + place;
    int* const end = routes.slots() + routes.begin(last);
    std::memmove(at + 1, at, sizeof(int) * static_cast<std::size_t>(end - at));
    routes.shift_starts(r, last, 1);
    return at;
}

}  // namespace

void insert_customer(Solution& s, int c, int d, int p, int r) {
    const int n = s.route_len[r];
    const int place = n > p ? p : n;
    int* const at = open_slot(s, r, place);
    for (int k = place + 1; k <= n; ++k) s.index.customer_position[at[k - place]] = k;
    s.index.customer_route[c] = r;
    *at = c;
    s.index.customer_position[c] = place;
    s.route_len[r] = n + 1;
    if (s.Customer_Transfer[c] == 0) s.route_residual[r] -= d;
}

void remove_customer(Solution& s, int c) {
    const int r = s.index.customer_route[c];
    const int p = s.index.customer_position[c];
    const int n = s.route_len[r];
    int* const route = s.routes.row(r);
    s.route_len[r] = n - 1;
    for (int k = p + 1; k < n; ++k) {
        route[k - 1] = route[k];
        s.index.customer_position[route[k]] = k - 1;
    }
    // The slot of the old last customer becomes the end slot and keeps what
    // it held; the old end slot goes, and the later routes move up into it.
    const int last = s.vehicles_num();
    int* const end = s.routes.slots() + s.routes.begin(last);
    std::memmove(route + n, route + n + 1, sizeof(int) * static_cast<std::size_t>(end - (route + n + 1)));
    s.routes.shift_starts(r, last, -1);
}

void append_customer(Solution& s, int c, int r) {
    const int place = s.route_len[r];
    *open_slot(s, r, place) = c;
    s.index.customer_route[c] = r;
    s.index.customer_position[c] = place;
    s.route_len[r] = place + 1;
}

void swap_customers(Solution& s, int a, int b) {
    const int ra = s.index.customer_route[a];
    const int pa = s.index.customer_position[a];
    const int rb = s.index.customer_route[b];
    const int pb = s.index.customer_position[b];
    s.routes(rb, pb) = a;
    s.routes(ra, pa) = b;
    s.index.customer_route[a] = rb;
    s.index.customer_position[a] = pb;
    s.index.customer_route[b] = ra;
    s.index.customer_position[b] = pa;
}

}  // namespace varno
