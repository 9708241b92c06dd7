#include "results/records/solution_source.h"

#include <CLI/CLI.hpp>

#include "input/names.h"
#include "results/records/cvrplib_solution.h"
#include "results/records/summary_line.h"
#include "results/records/trace_file.h"

namespace varno::kit {

void add_solution_source(CLI::App& command, SolutionSource& source) {
    CLI::Option* solution = command.add_option("SOLUTION", source.solution_path,
                                               "A solution in the CVRPLIB format, as varno-kit sol writes it");
    CLI::Option* summary = command
                               .add_option("--summary", source.summary_path,
                                           "Take the solution from a summary line of FILE instead "
                                           "(varno's ./output/all_final_output.csv)")
                               ->option_text("FILE");
    command
        .add_option("--line", source.line,
                    "The summary line to take, counted from 1 (default: the last line labelled with the "
                    "shared-route file's name)")
        ->option_text("N")
        ->check(CLI::PositiveNumber)
        ->needs(summary);
    summary->excludes(solution);
    command.parse_complete_callback([solution, summary] {
        if (solution->count() == 0 && summary->count() == 0) throw CLI::RequiredError("SOLUTION or --summary");
    });
}

StatedSolution load_solution(const SolutionSource& source, const std::string& shared_path) {
    refuse_trace_file(source.summary_path.empty() ? source.solution_path : source.summary_path);
    if (source.summary_path.empty()) return read_cvrplib_solution(source.solution_path);
    if (source.line > 0) return read_summary_line(source.summary_path, source.line).solution;
    return find_summary_line(source.summary_path, derive_fixedfilename(shared_path)).solution;
}

}  // namespace varno::kit
