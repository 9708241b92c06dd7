#pragma once

#include <string>
#include <vector>

namespace varno::results {

// The header of a FIXED_trace.csv, the anytime record of `-A 1`.
inline constexpr const char* trace_header = "run,generation,seconds,cost,feasible,event";

enum class TraceEvent { initial, improved, end };

// One row: the run's best at that moment.
struct TraceRow {
    long line = 0;
    long long generation = 0;
    double seconds = 0;
    std::string seconds_text;  // as written (%.3f)
    long long cost = 0;
    bool feasible = false;
    TraceEvent event = TraceEvent::initial;
};

// One run's rows, from its `initial` row to its `end` row.
struct RunTrace {
    int run = 0;  // its seed
    std::vector<TraceRow> rows;
    long long end_cost() const { return rows.back().cost; }
    double end_seconds() const { return rows.back().seconds; }
};

// The runs of the file, by run number (runs[k].run = k + 1 where the file
// holds runs 1 to N). Every invocation appends to the file, so a run that
// comes again (a later invocation of the same folder) replaces the earlier
// one, and a run left without its `end` row by an invocation that was
// stopped is dropped when a run starts after it. A header other than
// trace_header, a row of the wrong shape, a run whose rows do not go from
// `initial` to `end` or whose time goes backwards, and a file that ends
// inside a run throw InputError naming the line.
std::vector<RunTrace> parse_trace_file(const std::vector<std::string>& lines, const std::string& path);

std::vector<RunTrace> read_trace_file(const std::string& path);

// Throws InputError when the file at path is a trace file, for the readers
// that take a solution from a file: a trace holds costs over time and no
// solution, and its rows would otherwise be read as broken summary lines.
void refuse_trace_file(const std::string& path);

}  // namespace varno::results
