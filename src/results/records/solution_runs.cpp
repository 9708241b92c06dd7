/*
 * Splits the lines of a solutions file into runs. Each "filename:" line opens a run, later lines
 * fill the run at the back of the list, and the totals line closes it. Two flags, has_cost and
 * has_totals, describe that open run alone and are reset when the next one starts. Lines of other
 * kinds inside a run are passed over.
 */
#include "results/records/solution_runs.h"

#include <string_view>

#include "results/records/input_error.h"
#include "results/records/text_lines.h"

namespace varno::results {

namespace {

// "Total_Time :, MS, ms,Total_Time :, S, s,Total_generation :, G,avg once
// generation=, A, s" gives S and G.
void read_totals(std::string_view line, SolutionRun& run, const std::string& path, long number) {
    const std::vector<std::string_view> fields = split_fields(line, ',');
    long long generations = 0;
    // The size test comes first so that the indexed fields exist. "Total_Time :" labels both field
    // 0, in milliseconds, and field 3, in seconds; field 4 holds the seconds, which are kept as
    // text and tested just for being non-empty.
    if (fields.size() < 8 || trimmed(fields[3]) != "Total_Time :" || trimmed(fields[6]) != "Total_generation :" ||
        !parse_long(trimmed(fields[7]), generations) || trimmed(fields[4]).empty())
        throw InputError(path, number, "a totals line cut short or edited: no time in seconds and generation count");
    run.seconds = std::string(trimmed(fields[4]));
    run.generations = generations;
}

// Errors point at the run's "filename:" line, since a line that is absent has no number of its
// own.
void check_complete(const SolutionRun& run, bool has_cost, bool has_totals, const std::string& path) {
    if (!has_cost) throw InputError(path, run.line, "the run has no 'Cost:' line");
    if (!has_totals) throw InputError(path, run.line, "the run has no totals line: the file is cut short");
}

}  // namespace

std::vector<SolutionRun> parse_solution_runs(const std::vector<std::string>& lines, const std::string& path) {
    std::vector<SolutionRun> runs;
    bool has_cost = false;
    bool has_totals = false;
    long number = 0;
    for (const std::string& text : lines) {
        ++number;
        const std::string_view line = trimmed(text);
        if (line.empty()) continue;
        if (starts_with(line, "filename:")) {
            // The previous run has to be checked before the flags are reset, or its missing lines
            // would go unnoticed.
            if (!runs.empty()) check_complete(runs.back(), has_cost, has_totals, path);
            runs.push_back(SolutionRun{number, 0, false, "", 0});
            has_cost = false;
            has_totals = false;
            continue;
        }
        if (runs.empty()) throw InputError(path, number, "a line before the first 'filename:' line");
        // Once the totals are read, any further non-blank line must open a new run.
        if (has_totals)
            throw InputError(path, number, "a line after the run's totals line and before the next 'filename:' line");
        SolutionRun& run = runs.back();
        if (line == "Feasible solution" || line == "Infeasible solution") {
            run.feasible = line == "Feasible solution";
        } else if (starts_with(line, "Cost:")) {
            // 5 is the length of "Cost:", so "Cost: 784" leaves " 784", which is trimmed and read
            // as 784.
            if (!parse_long(trimmed(line.substr(5)), run.cost))
                throw InputError(path, number, "the cost '" + std::string(line.substr(5)) + "' is not a whole number");
            has_cost = true;
        } else if (starts_with(line, "Total_Time :,")) {
            read_totals(line, run, path, number);
            has_totals = true;
        }
    }
    if (runs.empty()) throw InputError(path, 0, "no runs in the file");
    // No later "filename:" line follows the last run to trigger its check, so it is done here.
    check_complete(runs.back(), has_cost, has_totals, path);
    return runs;
}

std::vector<SolutionRun> read_solution_runs(const std::string& path) {
    return parse_solution_runs(read_lines(path), path);
}

}  // namespace varno::results
