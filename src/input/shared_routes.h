#pragma once

#include <cstdio>
#include <vector>

#include "common/matrix.h"

namespace varno {

// The reference route set whose residual capacity carries transfer customers.
// Read once by the driver and shared read-only by every solution of every run.
struct SharedRoutes {
    static constexpr int no_route = -1;  // customer_route of a customer no shared route names

    int route_count = 0;
    int customers_num = 0;
    Matrix<int> routes;                  // route_count x customers_num: room for every customer
    std::vector<int> route_len;          // route_count
    std::vector<int> customer_route;     // customers_num; entry 0 is 0
    std::vector<int> customer_position;  // customers_num; entry 0 is 0
    std::vector<int> route_residual;     // route_count

    const int* route(int r) const { return routes.row(r); }
};

// Reads the shared-route file. Throws FatalError
// ("[ERROR]: Bad shared-route file (line %d).\n") on a malformed file.
SharedRoutes read_shared_routes(std::FILE* in, int customers_num);

}  // namespace varno
