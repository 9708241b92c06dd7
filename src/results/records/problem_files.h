#pragma once

#include <memory>
#include <string>

#include "input/instance.h"
#include "input/shared_routes.h"
#include "model/problem.h"

namespace varno::results {

// An instance as the solver reads it, with the transfer price the solver
// uses when a shared-route file is given.
struct InstanceFile {
    std::string path;
    std::string name;  // the NAME line's value, or the file name without its extension
    Instance instance;
};

// An instance and its shared-route file. Not movable once made: the Problem
// view points into it.
struct ProblemFiles {
    InstanceFile instance_file;
    std::string shared_path;
    SharedRoutes shared;

    const Instance& instance() const { return instance_file.instance; }
    Problem problem() const { return Problem(instance_file.instance, shared); }
};

// Reads the instance with the solver's own reader. Every error, the
// solver's included, becomes an InputError naming the file and the line where
// reading stopped. A fleet above 0 is varno's -V: the vehicles in place of
// the file's.
InstanceFile load_instance(const std::string& path, int fleet = 0);

// The instance's nodes, the depot included, from its header alone; errors
// as above.
int instance_nodes(const std::string& path);

// Reads both files with the solver's own readers; errors as above.
std::unique_ptr<ProblemFiles> load_problem(const std::string& instance_path, const std::string& shared_path,
                                           int fleet = 0);

}  // namespace varno::results
