/*
 * Gathers the records of runs going on in parallel into one checkpoint and writes it from a
 * background thread. Once the due time has passed, wants opens a round; deposit and update bring
 * in records, and when no running run still owes one, a snapshot is queued in job_ for
 * writer_loop. One mutex guards the shared state but is released during disk work, and writing_
 * marks that time. After a snapshot is on disk, written sets the next due time and drops the
 * temporary files that the snapshot does not name.
 */
#include "checkpoint/checkpointer.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "common/clock.h"
#include "common/durable_file.h"
#include "common/thread_start.h"

namespace varno {

namespace {

std::set<std::string> temporary_names(const Checkpoint& c) {
    std::set<std::string> names;
    for (const RunRecord& r : c.runs)
        if (r.kind != RunRecord::Kind::not_started)
            for (const FilePlace& f : r.files)
                if (!f.in_final) names.insert(f.temporary);
    return names;
}

}  // namespace

Checkpointer::Checkpointer(Settings settings, Checkpoint start, bool on_disk,
                           std::function<void(std::exception_ptr)> on_failure)
    : settings_(std::move(settings)),
      on_failure_(std::move(on_failure)),
      base_lengths_(start.final_lengths),
      identity_(start.identity),
      records_(std::move(start.runs)),
      running_(records_.size(), false),
      deposited_round_(records_.size(), 0),
      due_at_(settings_.interval_ms > 0 ? clock_ms() + settings_.interval_ms : LONG_MAX),
      on_disk_(on_disk) {
    // assemble reads the records without the mutex here, so this must come before the writer
    // thread starts.
    if (on_disk_) on_disk_names_ = temporary_names(assemble());
    if (writes()) writer_ = start_thread([this] { writer_loop(); });
}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // Set under the mutex, so that the writer cannot test its condition, miss the notice and
        // sleep on. A job still queued is dropped, as writer_loop looks at quit_ first.
        quit_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    std::lock_guard<std::mutex> hold(mutex_);
    remove_pending(on_disk_ ? on_disk_names_ : std::set<std::string>{});
}

RunRecord Checkpointer::record(int run) const {
    std::lock_guard<std::mutex> hold(mutex_);
    return records_[static_cast<std::size_t>(run - 1)];
}

// Needs the mutex once the writer runs. Each final length is the furthest end of any run's text in
// that file, but no less than the starting length: from 100, with runs ending at 250 and 400, it
// becomes 400.
Checkpoint Checkpointer::assemble() const {
    Checkpoint c;
    c.identity = identity_;
    c.runs = records_;
    c.final_lengths = base_lengths_;
    for (const RunRecord& r : records_)
        for (int f = 0; f < run_file_count; ++f)
            if (r.kind != RunRecord::Kind::not_started && r.files[f].in_final)
                c.final_lengths[f] = std::max(c.final_lengths[f], r.files[f].length);
    return c;
}

void Checkpointer::write(const Checkpoint& c) {
    // The text the checkpoint counts on reaches the disk before the checkpoint does.
    for (int f = 0; f < run_file_count; ++f)
        if (c.final_lengths[f] > 0 && !settings_.final_paths[f].empty())
            sync_file(settings_.final_paths[f], settings_.final_paths[f]);
    for (const RunRecord& r : c.runs)
        if (r.kind != RunRecord::Kind::not_started)
            for (int f = 0; f < run_file_count; ++f)
                if (!r.files[f].in_final) sync_file(r.files[f].temporary, settings_.final_paths[f]);
    const CheckpointBytes bytes = encode_checkpoint_pieces(c);
    replace_durably(settings_.path, settings_.temporary_path, bytes.pieces(), settings_.path);
}

void Checkpointer::writer_loop() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        wake_.wait(hold, [this] { return quit_ || job_.has_value(); });
        if (quit_) return;
        const Checkpoint c = std::move(*job_);
        job_.reset();
        writing_ = true;
        hold.unlock();
        std::exception_ptr error;
        try {
            write(c);
        } catch (...) {
            error = std::current_exception();
        }
        hold.lock();
        writing_ = false;
        if (error) {
            failed_ = true;
            error_ = error;
            wake_.notify_all();
            // The callback runs unlocked, so it can call into this object without deadlock.
            // failed_ keeps wants from opening another round.
            hold.unlock();
            on_failure_(error);
            hold.lock();
            continue;
        }
        written(c);
        wake_.notify_all();
    }
}

// Needs the mutex held. The new checkpoint has replaced the old one by now, so files that only the
// old one named can go.
void Checkpointer::written(const Checkpoint& c) {
    on_disk_ = true;
    on_disk_names_ = temporary_names(c);
    remove_pending(on_disk_names_);
    // A running run hands in a fresh state before the next checkpoint is
    // written; until then its old one, tens of megabytes on a thousand
    // customers, is of no use.
    for (std::size_t k = 0; k < records_.size(); ++k)
        if (running_[k] && records_[k].kind == RunRecord::Kind::active) records_[k].state.reset();
    due_at_.store(clock_ms() + settings_.interval_ms, std::memory_order_relaxed);
}

void Checkpointer::write_now() { write_in_place({}); }

void Checkpointer::write_in_place(const std::string& summary_line) {
    std::unique_lock<std::mutex> hold(mutex_);
    wake_.wait(hold, [this] { return !writing_; });
    if (error_) std::rethrow_exception(error_);
    // Whatever was waiting for the writer is older than what is written now.
    job_.reset();
    // The writer waits for job_ alone and does not look at writing_. With the round closed here
    // and wants refusing while writing_ is set, no new job can appear, so two threads never write
    // the same temporary path at once.
    round_open_ = false;
    Checkpoint c = assemble();
    c.summary_line = summary_line;
    writing_ = true;
    hold.unlock();
    try {
        write(c);
    } catch (...) {
        hold.lock();
        writing_ = false;
        failed_ = true;
        wake_.notify_all();
        throw;
    }
    hold.lock();
    writing_ = false;
    written(c);
    wake_.notify_all();
}

bool Checkpointer::wants(int run, long now_ms) {
    if (now_ms < due_at_.load(std::memory_order_relaxed)) return false;
    std::lock_guard<std::mutex> hold(mutex_);
    if (failed_ || writing_ || job_) return false;
    // The first run to ask after the due time opens the round. A run that deposited in round 3
    // gets false until round 4 opens.
    if (!round_open_) {
        ++round_;
        round_open_ = true;
    }
    return deposited_round_[static_cast<std::size_t>(run - 1)] != round_;
}

void Checkpointer::deposit(int run, RunRecord record) {
    std::lock_guard<std::mutex> hold(mutex_);
    records_[static_cast<std::size_t>(run - 1)] = std::move(record);
    deposited_round_[static_cast<std::size_t>(run - 1)] = round_;
    close_round_if_complete();
}

void Checkpointer::started(int run) {
    std::lock_guard<std::mutex> hold(mutex_);
    running_[static_cast<std::size_t>(run - 1)] = true;
}

void Checkpointer::update(int run, RunRecord record) {
    std::lock_guard<std::mutex> hold(mutex_);
    records_[static_cast<std::size_t>(run - 1)] = std::move(record);
    // Cleared before the round is checked, so an ended run no longer holds it up: if runs 1 and 2
    // have deposited and only run 3 is owing, its update closes the round.
    running_[static_cast<std::size_t>(run - 1)] = false;
    close_round_if_complete();
}

bool Checkpointer::round_complete() const {
    for (std::size_t k = 0; k < records_.size(); ++k)
        if (running_[k] && deposited_round_[k] != round_) return false;
    return true;
}

void Checkpointer::close_round_if_complete() {
    if (!round_open_ || !round_complete()) return;
    round_open_ = false;
    job_ = assemble();
    // The next one falls due once this one is on disk.
    due_at_.store(LONG_MAX, std::memory_order_relaxed);
    wake_.notify_all();
}

void Checkpointer::finish(const std::string& summary_line, const std::function<void()>& append) {
    // Should the process stop right after the summary line, the resume finds
    // the line there and adds nothing.
    if (writes()) write_in_place(summary_line);
    append();
    std::lock_guard<std::mutex> hold(mutex_);
    // The checkpoint goes before the temporary files, so that none is left on disk naming a file
    // already removed.
    if (on_disk_) {
        ::unlink(settings_.path.c_str());
        on_disk_ = false;
        on_disk_names_.clear();
    }
    remove_pending({});
}

void Checkpointer::dispose(const std::string& path, FileLease lease) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!writes() && !on_disk_) {
        ::unlink(path.c_str());
        return;
    }
    // A snapshot being written may name this file before on_disk_names_ does, so the removal waits
    // for the next remove_pending.
    pending_.push_back(Pending{path, std::move(lease)});
}

// Needs the mutex held. A file is unlinked while its entry still has the lease; the entry goes
// when pending_ is replaced at the end.
void Checkpointer::remove_pending(const std::set<std::string>& kept) {
    std::vector<Pending> still;
    for (Pending& p : pending_) {
        if (kept.count(p.path) != 0) {
            still.push_back(std::move(p));
        } else {
            ::unlink(p.path.c_str());
        }
    }
    pending_ = std::move(still);
}

}  // namespace varno
