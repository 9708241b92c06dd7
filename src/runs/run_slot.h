#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "checkpoint/checkpoint_file.h"
#include "common/output_file.h"
#include "evolution/run_files.h"
#include "evolution/run_link.h"
#include "model/solution.h"
#include "evolution/run_outcome.h"
#include "runs/run_progress.h"

namespace varno {

class RunFile;
struct Problem;
class OrderedOutput;
class CheckpointRecords;

// The order a run makes and opens its files in, as it always did: a failure
// to open one is told of the same file as before.
inline constexpr RunFileIndex opening_order[run_file_count] = {output_index, solution_index, report_index, trace_index};

// One run of the invocation: its files, its console lines not yet on the
// console, and, once it is finished, what the tally needs of it. Between
// two generations it hands its text to the ordered output and where it
// stands to the checkpoint records.
struct RunSlot final : RunLink {
    // committed: counted in the tally and all its text in the final files,
    // before this invocation started (a resumed one).
    enum Phase { waiting, running, finished, stopped, failed, committed };

    RunSlot(int run_number, int run_seed, RunProgress& run_progress, OrderedOutput& ordered,
            CheckpointRecords& checkpoint_records, RunObserver* run_observer);
    ~RunSlot();

    void between_generations(const RunStatus& status, const RunState& state, const Generation& current) override;
    bool at_event(const RunEvent& event) override;
    void at_level_line(const RunEvent& event) override;

    // A row of the trace, kept for the outcome and written to the trace file
    // when there is one.
    void add_trace_row(const TraceRow& row, const char* event);

    RunFile* file(RunFileIndex index) const { return run_files[index].get(); }
    // Every file of the run there is, indexed by RunFileIndex (null without one).
    std::array<RunFile*, run_file_count> files() const;
    // The output, report and solution files, which every run has once it
    // has begun (the trace file comes with -A 1 only).
    bool has_main_files() const;
    // Where each file's text stands, for a checkpoint. No trace file: an
    // empty final one, which a resume neither checks nor cuts.
    std::array<FilePlace, run_file_count> places() const;

    // Keeps a copy of the run's best until it is written out.
    void keep_best(const Solution& s, const Problem& problem);
    void drop_best();

    const int run;   // its place among the runs, from 1: names its temporary files and records
    const int seed;  // what it draws from, and the run number its lines show
    RunProgress& progress;
    Phase phase = waiting;  // under the runs' mutex
    // What a resumed run goes on from; not_started: from its beginning.
    RunRecord resumed;

    OutputFile console = OutputFile::memory();
    // Indexed by RunFileIndex; the trace file with -A 1 only.
    std::array<std::unique_ptr<RunFile>, run_file_count> run_files;
    // This session's trace rows, kept for the outcome whether or not a file
    // is written.
    std::vector<TraceRow> trace_rows;
    std::vector<LevelRow> level_rows;  // likewise, one per level line
    int generation_offset = 0;  // what the report adds to the numbers it writes now

    // The run's own thread only: it has been the head since, and all its
    // files stream.
    bool head = false;
    bool all_streaming = false;

    // A finished run's results, kept until it is written out in order.
    int total_generation = 0;
    double spend = 0.0;
    std::unique_ptr<SolutionPool> keeper;
    Solution* best = nullptr;
    std::shared_ptr<const std::string> best_bytes;  // for the checkpoints

private:
    OrderedOutput& ordered_;
    CheckpointRecords& records_;
    RunObserver* observer_;
};

}  // namespace varno
