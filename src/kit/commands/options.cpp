/*
 * Registers the command-line options that several subcommands share, binding each to a variable
 * the caller owns, which must stay alive until parsing is over.
 */
#include "kit/commands/options.h"

#include <CLI/CLI.hpp>

namespace varno::kit {

using namespace results;

void add_output_option(CLI::App& command, std::string& path) {
    command.add_option("-o,--output", path, "Write to FILE instead of standard output")->option_text("FILE");
}

void add_solution_source(CLI::App& command, SolutionSource& source) {
    CLI::Option* solution = command.add_option("SOLUTION", source.solution_path,
                                               "A solution in the CVRPLIB format, as varno-kit sol writes it");
    CLI::Option* summary = command
                               .add_option("--summary", source.summary_path,
                                           "Take the solution from a summary line of FILE instead "
                                           "(varno's ./output/all_final_output.csv)")
                               ->option_text("FILE");
    // needs makes --line an error without --summary, since a line number has no meaning for a
    // solution file.
    command
        .add_option("--line", source.line,
                    "The summary line to take, counted from 1 (default: the last line labelled with the "
                    "shared-route file's name)")
        ->option_text("N")
        ->check(CLI::PositiveNumber)
        ->needs(summary);
    // Refuses both sources together; the callback below refuses neither, and the two make it
    // exactly one.
    summary->excludes(solution);
    // The pointers are captured by value because the locals are gone when parsing ends. The
    // options they point to belong to command.
    command.parse_complete_callback([solution, summary] {
        if (solution->count() == 0 && summary->count() == 0) throw CLI::RequiredError("SOLUTION or --summary");
    });
}

}  // namespace varno::kit
