#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/output_file.h"
#include "input/instance.h"
#include "input/shared_routes.h"

namespace varno {

// An instance with its shared routes, ready to be solved, and the names the
// program gives its files and lines for them. Not movable once a Problem
// refers into it.
struct ProblemInput {
    std::string name;           // the instance's own name (instance_name)
    std::string filename;       // the output file's label (derive_filename)
    std::string fixedfilename;  // the run files' and the summary line's name (derive_fixedfilename)
    Instance instance;          // with its distances and the price of a transfer car
    SharedRoutes shared;
};

// What a caller adds to the reading of a problem.
struct ProblemReading {
    // Where the header's lines and the price of a transfer car are shown
    // as they are read; none: nowhere.
    OutputFile* console = nullptr;
    int fleet = 0;  // above 0: the program's -V
    // Called once the instance is whole, before the shared routes are read:
    // what the program shows there comes before any message of theirs.
    std::function<void(const Instance&)> instance_read;
};

// The one way a problem is built from the text of its two files, for the
// program and for the module alike: the instance (header, sections,
// distances, sums, the price of a transfer car), then the shared routes.
// Without a shared-route stream (shared null) the problem has no shared
// route and no transfer car has a price. Throws FatalError with the
// readers' messages.
void build_problem(std::FILE* instance, std::FILE* shared, ProblemInput& into, const ProblemReading& reading = {});

// Reads the two files as the program does: both opened first, then the
// instance, then the shared routes. Throws FatalError with the program's
// message ("File PATH was not found.\nAborting...\n", "[ERROR]: Bad
// instance.\n", ...). A fleet above 0 is the program's -V. Without a
// shared-route file the problem has no shared route, so no customer can be
// a transfer customer and no transfer car is priced (the plain CVRP), and
// the files are named after the instance file, up to its first '.'. A name
// that holds a line end is refused, with the program's message.
void read_problem(const std::string& instance_path, const std::optional<std::string>& shared_path, ProblemInput& into,
                  int fleet = 0);

// A problem given by its values, read by the same readers from the text of
// the two files that hold them, so that it is refused with the same messages
// and solves to the same bytes as those files would. Node 0 is the depot;
// a shared route lists its customers without the depot at its ends, and its
// residual capacity is the capacity less its customers' demand unless
// residuals are given. name labels the files as a shared-route file's name
// would, and may hold no line end. Throws FatalError as read_problem;
// "[ERROR]: IO error.\n" when the
// demands and the coordinates differ in number, and "[ERROR]: Bad
// shared-route file (line N).\n" when the residuals and the routes do, N
// being the line the first missing or extra residual would stand on.
void make_problem(const std::string& name, const std::vector<std::pair<double, double>>& coordinates,
                  const std::vector<int>& demands, int capacity, int vehicles,
                  const std::vector<std::vector<int>>& shared_routes, const std::optional<std::vector<int>>& residuals,
                  ProblemInput& into);

// A shared-route file read alone, for an instance of customers_num nodes
// read otherwise. Throws FatalError as read_problem does.
SharedRoutes read_shared_route_file(const std::string& path, int customers_num);

// Puts the given distances in place of the ones computed from the
// coordinates, for an instance whose distances are stated rather than
// measured, and prices a transfer car from them as from computed ones. The
// matrix must be what the model takes: one row of dimension whole numbers per
// node, none negative or beyond an int, symmetric, with a zero diagonal (an
// empty route costs the depot's distance to itself). Throws FatalError
// naming the first entry that is not.
void use_distances(ProblemInput& into, const std::vector<std::vector<double>>& distances);

// The text of the instance file and of the shared-route file that
// make_problem reads.
std::string instance_text(const std::string& name, const std::vector<std::pair<double, double>>& coordinates,
                          const std::vector<int>& demands, int capacity, int vehicles);
std::string shared_routes_text(const std::vector<std::vector<int>>& shared_routes, const std::vector<int>& residuals);

}  // namespace varno
