/*
 * Puts the runs of a resumed invocation back where their checkpoint records say they stood. The
 * restore pass hands every slot its record and rebuilds the finished runs before worker threads
 * exist. Active runs are picked up later on their own threads, which read the slot's record to
 * reload state and take back temporary files.
 */
#include "runs/resumed_runs.h"

#include <string>
#include <utility>

#include "checkpoint/checkpoint_start.h"
#include "common/byte_io.h"
#include "model/problem.h"
#include "model/solution_io.h"
#include "runs/ordered_output.h"
#include "runs/run_file.h"
#include "runs/run_file_maker.h"
#include "runs/run_slot.h"

namespace varno {

namespace {

// Runs take the leases of their own files, from several threads at once:
// the map itself is only looked into.
FileLease take_lease(CheckpointStart& start, const std::string& path) {
    // The lease is moved out but its entry stays, so threads taking different paths never change
    // the map's structure. A path not found yields an empty lease.
    const auto found = start.leases.find(path);
    return found == start.leases.end() ? FileLease() : std::move(found->second);
}

}  // namespace

void ResumedRuns::restore(std::vector<std::unique_ptr<RunSlot>>& slots, const RunFileMaker& maker,
                          const Problem& problem, OrderedOutput& ordered) const {
    if (start_ == nullptr || !start_->resumed) return;
    // A checkpoint keeps the program's runs, seeded 1 to run_count.
    const std::vector<RunRecord>& records = start_->content.runs;
    // Ascending order matters, as each run written out before passes the head on. With runs 1 and
    // 2 written out, 3 finished and 4 active, the head ends at 3; workers skip 3 by its phase and
    // start with 4.
    for (int run = 1; run <= run_count; ++run) {
        RunSlot& s = *slots[static_cast<std::size_t>(run - 1)];
        s.resumed = records[static_cast<std::size_t>(run - 1)];
        if (s.resumed.kind == RunRecord::Kind::finished) restore_finished(s, maker, problem, ordered);
    }
}

void ResumedRuns::restore_finished(RunSlot& s, const RunFileMaker& maker, const Problem& problem,
                                   OrderedOutput& ordered) const {
    const RunRecord& r = s.resumed;
    s.spend = r.spend;
    s.total_generation = r.total_generation;
    s.best_bytes = r.best;
    // The pool comes first because load_solution builds the best in it.
    s.keeper = std::make_unique<SolutionPool>(problem.customers_num, problem.vehicles_num, *problem.shared);
    ByteReader in(*r.best);
    s.best = load_solution(in, *s.keeper, problem);
    if (r.all_in_final()) {
        // Written out before: counted again as it was.
        ordered.written_before(s);
        s.drop_best();
        s.phase = RunSlot::committed;
        return;
    }
    // Finished but not written out: its text waits in its temporary files.
    restore_files(s, maker);
    // No worker takes a slot in this phase; write_out_ready writes it out once it is the head.
    s.phase = RunSlot::finished;
}

void ResumedRuns::restore_files(RunSlot& s, const RunFileMaker& maker) const {
    const RunRecord& r = s.resumed;
    for (const RunFileIndex index : opening_order) s.run_files[index] = maker.make(s.run, index);
    for (int index = 0; index < run_file_count; ++index) {
        RunFile* const file = s.run_files[static_cast<std::size_t>(index)].get();
        if (file == nullptr) continue;
        const FilePlace& p = r.files[static_cast<std::size_t>(index)];
        if (p.in_final) {
            // Closes the final file, so settle returns at once and the text is not appended twice.
            file->already_in_final(p.length);
        } else {
            file->adopt(p.temporary, take_lease(*start_, p.temporary));
            // Nothing more is written here; settle later copies the text from the path.
            file->close_target();
        }
    }
}

bool ResumedRuns::reopen(const RunSlot& s, RunFile& file, RunFileIndex index) const {
    const FilePlace& p = s.resumed.files[static_cast<std::size_t>(index)];
    // On false, open_files places the file as for a fresh run.
    if (s.resumed.kind != RunRecord::Kind::active || p.in_final) return false;
    // A resumed run writes on where it stood.
    file.adopt(p.temporary, take_lease(*start_, p.temporary));
    return true;
}

std::optional<RunResume> resume_point(const RunSlot& slot, RunContext& ctx, const Problem& problem) {
    if (slot.resumed.kind != RunRecord::Kind::active) return std::nullopt;
    ByteReader in(*slot.resumed.state);
    return load_run(in, ctx.pool, 3 * problem.customers_num, problem);
}

}  // namespace varno
