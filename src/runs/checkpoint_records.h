#pragma once

#include "checkpoint/checkpoint_file.h"

namespace varno {

class Checkpointer;
struct Generation;
struct Problem;
struct RunResult;
struct RunSlot;
struct RunState;

// What the runs tell the checkpointer of each run as it goes: where an
// active run stands when a checkpoint falls due, a stopped one's last
// state, a finished one's best and where its text went. Without a
// checkpointer each of these does nothing.
class CheckpointRecords {
public:
    CheckpointRecords(Checkpointer* checkpointer, const Problem& problem)
        : checkpointer_(checkpointer), problem_(problem) {}

    // The run's own thread, as the run begins.
    void started(const RunSlot& slot);
    // At a generation boundary: the run's state, when a checkpoint wants it now.
    void offer(const RunSlot& slot, const RunState& state, const Generation& current);
    // A stopped run, for the last checkpoint: where it stood; one stopped
    // before its first generation was complete starts again from its beginning.
    void stopped(const RunSlot& slot, const RunResult& result);
    // A finished run, its best kept in the slot: its best's bytes, kept in
    // the slot for the records that follow, and its files' places.
    void finished(RunSlot& slot);
    // A run written out: its text is in the final files.
    void written_out(const RunSlot& slot);
    // The head after a stop, its text settled where it went: the last
    // checkpoint finds it there.
    void settled(const RunSlot& slot);
    // The last checkpoint, after SIGINT/SIGTERM, when checkpoints are written.
    void write_last();

private:
    RunRecord active_record(const RunSlot& slot, const RunState& state, const Generation& current) const;
    static RunRecord finished_record(const RunSlot& slot);

    Checkpointer* checkpointer_;
    const Problem& problem_;
};

}  // namespace varno
