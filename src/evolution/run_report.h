#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/output_file.h"
#include "evolution/generation.h"
#include "evolution/run_files.h"
#include "evolution/run_settings.h"

namespace varno {

// The places one run writes to: the console and the run's files, all
// opened by the caller. The output file takes a line per level (temperature,
// best cost, time), the report a block per generation (its best and the
// best's block), the solution file the run's best; the trace is written by
// whoever follows the run's events, not by the run, and may be null here.
struct RunOutputs {
    OutputFile& console;
    std::array<OutputFile*, run_file_count> files{};  // indexed by RunFileIndex
    // Added to every generation number in the report, when given: a run that
    // starts before the runs ahead of it have ended counts its generations
    // from 1 and learns the number of theirs later.
    const int* generation_offset = nullptr;

    OutputFile& file(RunFileIndex index) const { return *files[index]; }
};

// Writes a report line as it would read with offset added to its generation
// number: a generation head ("Generation: N") changes, any other line is
// written as it is.
void write_renumbered(std::string_view line, int offset, OutputFile& to);

// Writes a run's lines in their fixed formats; the annealing loop says when.
class RunReport {
public:
    RunReport(RunOutputs outputs, const Problem& problem) : out_(outputs), problem_(problem) {}

    // The header lines of the console and the three files, and the report
    // block of the initial generation.
    void start(const RunSettings& settings, const Generation& initial);
    // The report block of a generation made by a step, with its best's block.
    void generation(const Generation& g);
    // The block of the last generation once more, without a solution block.
    void last_generation_again(const Generation& g);
    // A level's line in the output file: the cooled temperature, the best
    // cost and the seconds since the run's start.
    void level(double T, int best_cost, float seconds);
    // The run's best in the solution file and on the console.
    void best(const Solution& best);
    // The run's time and generation count on the console and in the files.
    void totals(long ms, int total_generation);

private:
    void generation_head(const Generation& g);

    RunOutputs out_;
    const Problem& problem_;
};

}  // namespace varno
