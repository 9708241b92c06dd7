/*
 * Picks the reader for a solution: the CVRPLIB reader when no summary path is given, otherwise the
 * summary line with the given number or, without one, the last line labelled with the name derived
 * from shared_path.
 */
#include "results/records/solution_source.h"

#include "input/names.h"
#include "results/records/cvrplib_solution.h"
#include "results/records/summary_line.h"
#include "results/records/trace_file.h"

namespace varno::results {

StatedSolution read_stated_solution(const SolutionSource& source, const std::string& shared_path) {
    refuse_trace_file(source.summary_path.empty() ? source.solution_path : source.summary_path);
    if (source.summary_path.empty()) return read_cvrplib_solution(source.solution_path);
    if (source.line > 0) return read_summary_line(source.summary_path, source.line).solution;
    return find_summary_line(source.summary_path, derive_fixedfilename(shared_path)).solution;
}

}  // namespace varno::results
