#pragma once

// A small loader of the sample instances and their shared-route files for the
// local-search tests and benchmarks. It accepts only the well-formed files of
// data/ and stops with an exception on anything else.

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fixtures.h"

namespace varno::testing {

namespace detail {

inline int number_after(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return -1;
    return std::stoi(line.substr(at + key.size()));
}

}  // namespace detail

// Loads data/<name>.vrp and data/<name>_Gurobi.txt below the project root.
// The vehicle count comes from the COMMENT line, or from "-k<N>" in the name
// for the files whose COMMENT line has none.
inline std::unique_ptr<TestProblem> load_instance(const std::string& root, const std::string& name) {
    auto tp = std::make_unique<TestProblem>();
    Instance& inst = tp->instance;

    std::ifstream vrp(root + "/data/" + name + ".vrp");
    if (!vrp) throw std::runtime_error("cannot open " + name + ".vrp");
    std::string line;
    std::vector<std::string> header(7);
    for (std::string& h : header)
        if (!std::getline(vrp, h)) throw std::runtime_error("short header in " + name);
    int vehicles = detail::number_after(header[1], "trucks:");
    if (vehicles < 0) vehicles = detail::number_after(name, "-k");
    inst.header.vehicles_num = vehicles;
    inst.header.customers_num = std::stoi(header[3].substr(header[3].find(':') + 1));
    inst.header.capacity = std::stoi(header[5].substr(header[5].find(':') + 1));
    const int n = inst.header.customers_num;
    inst.customers.resize(n);
    for (Customer& c : inst.customers) vrp >> c.id >> c.x >> c.y;
    std::string word;
    vrp >> word;
    if (word != "DEMAND_SECTION") throw std::runtime_error("no demand section in " + name);
    for (Customer& c : inst.customers) {
        int node = 0;
        vrp >> node >> c.demand;
    }
    if (!vrp) throw std::runtime_error("bad sections in " + name);
    fill_distances(inst);
    int longest = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) longest = std::max(longest, inst.dist(i, j));
    inst.transfer_cost_once = static_cast<int>(longest * 0.5 + 0.5);

    std::ifstream gurobi(root + "/data/" + name + "_Gurobi.txt");
    if (!gurobi) throw std::runtime_error("cannot open " + name + "_Gurobi.txt");
    std::getline(gurobi, line);
    const int route_count = std::stoi(line);
    std::vector<std::vector<int>> routes(static_cast<std::size_t>(route_count));
    for (auto& route : routes) {
        std::getline(gurobi, line);
        std::istringstream words(line);
        std::vector<int> numbers;
        for (int v; words >> v;) numbers.push_back(v);
        if (numbers.size() < 2) throw std::runtime_error("bad route line in " + name);
        route.assign(numbers.begin() + 1, numbers.end() - 1);
    }
    std::vector<int> residuals(static_cast<std::size_t>(route_count));
    for (int& residual : residuals) gurobi >> residual;
    if (!gurobi) throw std::runtime_error("bad residuals in " + name);
    tp->shared = make_shared_routes(n, routes, residuals);

    tp->problem = Problem(inst, tp->shared);
    return tp;
}

}  // namespace varno::testing
