#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "evolution/run_files.h"
#include "evolution/run_state.h"

namespace varno {

class OrderedOutput;
class RunFile;
class RunFileMaker;
struct CheckpointStart;
struct Problem;
struct RunContext;
struct RunSlot;

// The runs going on from a checkpoint's records: finished runs are counted
// as they were, active ones go on from their state, on the temporary files
// they had. Without the start of a resume, every run starts afresh.
class ResumedRuns {
public:
    explicit ResumedRuns(CheckpointStart* start) : start_(start) {}

    // Gives each run its record; written out before: counted again and
    // passed; finished but not written out: its best and its files back,
    // its text waiting in its temporary files. Single-threaded, before the
    // runs start.
    void restore(std::vector<std::unique_ptr<RunSlot>>& slots, const RunFileMaker& maker, const Problem& problem,
                 OrderedOutput& ordered) const;
    // An active run's file that writes on where it stood: true when it was
    // taken back so (the run's own thread; each run takes its own files).
    bool reopen(const RunSlot& slot, RunFile& file, RunFileIndex index) const;

private:
    void restore_finished(RunSlot& slot, const RunFileMaker& maker, const Problem& problem,
                          OrderedOutput& ordered) const;
    void restore_files(RunSlot& slot, const RunFileMaker& maker) const;

    CheckpointStart* start_;
};

// Where an active resumed run stands, its records in ctx.pool; none for a
// run that starts from its beginning.
std::optional<RunResume> resume_point(const RunSlot& slot, RunContext& ctx, const Problem& problem);

}  // namespace varno
