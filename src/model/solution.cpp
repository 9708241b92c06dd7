#include "model/solution.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace varno {

Solution::Solution(int customers_num, int vehicles_num, int shared_route_count)
    : route_count(vehicles_num),
      customers_num_(customers_num),
      vehicles_num_(vehicles_num),
      shared_count_(shared_route_count) {
    const std::size_t n = static_cast<std::size_t>(customers_num);
    const std::size_t v = static_cast<std::size_t>(vehicles_num);
    storage_.assign(v * n + 3 * n + 2 * v + static_cast<std::size_t>(shared_route_count), 0);
    int* p = storage_.data();
    routes = RouteTable(p, customers_num);
    p += v * n;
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
}

SolutionPool::SolutionPool(int customers_num, int vehicles_num, const SharedRoutes& shared)
    : customers_num_(customers_num), vehicles_num_(vehicles_num), shared_(&shared) {}

Solution* SolutionPool::acquire() {
    Solution* s;
    if (free_.empty()) {
        records_.push_back(std::make_unique<Solution>(customers_num_, vehicles_num_, shared_->route_count));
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
    // No zeroing: only the stored part of each route is copied, and nothing
    // reads a slot past a route's end without writing it first.
    Solution* s = pool.acquire();
    for (int r = 0; r < source.route_count; ++r) {
        std::memcpy(s->routes.row(r), source.routes.row(r), sizeof(int) * static_cast<std::size_t>(source.route_len[r]));
    }
    std::memcpy(s->tail_begin(), source.tail_begin(), sizeof(int) * source.tail_size());
    s->cost = source.cost;
    s->feasible = source.feasible;
    s->survives = 0;
    s->route_count = source.route_count;
    s->Transfer_Car_Number = source.Transfer_Car_Number;
    s->transfer_residual = source.transfer_residual;
    return s;
}

void release_solution(SolutionPool& pool, Solution* solution) {
    pool.free_.push_back(solution);
    --pool.live_;
}

void insert_customer(Solution& s, int c, int d, int p, int r) {
    int* route = s.routes.row(r);
    const int n = s.route_len[r];
    int place = n;
    if (n > p) {
        for (int k = n - 1; k >= p; --k) {
            route[k + 1] = route[k];
            s.index.customer_position[route[k]] = k + 1;
        }
        place = p;
    }
    s.index.customer_route[c] = r;
    route[place] = c;
    s.index.customer_position[c] = place;
    s.route_len[r] = n + 1;
    if (s.Customer_Transfer[c] == 0) s.route_residual[r] -= d;
}

void remove_customer(Solution& s, int c) {
    const int r = s.index.customer_route[c];
    const int p = s.index.customer_position[c];
    const int n = s.route_len[r];
    int* route = s.routes.row(r);
    s.route_len[r] = n - 1;
    for (int k = p + 1; k < n; ++k) {
        route[k - 1] = route[k];
        s.index.customer_position[route[k]] = k - 1;
    }
}

void append_customer(Solution& s, int c, int r) {
    const int place = s.route_len[r];
    s.routes(r, place) = c;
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
