#pragma once

#include <string>

#include "common/file_lock.h"

namespace varno {

// The temporary file of a run's final file: beside it, hidden, named after
// it, the process and the run (./output/.F.csv.1234.run3.tmp for
// ./output/F.csv), so that invocations side by side never share one.
std::string temporary_path(const std::string& final_path, long pid, int run);

// Whether name (a file name without its folder) is a temporary file of the
// final file named final_name, whatever process and run made it.
bool is_temporary_of(const std::string& name, const std::string& final_name);

// Whether path is, to the letter, the temporary file of run `run` of the
// final file at final_path (by whichever process): in the same folder, named
// as temporary_path names it.
bool is_temporary_path_of(const std::string& path, const std::string& final_path, int run);

// The process that was making the temporary file name when it stopped short
// of giving it its name (see FileLease::create); 0 when name is no such file
// of final_name.
long maker_of_unfinished(const std::string& name, const std::string& final_name);

// Where the temporary files go once their runs are done with them: removed
// at once, or kept while a checkpoint still names them.
class TemporaryFiles {
public:
    virtual void dispose(const std::string& path, FileLease lease) = 0;

protected:
    ~TemporaryFiles() = default;
};

}  // namespace varno
