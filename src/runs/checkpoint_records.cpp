/*
 * Turns the standing of a run into a RunRecord and hands it to the checkpointer. A run under way
 * is recorded as its serialized state, a finished one as its spend, generation total and the bytes
 * of its best. finished() must come before written_out() and settled() for a run, because the
 * later records reuse the bytes it leaves in the slot.
 */
#include "runs/checkpoint_records.h"

#include <memory>
#include <string>
#include <utility>

#include "checkpoint/checkpointer.h"
#include "common/byte_io.h"
#include "common/clock.h"
#include "evolution/annealing.h"
#include "evolution/run_state.h"
#include "model/solution_io.h"
#include "runs/run_slot.h"

namespace varno {

namespace {

std::shared_ptr<const std::string> saved(const Solution& s) {
    std::string bytes;
    ByteWriter out(bytes);
    save_solution(out, s);
    return std::make_shared<const std::string>(std::move(bytes));
}

}  // namespace

void CheckpointRecords::started(const RunSlot& slot) {
    if (checkpointer_ != nullptr) checkpointer_->started(slot.run);
}

// wants() is asked first, so the run is serialized only when the checkpointer will take the
// record.
void CheckpointRecords::offer(const RunSlot& slot, const RunState& state, const Generation& current) {
    if (checkpointer_ == nullptr || !checkpointer_->wants(slot.run, clock_ms())) return;
    checkpointer_->deposit(slot.run, active_record(slot, state, current));
}

// A null last.best means there is no state to go on from, so a default record is handed over
// instead.
void CheckpointRecords::stopped(const RunSlot& slot, const RunResult& result) {
    if (checkpointer_ == nullptr) return;
    checkpointer_->update(slot.run, result.last.best ? active_record(slot, result.state, result.last) : RunRecord{});
}

void CheckpointRecords::finished(RunSlot& slot) {
    if (checkpointer_ == nullptr) return;
    // Serialized once, while slot.best is still held; written_out() needs only these bytes and the
    // new file places.
    slot.best_bytes = saved(*slot.best);
    checkpointer_->update(slot.run, finished_record(slot));
}

void CheckpointRecords::written_out(const RunSlot& slot) {
    if (checkpointer_ != nullptr) checkpointer_->update(slot.run, finished_record(slot));
}

void CheckpointRecords::settled(const RunSlot& slot) {
    if (checkpointer_ == nullptr || !slot.has_main_files()) return;
    RunRecord r = checkpointer_->record(slot.run);
    if (r.kind == RunRecord::Kind::not_started) return;
    // Only the places change: the kind, state or best already recorded are kept as they were read
    // back.
    r.files = slot.places();
    checkpointer_->update(slot.run, std::move(r));
}

void CheckpointRecords::write_last() {
    if (checkpointer_ != nullptr && checkpointer_->writes()) checkpointer_->write_now();
}

RunRecord CheckpointRecords::active_record(const RunSlot& slot, const RunState& state,
                                           const Generation& current) const {
    RunRecord r;
    r.kind = RunRecord::Kind::active;
    std::string bytes;
    ByteWriter out(bytes);
    save_run(out, state, current, problem_);
    // Copies of the record share this one immutable buffer.
    r.state = std::make_shared<const std::string>(std::move(bytes));
    r.level = state.level;
    r.generations = state.generations;
    r.files = slot.places();
    return r;
}

RunRecord CheckpointRecords::finished_record(const RunSlot& slot) {
    RunRecord r;
    r.kind = RunRecord::Kind::finished;
    r.spend = slot.spend;
    r.total_generation = slot.total_generation;
    r.best = slot.best_bytes;
    r.files = slot.places();
    return r;
}

}  // namespace varno
