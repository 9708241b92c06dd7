#pragma once

#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "checkpoint/checkpoint_file.h"
#include "common/fatal_error.h"
#include "common/output_file.h"
#include "common/stop_request.h"
#include "evolution/run_outcome.h"
#include "model/problem.h"
#include "runs/run_config.h"
#include "runs/run_progress.h"
#include "runs/run_tally.h"

namespace varno {

class RunFile;
class Checkpointer;
struct CheckpointStart;
struct RunState;
struct Generation;

// What the caller asks of the runs beyond the settings: the command line
// asks for the defaults.
struct RunsSetup {
    // Run k (from 1) draws from seeds[k - 1]; its files and console lines
    // name that seed where the program names its run number.
    std::vector<int> seeds = default_seeds();
    // The final run files, indexed by RunFileIndex (as
    // CheckpointSite lists them); written: false for runs that write no file
    // at all (the outcomes keep what there is of them, nothing else).
    std::array<std::string, run_file_count> files;
    bool written = true;
    // Where the blocks put into the files are noted while name_lock exists
    // (RunFile::note_blocks_in); empty for the checkpoint name's holder.
    std::string blocks_log;
    std::string name_lock;
    // The terminal's status line, when standard error is one, and the
    // SIGINT/SIGTERM watch (the runs' own, unless one is alive already, as the
    // program's is): the program's, not a host's that has its own.
    bool status_line = true;
    bool watch_signals = true;
    // Set by the caller to stop the runs; set by the runs too when one fails.
    // Null: the runs' own flag.
    StopFlag* stop = nullptr;
    // One per seed, for the caller to follow the runs; null: the runs' own.
    std::vector<RunProgress>* progress = nullptr;
    // One per seed, filled as each run is written out, in order; null: none.
    std::vector<RunOutcome>* outcomes = nullptr;
    // Told of every run's best as it changes and of its level ends; null: nobody.
    RunObserver* observer = nullptr;

    static std::vector<int> default_seeds();
};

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
    struct Slot;
    friend struct Slot;

    void worker();
    void run_one(Slot& slot);
    void place(Slot& slot, RunFile& file);
    void open_run_file(Slot& slot, RunFile& file, RunFileIndex index);
    void at_boundary(Slot& slot);
    void offer_checkpoint(Slot& slot, const RunState& state, const Generation& current);
    std::array<FilePlace, run_file_count> places(Slot& slot);
    RunRecord active_record(Slot& slot, const RunState& state, const Generation& current);
    RunRecord finished_record(Slot& slot);
    std::unique_ptr<RunFile> run_file(Slot& slot, RunFileIndex index);
    void resume_slots(CheckpointStart& start);
    void run_finished(Slot& slot);
    void commit_ready(std::unique_lock<std::mutex>& hold);
    bool commit(Slot& slot);
    void settle_head_after_stop();
    void write_last_checkpoint();
    void fail(int run, std::exception_ptr error);
    bool stopping() const;
    Slot& slot(int run) { return *slots_[static_cast<std::size_t>(run - 1)]; }

    const RunConfig& config_;
    const Problem& problem_;
    RunTally& tally_;
    OutputFile& console_;
    int parallel_;
    RunsSetup setup_;
    int runs_;  // as many as seeds
    Checkpointer* checkpointer_;
    CheckpointStart* resumed_;

    std::vector<RunProgress> own_progress_;
    std::vector<RunProgress>& progress_;
    std::vector<std::unique_ptr<Slot>> slots_;
    // generations_before_[k - 1]: generations of the runs before run k, set
    // before run k becomes the head.
    std::vector<int> generations_before_;

    std::atomic<int> next_run_{1};
    std::atomic<int> head_{1};
    StopFlag own_stop_;
    StopFlag& stop_;  // set by a failure, a signal or the caller
    int signal_ = 0;  // the one received while the runs went, when watched

    std::mutex mutex_;  // the slots' phases, committing_, errors_
    bool committing_ = false;
    int failed_run_ = 0;
    std::exception_ptr error_;
};

}  // namespace varno
