#pragma once

#include <atomic>
#include <vector>

#include "common/output_file.h"
#include "common/stop_request.h"

namespace varno {

class CheckpointRecords;
class RunFile;
class RunOutcomes;
class RunTally;
struct RunSlot;

// The runs' text in seed order, as one run after the other would leave it.
// The lowest run not yet written out, the head, streams into the final
// files and the console; any other run writes to temporary files and keeps
// its console lines in memory until it is the head. A run written out is
// counted in the tally, its outcome filled and its record updated, in that
// order, and the head passes to the next run.
//
// The head and the generations of the runs before it are set by whoever
// writes runs out (one thread at a time) and read by every run's thread.
class OrderedOutput {
public:
    OrderedOutput(int runs, OutputFile& console, RunTally& tally, RunOutcomes& outcomes, CheckpointRecords& records,
                  const StopFlag& stop);

    int head() const { return head_.load(); }

    // A file the run has just opened: streams into its final file when the
    // run is the head and it can, otherwise into a temporary file.
    void place(RunSlot& slot, RunFile& file);
    // At a generation boundary of the run: once it is the head, its console
    // lines go to the console and its files stream as soon as they can.
    void at_boundary(RunSlot& slot);

    // Writes out the head, which has finished: its console lines, its files
    // settled into the final ones, the tally, its outcome, its record. False
    // when the runs were stopped while it waited for another process's lock.
    bool write_out(RunSlot& slot);
    // After write_out: the head passes to the next run.
    void passed(const RunSlot& slot);
    // A resumed run written out by an invocation before: counted again as it
    // was, and the head passes to the next run.
    void written_before(const RunSlot& slot);
    // After a stop: what the head wrote so far goes where it would have
    // gone one run at a time; another process's lock is not waited for.
    void settle_after_stop(RunSlot& slot);

private:
    // Generations of the runs before run k, set before run k becomes the head.
    int offset(int run) const { return generations_before_[static_cast<std::size_t>(run - 1)]; }
    void count_past(const RunSlot& slot);

    OutputFile& console_;
    RunTally& tally_;
    RunOutcomes& outcomes_;
    CheckpointRecords& records_;
    const StopFlag& stop_;
    std::vector<int> generations_before_;
    std::atomic<int> head_{1};
};

}  // namespace varno
