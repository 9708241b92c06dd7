#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "common/matrix.h"
#include "input/shared_routes.h"

namespace varno {

// The routes of a solution, all in one array: route r is row(r)[0 ..
// route_len[r] - 1], followed by one slot of its own, row(r)[route_len[r]],
// that the moves may write an end marker into; the next route starts right
// behind that slot. So a record grows with the number of customers, not with
// customers x vehicles. A row pointer moves when a route before it changes
// length: take it afresh after a placement primitive.
class RouteTable {
public:
    RouteTable() = default;
    RouteTable(int* slots, int* begin) : slots_(slots), begin_(begin) {}

    int* row(int r) const { return slots_ + begin_[r]; }
    int& operator()(int r, int j) const { return slots_[begin_[r] + j]; }

    // Where route r starts in slots(); begin(route_count) is one past the end
    // slot of the last route.
    int begin(int r) const { return begin_[r]; }
    int* slots() const { return slots_; }

    // For the placement primitives: routes r + 1 .. last start delta slots
    // later (the slots themselves are moved by the caller).
    void shift_starts(int r, int last, int delta) const {
        for (int k = r + 1; k <= last; ++k) begin_[k] += delta;
    }

private:
    int* slots_ = nullptr;
    int* begin_ = nullptr;
};

struct PositionIndex {
    int* customer_route = nullptr;     // customers_num
    int* customer_position = nullptr;  // customers_num
};

// One candidate solution. All arrays live in one buffer owned by the record and
// sized once for the instance's shape, so that records can be recycled by a
// SolutionPool without allocating. Not copyable: use copy_solution.
class Solution {
public:
    // extra_places: room for that many placements beyond one per customer,
    // for a stated solution that names customers more than once.
    Solution(int customers_num, int vehicles_num, int shared_route_count, int extra_places = 0);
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

    int vehicles_num() const { return vehicles_num_; }

    // The slots of all routes together, their end slots included.
    std::size_t route_slots() const { return route_slots_; }

    // The whole record but its scalar fields, in one block: the routes with
    // their end slots, the route starts, the index and the per-route and
    // per-customer arrays. Its size depends on the shape alone.
    int* buffer() { return storage_.data(); }
    const int* buffer() const { return storage_.data(); }
    std::size_t buffer_size() const { return storage_.size(); }

    // Sets every route empty: each is its end slot alone.
    void clear_routes();

private:
    // The layout is fixed by the shape the record was made for, never by the
    // writable route_count.
    int customers_num_;
    int vehicles_num_;
    int shared_count_;
    std::size_t route_slots_;
    std::vector<int> storage_;
};

// Makes, copies and recycles Solutions of one instance shape. Released records
// go to a free list and are handed out again, so that a run allocates records
// only until its population has reached its steady size. The pool owns every
// record it made; the pointers it hands out stay valid until the pool dies.
class SolutionPool {
public:
    SolutionPool(int customers_num, int vehicles_num, const SharedRoutes& shared, int extra_places = 0);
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
    int extra_places_;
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

// Hands the record back to its pool. Each record is released once. Inline:
// every trial releases records. (swap_customers stays out of line: inlined
// into the pair loop of two_swap it made default runs 7 % slower.)
inline void release_solution(SolutionPool& pool, Solution* solution) {
    pool.free_.push_back(solution);
    --pool.live_;
}

// Places customer c into route r at position p (or at the end when p is at or
// beyond it) and charges d to route_residual[r] unless c is a transfer customer.
void insert_customer(Solution& s, int c, int d, int p, int r);

// Takes customer c out of its route. Derived fields are left to the caller.
void remove_customer(Solution& s, int c);

// Places customer c at the end of route r. Derived fields are left to the caller.
// The routes together hold at most customers_num - 1 customers (plus the
// record's extra places): placing a customer that is already stored throws
// std::length_error once they would hold more (as insert_customer does).
void append_customer(Solution& s, int c, int r);

// Exchanges the places of customers a and b. Derived fields are left to the caller.
void swap_customers(Solution& s, int a, int b);

}  // namespace varno
