#pragma once

#include "input/instance.h"
#include "input/shared_routes.h"

namespace varno {

// The read-only data every search operation needs, travelling as one record
// instead of a long argument list. It refers to, and does not own, the
// instance and the reference route set.
struct Problem {
    int capacity = 0;
    int vehicles_num = 0;
    int customers_num = 0;  // nodes, the depot included
    int transfer_cost_once = 0;
    const Customer* customers = nullptr;  // customers_num entries
    const Matrix<int>* dist = nullptr;    // customers_num x customers_num, symmetric
    const SharedRoutes* shared = nullptr;

    Problem() = default;
    Problem(const Instance& instance, const SharedRoutes& shared_routes)
        : capacity(instance.header.capacity),
          vehicles_num(instance.header.vehicles_num),
          customers_num(instance.header.customers_num),
          transfer_cost_once(instance.transfer_cost_once),
          customers(instance.customers.data()),
          dist(&instance.dist),
          shared(&shared_routes) {}

    int distance(int a, int b) const { return (*dist)(a, b); }
    // The distances from c to every node; since the matrix is symmetric, also
    // those to c.
    const int* distances_from(int c) const { return dist->row(c); }
    int demand(int c) const { return customers[c].demand; }
};

}  // namespace varno
