#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "checkpoint/checkpoint_file.h"
#include "checkpoint/temporary_files.h"
#include "common/file_lock.h"

namespace varno {

// Keeps an invocation's checkpoint on disk while its runs go on: the run
// records, the moments a checkpoint falls due, the writing (by a thread of
// its own, so that no run waits for the disk), and the temporary run files,
// which stay as long as a checkpoint on disk needs them.
//
// A checkpoint falls due interval after the last one. Every run that is
// running then hands in its record at its next generation boundary (run
// records stay true once made: final files only grow and temporary files are
// kept while a checkpoint names them), and once all have, the checkpoint is
// written: the run files' text reaches the disk first, then the checkpoint
// replaces the old one whole.
class Checkpointer final : public TemporaryFiles {
public:
    struct Settings {
        std::string path;            // the checkpoint
        std::string temporary_path;  // where it is written before it replaces the old one
        std::array<std::string, run_file_count> final_paths;
        long interval_ms = 0;  // 0: no checkpoint is ever written
    };

    // start: the records and final lengths to begin with; on_disk: the file
    // at path holds start already (a resumed checkpoint). A failure of the
    // writing thread goes to on_failure, once.
    Checkpointer(Settings settings, Checkpoint start, bool on_disk, std::function<void(std::exception_ptr)> on_failure);
    // Ends the writing thread and removes every temporary file that no
    // checkpoint on disk names.
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    bool writes() const { return settings_.interval_ms > 0; }

    // Writes the records as they stand, at once (after a write in progress).
    // Throws FatalError.
    void write_now();

    // A run's own thread, at a generation boundary: whether it is to hand in
    // its record now. Cheap while no checkpoint is due.
    bool wants(int run, long now_ms);
    // The record wanted; may complete the checkpoint, which is then written.
    void deposit(int run, RunRecord record);
    // The run has started: a checkpoint falling due waits for its record.
    void started(int run);
    // A record of a run that is not running (any more): finished, committed
    // or stopped.
    void update(int run, RunRecord record);
    RunRecord record(int run) const;

    // The end of a complete invocation: the checkpoint says which summary
    // line comes, append writes it, and the checkpoint goes.
    void finish(const std::string& summary_line, const std::function<void()>& append);

    void dispose(const std::string& path, FileLease lease) override;

private:
    struct Pending {
        std::string path;
        FileLease lease;
    };

    Checkpoint assemble() const;
    void write(const Checkpoint& c);
    // Writes in the calling thread, after a write in progress.
    void write_in_place(const std::string& summary_line);
    // After c is on disk: what it names stays, what it does not goes.
    void written(const Checkpoint& c);
    void writer_loop();
    void remove_pending(const std::set<std::string>& kept);
    bool round_complete() const;
    void close_round_if_complete();

    Settings settings_;
    std::function<void(std::exception_ptr)> on_failure_;
    std::array<long long, run_file_count> base_lengths_{};
    CheckpointIdentity identity_;

    mutable std::mutex mutex_;
    std::vector<RunRecord> records_;
    std::vector<bool> running_;
    std::vector<int> deposited_round_;
    int round_ = 0;
    bool round_open_ = false;
    std::atomic<long> due_at_;
    bool on_disk_ = false;
    std::set<std::string> on_disk_names_;  // temporary files the checkpoint on disk names
    std::vector<Pending> pending_;
    bool failed_ = false;
    std::exception_ptr error_;  // of the writing thread, given again to whoever writes next

    std::condition_variable wake_;
    std::optional<Checkpoint> job_;
    bool writing_ = false;
    bool quit_ = false;
    std::thread writer_;
};

}  // namespace varno
