#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "common/output_file.h"
#include "common/stop_request.h"
#include "model/problem.h"
#include "runs/checkpoint_records.h"
#include "runs/ordered_output.h"
#include "runs/resumed_runs.h"
#include "runs/run_config.h"
#include "runs/run_file_maker.h"
#include "evolution/run_outcome.h"
#include "runs/run_outcomes.h"
#include "runs/run_progress.h"
#include "runs/run_slot.h"
#include "runs/run_tally.h"
#include "runs/runs_setup.h"

namespace varno {

class Checkpointer;
class StatusLine;
struct CheckpointStart;
struct RunContext;
struct RunResult;

// The runs were stopped through RunsSetup::stop before they were all done.
class RunsStopped : public FatalError {
public:
    RunsStopped() : FatalError("[ERROR]: Interrupted.\n") {}
};

// The runs of one invocation, up to `parallel` at a time, each on a thread of
// its own, with files and console exactly as one run after the other would
// leave them.
//
// Runs start in order. The lowest run not yet written out, the head, streams
// into the final files and the console; any other run writes to temporary
// files and keeps its console lines in memory. When the head ends, its
// successor's text is moved in (generation numbers raised by the
// generations of the runs before) and the successor streams from its next
// generation on. A finished run waits for its predecessors only in its
// files: its thread takes the next run.
//
// An error in any run, SIGINT/SIGTERM or the caller's stop flag stops all of
// them at their next trial. The head's files then end with its last complete generation; the
// runs behind it leave nothing in the final files.
//
// With a checkpointer, every run hands in where it stands whenever a
// checkpoint falls due, and on SIGINT/SIGTERM a last checkpoint is written;
// the temporary files a checkpoint names stay on disk for a resume. Given
// the start of a resume, the runs go on from the records in it: finished
// runs are counted as they were, active ones go on from their state, on the
// temporary files they had.
class ParallelRuns {
public:
    ParallelRuns(const RunConfig& config, const Problem& problem, RunTally& tally, OutputFile& console, int parallel,
                 RunsSetup setup, Checkpointer* checkpointer = nullptr, CheckpointStart* resumed = nullptr);
    ~ParallelRuns();
    ParallelRuns(const ParallelRuns&) = delete;
    ParallelRuns& operator=(const ParallelRuns&) = delete;

    // Makes all the runs and records them in the tally in order. Throws the
    // error of the lowest run that failed, Interrupted, or RunsStopped.
    void run_all();

    // A failure outside the runs (writing a checkpoint): stops them all, and
    // is the error run_all throws unless a run failed first.
    void fail_from_outside(std::exception_ptr error);

private:
    // The scheduling of the runs side by side; the ordered output, the
    // checkpoint records, the resume and the outcomes are the parts below.
    std::unique_ptr<StatusLine> start_status_line();
    void write_out_resumed();
    void run_workers();
    void worker();
    void run_one(RunSlot& slot);
    void open_files(RunSlot& slot, bool resumed);
    void end_stopped(RunSlot& slot, RunResult& result, RunContext& ctx);
    void end_finished(RunSlot& slot, RunResult& result, RunContext& ctx, long start);
    void run_finished(RunSlot& slot);
    void write_out_ready(std::unique_lock<std::mutex>& hold);
    void settle_head_after_stop();
    void write_last_checkpoint();
    void fail(int run, std::exception_ptr error);
    bool stopping() const;
    RunSlot& slot(int run) { return *slots_[static_cast<std::size_t>(run - 1)]; }

    const RunConfig& config_;
    const Problem& problem_;
    OutputFile& console_;
    int parallel_;
    RunsSetup setup_;
    int runs_;  // as many as seeds

    std::vector<RunProgress> own_progress_;
    std::vector<RunProgress>& progress_;
    StopFlag own_stop_;
    StopFlag& stop_;  // set by a failure, a signal or the caller
    int signal_ = 0;  // the one received while the runs went, when watched

    RunFileMaker file_maker_;
    CheckpointRecords records_;
    RunOutcomes outcomes_;
    OrderedOutput ordered_;
    ResumedRuns resumed_;
    std::vector<std::unique_ptr<RunSlot>> slots_;

    std::atomic<int> next_run_{1};
    std::mutex mutex_;  // the slots' phases, writing_out_, errors_
    bool writing_out_ = false;
    int failed_run_ = 0;
    std::exception_ptr error_;
};

}  // namespace varno
