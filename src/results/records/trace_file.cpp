/*
 * Reads trace rows into one RunTrace per seed, and keeps trace files away from readers that expect
 * a solution. parse_trace_file works as a small state machine: the header comes first, an initial
 * row opens a run, later rows extend it, and an end row moves it to the finished map. parse_row
 * judges a row on its own, while the order of rows and their times is checked against the open
 * run. refuse_trace_file looks only at a file's first line.
 */
#include "results/records/trace_file.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string_view>

#include "common/input_file.h"
#include "results/records/input_error.h"
#include "results/records/text_lines.h"

namespace varno::results {

namespace {

bool parse_seconds(std::string_view text, double& value) {
    // Digits, one point and digits: what %.3f writes, never a sign or exponent.
    const std::size_t point = text.find('.');
    // Without a point, substr(0, npos) takes the whole text, so "12" passes, while "12." and ".5"
    // fail.
    const std::string_view whole = text.substr(0, point);
    const std::string_view part = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(whole) || (point != std::string_view::npos && !digits(part))) return false;
    // strtod needs a terminating null, which a view does not promise, hence the copy.
    value = std::strtod(std::string(text).c_str(), nullptr);
    return true;
}

// The seed goes out through run because TraceRow has no place for it; the caller compares it with
// the open run.
TraceRow parse_row(std::string_view line, long number, int& run, const std::string& path) {
    const std::vector<std::string_view> fields = split_fields(line, ',');
    if (fields.size() != 6)
        throw InputError(path, number, "a trace row has " + std::to_string(fields.size()) + " fields where it has 6");
    TraceRow row;
    row.line = number;
    if (!parse_int(fields[0], run) || run < 1) throw InputError(path, number, "the run is not a seed from 1");
    if (!parse_long(fields[1], row.generation) || row.generation < 0)
        throw InputError(path, number, "the generation is not a whole number");
    if (!parse_seconds(fields[2], row.seconds))
        throw InputError(path, number, "the seconds '" + std::string(fields[2]) + "' are not a time");
    row.seconds_text = std::string(fields[2]);
    if (!parse_long(fields[3], row.cost))
        throw InputError(path, number, "the cost '" + std::string(fields[3]) + "' is not a whole number");
    if (fields[4] != "0" && fields[4] != "1") throw InputError(path, number, "feasible is neither 1 nor 0");
    row.feasible = fields[4] == "1";
    if (fields[5] == "initial")
        row.event = TraceEvent::initial;
    else if (fields[5] == "improved")
        row.event = TraceEvent::improved;
    else if (fields[5] == "end")
        row.event = TraceEvent::end;
    else
        throw InputError(path, number, "the event '" + std::string(fields[5]) + "' is none of initial, improved, end");
    return row;
}

}  // namespace

std::vector<RunTrace> parse_trace_file(const std::vector<std::string>& lines, const std::string& path) {
    // Keyed by seed, so the result comes out in seed order whatever the file's order, and a
    // repeated run overwrites its older copy only once its own end row is reached.
    std::map<int, RunTrace> done;
    RunTrace open;  // run 0: none open
    long number = 0;
    bool header = false;
    for (const std::string& text : lines) {
        ++number;
        const std::string_view line = trimmed(text);
        if (line.empty()) continue;
        if (!header) {
            // Only the first nonblank line may be the header; a second one would go to parse_row
            // and fail at its run field.
            if (line != trace_header)
                throw InputError(path, number,
                                 "the first line is not the trace header '" + std::string(trace_header) + "'");
            header = true;
            continue;
        }
        int run = 0;
        TraceRow row = parse_row(line, number, run, path);
        if (row.event == TraceEvent::initial) {
            // An open run here was cut off by an invocation that stopped;
            // what the next one wrote holds.
            open = RunTrace{run, {row}};
            continue;
        }
        // This test must come before the time check below, which reads rows.back() and needs an
        // open run with at least its initial row.
        if (open.run == 0)
            throw InputError(path, number, "a row of run " + std::to_string(run) + " before its initial row");
        if (run != open.run)
            throw InputError(path, number,
                             "a row of run " + std::to_string(run) + " inside run " + std::to_string(open.run));
        // Equal times pass, since several rows can fall within the same printed millisecond.
        if (row.seconds < open.rows.back().seconds)
            throw InputError(path, number, "the time goes back from " + open.rows.back().seconds_text + " s");
        open.rows.push_back(row);
        if (row.event == TraceEvent::end) {
            done[open.run] = std::move(open);
            // Back to run 0, so that the next row must be an initial one.
            open = RunTrace{};
        }
    }
    if (!header) throw InputError(path, 0, "no trace header in the file");
    if (open.run != 0)
        throw InputError(path, open.rows.front().line,
                         "run " + std::to_string(open.run) + " has no end row: the file is cut short");
    std::vector<RunTrace> runs;
    for (auto& [run, trace] : done) runs.push_back(std::move(trace));
    return runs;
}

std::vector<RunTrace> read_trace_file(const std::string& path) { return parse_trace_file(read_lines(path), path); }

void refuse_trace_file(const std::string& path) {
    std::ifstream file(path);
    std::string first;
    // No further than the longest line the readers take: the reader then
    // names what is wrong, as it does when there is no line.
    for (int ch; file && (ch = file.get()) != std::ifstream::traits_type::eof() && ch != '\n';) {
        if (first.size() == longest_input_line) return;
        first.push_back(static_cast<char>(ch));
    }
    // Empty text alone could be a blank first line; the failed stream shows that the file did not
    // open or held no bytes.
    if (first.empty() && !file) return;
    if (!first.empty() && first.back() == '\r') first.pop_back();
    if (trimmed(first) == trace_header)
        throw InputError(path, 1,
                         "a trace file (varno -A 1) holds each run's best cost over time and no solution: take the "
                         "solution from the summary line (--summary output/all_final_output.csv) or a CVRPLIB "
                         "solution");
}

}  // namespace varno::results
