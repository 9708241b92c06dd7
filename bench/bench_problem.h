#pragma once

// An instance and its shared routes as the benchmarks use them: read from
// BASE.vrp and BASE_Gurobi.txt, made into the read-only problem the runs
// share. Null when a file is missing, so that a benchmark can skip.

#include <cstdio>
#include <memory>
#include <string>

#include "input/instance.h"
#include "input/shared_routes.h"
#include "model/problem.h"

namespace varno::bench {

struct LoadedProblem {
    Instance instance;
    SharedRoutes shared;
    Problem problem;
};

inline std::unique_ptr<LoadedProblem> load_problem(const std::string& base) {
    auto l = std::make_unique<LoadedProblem>();
    std::FILE* in = std::fopen((base + ".vrp").c_str(), "r");
    if (!in) return nullptr;
    read_header(in, l->instance.header, nullptr);
    read_sections(in, l->instance);
    std::fclose(in);
    build_distance_matrix(l->instance);
    l->instance.transfer_cost_once = compute_transfer_cost_once(l->instance);
    std::FILE* shared = std::fopen((base + "_Gurobi.txt").c_str(), "r");
    if (!shared) return nullptr;
    l->shared = read_shared_routes(shared, l->instance.header.customers_num);
    std::fclose(shared);
    l->problem = Problem(l->instance, l->shared);
    return l;
}

}  // namespace varno::bench
