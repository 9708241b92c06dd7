#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varno::results {

// A route as a file lists it.
struct StatedRoute {
    std::vector<int> customers;  // node numbers as written, not yet checked against an instance
    long line = 0;               // the line of the file it stands on
};

// A solution as a file states it, before anything is checked against an
// instance. The two forms differ in where transfer customers stand: a
// CVRPLIB solution lists its routes' paths and the transfer customers apart;
// a summary line keeps transfer customers in the routes that store them and
// lists them once more.
struct StatedSolution {
    enum class Form { cvrplib, summary_line };

    Form form = Form::cvrplib;
    std::string path;
    std::vector<StatedRoute> routes;
    std::vector<int> transfer_customers;
    long transfer_line = 0;  // 0: the file lists none
    std::optional<long long> cost;
    long cost_line = 0;
    std::optional<int> transfer_cars;
};

}  // namespace varno::results
