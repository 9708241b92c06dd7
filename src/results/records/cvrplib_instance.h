#pragma once

#include <optional>
#include <string>
#include <vector>

namespace varno::results {

// A CVRP instance in the CVRPLIB (TSPLIB) format as the field's tools write
// it: "KEY : VALUE" lines in any order, keys the program's reader does not
// know among them, then the sections. The coordinates keep the words the
// file writes, so that the program reads from a rewritten file the same
// doubles as from the original.
struct CvrplibInstance {
    std::string name;
    std::string comment;
    std::string type;
    std::string edge_weight_type;
    long dimension_line = 0;
    int dimension = 0;
    int capacity = 0;
    std::optional<int> vehicles;                  // VEHICLES
    std::vector<std::vector<std::string>> nodes;  // node k - 1: its x and y words
    std::vector<int> demands;                     // node k - 1
    std::vector<int> depots;                      // as numbered in the file
};

// Reads and checks path: a CVRP instance of EUC_2D distances whose depot is
// node 1, every node's coordinates and demand given once. Throws InputError
// naming the line of what it cannot take; an EXPLICIT matrix is refused with
// where such an instance goes instead.
CvrplibInstance read_cvrplib_instance(const std::string& path);

// The instance in the layout the program's reader takes, its header lines in
// their places, the fleet and the best known value in the COMMENT line.
std::string program_instance_text(const CvrplibInstance& instance, int fleet, long long best);

// The fleet the instance gives: VEHICLES, else its COMMENT's "No of trucks:
// K", else the K of the last "-kK" of its name; none when it gives none.
std::optional<int> fleet_of(const CvrplibInstance& instance);

// The best known value of its COMMENT ("Optimal value: N", "Best value: N"),
// else 0.
long long best_value_of(const CvrplibInstance& instance);

}  // namespace varno::results
