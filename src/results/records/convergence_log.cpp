/*
 * Turns the text lines of a run log into runs, and the runs into invocations. A first pass walks
 * the lines and fills the newest run: a "filename:" line starts it, parameter and temperature
 * lines add to it, and its totals line seals it. A second pass moves the runs into groups. The
 * field helpers differ in strictness: a missing name or cost throws InputError with the line
 * number, while a missing time or count gives NaN or -1. record_levels works on one parsed run and
 * needs its costs and times to be lists of equal length.
 */
#include "results/records/convergence_log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "results/records/input_error.h"
#include "results/records/text_lines.h"

namespace varno::results {

namespace {

constexpr int runs_per_invocation = 10;

// "filename: ,NAME(SA)," gives NAME.
std::string run_name(std::string_view line, const std::string& path, long number) {
    const std::size_t first = line.find(',');
    const std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
    if (second == std::string_view::npos) throw InputError(path, number, "expected 'filename: ,NAME(SA),'");
    std::string_view name = line.substr(first + 1, second - first - 1);
    // "filename: ,abc(SA)," gives "abc"; a name without the suffix is kept whole.
    if (name.size() >= 4 && name.substr(name.size() - 4) == "(SA)") name.remove_suffix(4);
    return std::string(name);
}

// "temperature= T,best_solution=C,time=S," gives C.
long long level_cost(std::string_view line, const std::string& path, long number) {
    constexpr std::string_view key = "best_solution=";
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos) throw InputError(path, number, "a temperature line without 'best_solution='");
    std::string_view rest = line.substr(at + key.size());
    // Without a comma find gives npos, and substr then keeps the whole rest, so the cost may also
    // be the last field.
    rest = rest.substr(0, rest.find(','));
    long long cost = 0;
    if (!parse_long(trimmed(rest), cost))
        throw InputError(path, number, "the best cost '" + std::string(rest) + "' is not a whole number");
    return cost;
}

// "temperature= T,best_solution=C,time=S," gives S; NaN without a time.
double level_time(std::string_view line) {
    constexpr std::string_view key = "time=";
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos) return std::nan("");
    std::string_view rest = line.substr(at + key.size());
    const std::string word(trimmed(rest.substr(0, rest.find(','))));
    char* end = nullptr;
    const double seconds = std::strtod(word.c_str(), &end);
    // For an empty word strtod leaves end on the terminator, so the end test alone would pass it
    // as 0 seconds. Trailing characters, as in "1.5s", give NaN as well.
    return word.empty() || *end != '\0' ? std::nan("") : seconds;
}

// The whole number after key up to the next comma; -1 without one.
int number_after(std::string_view line, std::string_view key) {
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos) return -1;
    std::string_view rest = line.substr(at + key.size());
    long long value = 0;
    // The range test comes before the cast to int. An unreadable or negative count gives the same
    // -1 as a missing key.
    if (!parse_long(trimmed(rest.substr(0, rest.find(','))), value) || value < 0 || value > 2147483647) return -1;
    return static_cast<int>(value);
}

}  // namespace

std::vector<LevelRow> record_levels(const RunLog& run) {
    std::vector<LevelRow> rows;
    for (std::size_t k = 0; k < run.best_costs.size(); ++k) {
        long long generation = 0;
        if (run.iterations >= 0) {
            // With 100 iterations the first level ends at generation 101 and the second at 201; a
            // run total of 150 lowers the second to 150. The product is formed in long long, and
            // the cap below brings it back into the range of int.
            generation = 1 + static_cast<long long>(k + 1) * run.iterations;
            generation = std::min<long long>(generation, run.total_generation >= 0 ? run.total_generation : INT_MAX);
        }
        rows.push_back({static_cast<int>(generation), run.level_seconds[k], static_cast<int>(run.best_costs[k])});
    }
    return rows;
}

std::vector<InvocationLog> parse_convergence_log(const std::vector<std::string>& lines, const std::string& path) {
    std::vector<RunLog> runs;
    long number = 0;
    for (const std::string& text : lines) {
        // Counted before blank lines are skipped, so messages give the line's place in the file.
        ++number;
        const std::string_view line = trimmed(text);
        if (line.empty()) continue;
        if (starts_with(line, "filename:")) {
            RunLog run;
            run.line = number;
            run.name = run_name(line, path, number);
            runs.push_back(std::move(run));
            continue;
        }
        if (runs.empty()) throw InputError(path, number, "a line before the first 'filename:' line");
        // Fetched anew for each line, because a push_back into runs may move the elements.
        RunLog& run = runs.back();
        if (run.complete)
            throw InputError(path, number, "a line after the run's totals line and before the next 'filename:' line");
        if (starts_with(line, "start_temperature=")) {
            // The parameter line may be left out, but when present it comes once and before the
            // first temperature line.
            if (!run.parameters.empty() || !run.best_costs.empty())
                throw InputError(path, number, "a parameter line in the middle of a run");
            run.parameters = std::string(line);
            run.iterations = number_after(line, "maxIterations=");
        } else if (starts_with(line, "temperature=")) {
            // level_cost and level_time each add one entry per line; record_levels indexes both
            // lists with the same k.
            run.best_costs.push_back(level_cost(line, path, number));
            run.level_seconds.push_back(level_time(line));
        } else if (starts_with(line, "Total_Time :,")) {
            run.complete = true;
            run.total_generation = number_after(line, "Total_generation :,");
        } else {
            throw InputError(path, number,
                             "not a line of a run's output file: '" + std::string(line.substr(0, 40)) + "'");
        }
    }

    std::vector<InvocationLog> invocations;
    bool open = false;
    for (RunLog& run : runs) {
        if (open) {
            const InvocationLog& group = invocations.back();
            const RunLog& first = group.runs.front();
            // The size limit and the totals line are judged on the group so far, the name and
            // parameters on the new run. 23 complete runs alike in name and parameters give groups
            // of 10, 10 and 3.
            open = static_cast<int>(group.runs.size()) < runs_per_invocation && group.runs.back().complete &&
                   run.name == first.name && (run.parameters.empty() || run.parameters == first.parameters);
        }
        // This may move the groups, so the references taken above are not used after it.
        if (!open) invocations.emplace_back();
        invocations.back().runs.push_back(std::move(run));
        open = true;
    }
    return invocations;
}

std::vector<InvocationLog> read_convergence_log(const std::string& path) {
    return parse_convergence_log(read_lines(path), path);
}

}  // namespace varno::results
