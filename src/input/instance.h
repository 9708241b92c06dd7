#pragma once

#include <cstdio>
#include <vector>

#include "common/matrix.h"
#include "common/output_file.h"

namespace varno {

// The sums a solution is made of (route lengths, loads, the cost) are ints.
// An instance is read only when the largest such sum any solution could reach
// stays within max_sum, about a quarter of what an int holds, so that the
// search's differences, a shared route's residual less the demand it carries,
// and a solution that names each customer twice still fit.
inline constexpr long long max_sum = 500'000'000;

// Each customer must be drawable by the generator, whose draws are 0..32767.
inline constexpr long long max_nodes = 32769;

struct Header {
    int capacity = 0;
    int vehicles_num = 0;   // the fleet every solution routes
    int vehicles_read = 0;  // the fleet the file gives (0: it gives none and another was set)
    int customers_num = 0;  // nodes, the depot included
    int best_solution_value = 0;
};

struct Customer {
    int id = 0;
    int demand = 0;
    double x = 0.0;
    double y = 0.0;
};

// The problem as read from the instance file. Built once before the first run
// and read-only afterwards.
struct Instance {
    Header header;
    std::vector<Customer> customers;  // customers_num nodes in file order; node 0 is the depot
    Matrix<int> dist;                 // customers_num x customers_num, symmetric
    int transfer_cost_once = 0;       // 0 while no shared-route file is given

    int distance(int a, int b) const { return dist(a, b); }
};

// Reads the seven header lines, printing the console lines to console as it
// goes (nothing when console is null). Throws FatalError with the user-facing
// message on any format error. A fleet above 0 is the one the solutions
// route, in place of the file's (which the file then need not give).
void read_header(std::FILE* in, Header& header, OutputFile* console, int fleet = 0);

// Reads NODE_COORD_SECTION and DEMAND_SECTION into instance.customers
// (the stream is positioned right after the header). Does not close the stream.
void read_sections(std::FILE* in, Instance& instance);

// Builds instance.dist from the coordinates (TSPLIB EUC_2D, nearest integer).
// Throws FatalError("[ERROR]: Bad instance.\n") when a distance is not a
// number or does not fit an int.
void build_distance_matrix(Instance& instance);

// Throws FatalError("[ERROR]: Bad instance.\n") when the instance allows a
// sum beyond max_sum: the total demand, or the longest a set of routes could
// be (every node's farthest neighbour once, the depot's once per customer)
// together with a transfer car for every capacity's worth of demand and the
// overload penalty. Read once, so the search never checks its sums.
void check_sums(const Instance& instance);

// Half the largest distance, halves rounded up.
int compute_transfer_cost_once(const Instance& instance);

}  // namespace varno
