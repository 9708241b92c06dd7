// varno-kit convergence: a chart of the best cost per temperature level of
// the runs of one invocation, or of the best cost over time of the runs of
// a trace file (-A 1).

#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/commands/command.h"
#include "kit/commands/options.h"
#include "kit/draw/convergence_chart.h"
#include "kit/draw/trace_chart.h"
#include "results/records/convergence_log.h"
#include "results/records/input_error.h"
#include "results/records/output.h"
#include "results/records/text_lines.h"
#include "results/records/trace_file.h"

namespace varno::kit {

using namespace results;

namespace {

// Filled by the parser and read when the command runs. The path may name either kind of file;
// chart tells which from the content.
struct ConvergenceOptions {
    std::string log;
    int invocation = 0;  // 0: the last
    std::string output;
};

// A trace file is told by its header line.
bool is_trace_file(const std::string& path) {
    // The emptiness test must come first, since front() on an empty vector is undefined. An empty
    // file therefore counts as no trace and goes on to the convergence log reader.
    const std::vector<std::string> lines = read_lines(path);
    return !lines.empty() && trimmed(lines.front()) == trace_header;
}

// Draws all the runs of a trace file in one chart; chart calls it once the header has matched.
std::string trace_chart(const ConvergenceOptions& options) {
    // Any value but 0 means the user gave --invocation, as the parser refuses 0. It is rejected
    // rather than silently ignored.
    if (options.invocation != 0)
        throw InputError(options.log, 0, "--invocation is for output files: a trace file holds each run once");
    const std::vector<RunTrace> runs = read_trace_file(options.log);
    if (runs.empty()) throw InputError(options.log, 0, "no runs in the file");
    const std::string count = std::to_string(runs.size()) + (runs.size() == 1 ? " run" : " runs");
    std::string name = std::filesystem::path(options.log).filename().string();
    // "_trace.csv" has 10 characters, so A-n32-k5_trace.csv is titled A-n32-k5. The strict
    // comparison keeps a file called just "_trace.csv" from ending up with an empty name.
    if (name.size() > 10 && name.substr(name.size() - 10) == "_trace.csv") name.erase(name.size() - 10);
    return draw_trace_chart(runs, name + ": best cost over time (" + count + ")");
}

// Returns the finished chart as text, or throws InputError when there is nothing to draw. The
// trace test comes first because the two formats have different readers.
std::string chart(const ConvergenceOptions& options) {
    if (is_trace_file(options.log)) return trace_chart(options);
    const std::vector<InvocationLog> invocations = read_convergence_log(options.log);
    const int count = static_cast<int>(invocations.size());
    if (count == 0) throw InputError(options.log, 0, "no runs in the file");
    // k counts from 1 and the default 0 becomes the last: with 3 invocations, 0 gives k = 3 and so
    // index 2 below. The option's positive-number check rules out negative values, which leaves
    // only the upper bound to test.
    const int k = options.invocation == 0 ? count : options.invocation;
    if (k > count)
        throw InputError(options.log, 0,
                         "there is no invocation " + std::to_string(k) + ": the file holds " + std::to_string(count));
    const InvocationLog& chosen = invocations[static_cast<std::size_t>(k - 1)];
    // One run with a level is enough to draw. The chart is refused only if every run of the
    // invocation lacks one.
    bool any_level = false;
    for (const RunLog& run : chosen.runs) any_level = any_level || !run.best_costs.empty();
    // The error points at the line of the invocation's first run. front() here and in the title
    // relies on an invocation holding at least one run.
    if (!any_level)
        throw InputError(options.log, chosen.runs.front().line,
                         "invocation " + std::to_string(k) + " has no temperature level to draw");
    const std::string runs = std::to_string(chosen.runs.size()) + (chosen.runs.size() == 1 ? " run" : " runs");
    return draw_convergence_chart(chosen, chosen.runs.front().name + ": best cost per temperature level, invocation " +
                                              std::to_string(k) + " of " + std::to_string(count) + " (" + runs + ")");
}

}  // namespace

Command add_convergence_command(CLI::App& kit) {
    // Shared between the parser's bindings and the run function, both of which use it after this
    // function has returned.
    auto options = std::make_shared<ConvergenceOptions>();
    CLI::App* app =
        kit.add_subcommand("convergence", "Chart the best cost per temperature level of an invocation's runs");
    app->add_option("OUTPUT_FILE", options->log,
                    "A run file varno writes: ./output/NAME_output_file.csv, or ./output/NAME_trace.csv (-A 1)")
        ->required();
    app->add_option("--invocation", options->invocation, "The invocation to draw, counted from 1 (default: the last)")
        ->option_text("K")
        ->check(CLI::PositiveNumber);
    add_output_option(*app, options->output);
    // The first piece is made a std::string so that + joins the texts; two plain literals cannot
    // be added.
    app->footer(std::string("Draws one line per run (level on the x axis, best cost on the y axis) with a legend.\n") +
                grouping_rule +
                "\nOf a trace file, one step line per run of its best cost over time (dashed while infeasible).\n"
                "Example: varno-kit convergence output/A-n32-k5_output_file.csv -o convergence.svg");
    // The chart is built in full before write_output is entered, so an InputError from chart
    // leaves the output unwritten.
    return {app, [options] {
                write_output(options->output, chart(*options));
                return 0;
            }};
}

}  // namespace varno::kit
