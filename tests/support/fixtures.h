#pragma once

// Small hand-made problems and solutions for the unit tests.

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/instance.h"
#include "input/shared_routes.h"
#include "model/problem.h"
#include "model/solution.h"
#include "support/paths.h"

namespace varno::testing {

struct Node {
    double x;
    double y;
    int demand;
};

// Owns an instance, its reference route set and the Problem view of both.
// Heap-allocated so that the Problem's pointers stay valid.
struct TestProblem {
    Instance instance;
    SharedRoutes shared;
    Problem problem;
};

// Distances by the instance rule (nearest integer of the Euclidean distance).
inline void fill_distances(Instance& inst) {
    const int n = inst.header.customers_num;
    inst.dist = Matrix<int>(n, n, 0);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const Customer& a = inst.customers[i];
            const Customer& b = inst.customers[j];
            const double d = std::sqrt((b.y - a.y) * (b.y - a.y) + (b.x - a.x) * (b.x - a.x));
            const int v = static_cast<int>(d + 0.5);
            inst.dist(i, j) = v;
            inst.dist(j, i) = v;
        }
}

// A reference route set over n nodes: the customers of each route (a 0 is
// stored but not indexed) and the routes' residual capacities.
inline SharedRoutes make_shared_routes(int n, const std::vector<std::vector<int>>& shared_routes,
                                       const std::vector<int>& shared_residuals) {
    SharedRoutes sh;
    sh.route_count = static_cast<int>(shared_routes.size());
    sh.customers_num = n;
    sh.routes = Matrix<int>(sh.route_count, n, 0);
    sh.route_len.assign(sh.route_count, 0);
    sh.customer_route.assign(n, SharedRoutes::no_route);
    sh.customer_position.assign(n, 0);
    sh.customer_route[0] = 0;
    for (int r = 0; r < sh.route_count; ++r) {
        const auto& route = shared_routes[r];
        sh.route_len[r] = static_cast<int>(route.size());
        for (std::size_t k = 0; k < route.size(); ++k) {
            sh.routes(r, static_cast<int>(k)) = route[k];
            if (route[k] != 0) {
                sh.customer_route[route[k]] = r;
                sh.customer_position[route[k]] = static_cast<int>(k);
            }
        }
    }
    sh.route_residual = shared_residuals;
    return sh;
}

// nodes[0] is the depot. shared_routes lists the customers of each reference
// route; shared_residuals their residual capacities.
inline std::unique_ptr<TestProblem> make_problem(const std::vector<Node>& nodes, int capacity, int vehicles_num,
                                                 const std::vector<std::vector<int>>& shared_routes,
                                                 const std::vector<int>& shared_residuals, int transfer_cost_once = 0) {
    auto tp = std::make_unique<TestProblem>();
    Instance& inst = tp->instance;
    const int n = static_cast<int>(nodes.size());
    inst.header.capacity = capacity;
    inst.header.vehicles_num = vehicles_num;
    inst.header.customers_num = n;
    for (int i = 0; i < n; ++i) inst.customers.push_back(Customer{i + 1, nodes[i].demand, nodes[i].x, nodes[i].y});
    fill_distances(inst);
    inst.transfer_cost_once = transfer_cost_once;

    tp->shared = make_shared_routes(n, shared_routes, shared_residuals);
    tp->problem = Problem(inst, tp->shared);
    return tp;
}

// A solution with the given routes (customer numbers in visiting order) and
// transfer customers. Derived fields are left as new_solution makes them:
// call evaluate when they matter.
inline Solution* make_solution(SolutionPool& pool, const std::vector<std::vector<int>>& routes,
                               const std::vector<int>& transfer_customers = {}) {
    Solution* s = new_solution(pool);
    for (int r = 0; r < static_cast<int>(routes.size()); ++r)
        for (int c : routes[r]) append_customer(*s, c, r);
    for (int c : transfer_customers) s->Customer_Transfer[c] = 1;
    return s;
}

// The routes of s as lists, for comparisons.
inline std::vector<std::vector<int>> routes_of(const Solution& s) {
    std::vector<std::vector<int>> out(s.route_count);
    for (int r = 0; r < s.route_count; ++r) out[r].assign(s.routes.row(r), s.routes.row(r) + s.route_len[r]);
    return out;
}

// True when the position index agrees with the routes.
inline bool index_consistent(const Solution& s) {
    for (int r = 0; r < s.route_count; ++r)
        for (int p = 0; p < s.route_len[r]; ++p) {
            const int c = s.routes(r, p);
            if (s.index.customer_route[c] != r || s.index.customer_position[c] != p) return false;
        }
    return true;
}

// A test name made of an instance name ("A-n32-k5" -> "A_n32_k5"): test names
// take no '-'.
inline std::string instance_test_name(std::string name) {
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name;
}

}  // namespace varno::testing
