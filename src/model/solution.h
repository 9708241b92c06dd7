#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "common/matrix.h"
#include "input/shared_routes.h"

namespace varno {

// routes.row(r) is route r: room for customers_num entries, so the slot just
// past the last customer, routes(r, route_len[r]), always exists.
using RouteTable = MatrixView<int>;

struct PositionIndex {
    int* customer_route = nullptr;     // customers_num
    int* customer_position = nullptr;  // customers_num
};

// One candidate solution. All arrays live in one buffer owned by the record and
// sized once for the instance's shape, so that records can be recycled by a
// SolutionPool without allocating. Not copyable: use copy_solution.
class Solution {
public:
    Solution(int customers_num, int vehicles_num, int shared_route_count);
    Solution(const Solution&) = delete;
    Solution& operator=(const Solution&) = delete;

    RouteTable routes;
    PositionIndex index;
    int* route_len = nullptr;          // vehicles_num
    int* route_residual = nullptr;     // vehicles_num
    int* Customer_Transfer = nullptr;  // customers_num; entry 0 is always 0
    int* shared_residual = nullptr;    // SharedRoutes.route_count

    int cost = 0;
    int feasible = 0;
    int survives = 0;
    int route_count = 0;
    int Transfer_Car_Number = 0;
    int transfer_residual = 0;

    int customers_num() const { return customers_num_; }
    int shared_route_count() const { return shared_count_; }

    // Everything but the routes, laid out behind them in the buffer.
    int* tail_begin() { return storage_.data() + routes_size(); }
    const int* tail_begin() const { return storage_.data() + routes_size(); }
    std::size_t tail_size() const { return storage_.size() - routes_size(); }
    int* buffer() { return storage_.data(); }
    std::size_t buffer_size() const { return storage_.size(); }

private:
    std::size_t routes_size() const { return static_cast<std::size_t>(vehicles_num_) * customers_num_; }

    // The layout is fixed by the shape the record was made for, never by the
    // writable route_count.
    int customers_num_;
    int vehicles_num_;
    int shared_count_;
    std::vector<int> storage_;
};

// Makes, copies and recycles Solutions of one instance shape. Released records
// go to a free list and are handed out again, so that a run allocates records
// only until its population has reached its steady size. The pool owns every
// record it made; the pointers it hands out stay valid until the pool dies.
class SolutionPool {
public:
    SolutionPool(int customers_num, int vehicles_num, const SharedRoutes& shared);
    SolutionPool(const SolutionPool&) = delete;
    SolutionPool& operator=(const SolutionPool&) = delete;

    int customers_num() const { return customers_num_; }
    int vehicles_num() const { return vehicles_num_; }
    const SharedRoutes& shared() const { return *shared_; }

    // Records currently handed out and not yet released.
    std::size_t live() const { return live_; }

private:
    friend Solution* new_solution(SolutionPool& pool);
    friend Solution* copy_solution(SolutionPool& pool, const Solution& source);
    friend void release_solution(SolutionPool& pool, Solution* solution);

    Solution* acquire();

    int customers_num_;
    int vehicles_num_;
    const SharedRoutes* shared_;
    std::vector<std::unique_ptr<Solution>> records_;
    std::vector<Solution*> free_;
    std::size_t live_ = 0;
};

// A fresh record: every field 0 except route_count (vehicles_num), the shared
// residuals (copied from the reference route set) and transfer_residual (their sum).
Solution* new_solution(SolutionPool& pool);

// A record that repeats the source: routes, route_len, position index, transfer
// flags, shared residuals, cost, feasible and the transfer-car fields.
// survives is 0; route_residual is copied too, although nothing may rely on it
// before the next evaluation.
Solution* copy_solution(SolutionPool& pool, const Solution& source);

// Hands the record back to its pool. Each record is released once.
void release_solution(SolutionPool& pool, Solution* solution);

// Places customer c into route r at position p (or at the end when p is at or
// beyond it) and charges d to route_residual[r] unless c is a transfer customer.
void insert_customer(Solution& s, int c, int d, int p, int r);

// Takes customer c out of its route. Derived fields are left to the caller.
void remove_customer(Solution& s, int c);

// Places customer c at the end of route r. Derived fields are left to the caller.
void append_customer(Solution& s, int c, int r);

// Exchanges the places of customers a and b. Derived fields are left to the caller.
void swap_customers(Solution& s, int a, int b);

}  // namespace varno
