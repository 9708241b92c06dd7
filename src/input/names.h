#pragma once

#include <cstdio>
#include <string>

namespace varno {

// The base names that label a run's output files and lines, derived from the
// paths as given on the command line. Users' scripts find their files by these
// names, so the rules never change: after the last '/', the instance path is
// cut at the first '.' and the shared-route path at the first "_Gurobi.txt";
// a path without any '/' is taken whole, uncut.
std::string derive_filename(const std::string& instance_path);
std::string derive_fixedfilename(const std::string& shared_path);

// Whether a derived name would split the line it is written into (the
// summary line, an output file's first line): it holds a line end.
bool splits_a_line(const std::string& name);

// An instance's own name, for titles and tables: the value of the first line
// when it is a NAME line ("NAME : X-n101-k25"), else the file's name without
// its folder and its extension. Reads the first line of in, which stands at
// the file's start.
std::string instance_name(std::FILE* in, const std::string& path);

}  // namespace varno
