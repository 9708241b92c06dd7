/*
 * Carries a run's news from its own thread to those who follow it. Between generations the slot
 * publishes its status, then lets the ordered output act, then offers its state for a checkpoint.
 * Events become trace rows and go on to the observer, whose answer can end the run. The best
 * solution is held in a pool of the slot's own until it is dropped.
 */
#include "runs/run_slot.h"

#include "model/problem.h"
#include "runs/checkpoint_records.h"
#include "runs/ordered_output.h"
#include "runs/run_file.h"

namespace varno {

RunSlot::RunSlot(int run_number, int run_seed, RunProgress& run_progress, OrderedOutput& ordered,
                 CheckpointRecords& checkpoint_records, RunObserver* run_observer)
    : run(run_number),
      seed(run_seed),
      progress(run_progress),
      ordered_(ordered),
      records_(checkpoint_records),
      observer_(run_observer) {}

// Defined here, where RunFile is a complete type: the header only declares it, and the unique_ptrs
// in run_files need its destructor.
RunSlot::~RunSlot() = default;

void RunSlot::between_generations(const RunStatus& status, const RunState& state, const Generation& current) {
    progress.publish(status);
    // The output has its turn before the records, so a place taken for a checkpoint already
    // reflects what happened to the files at this boundary.
    ordered_.at_boundary(*this);
    records_.offer(*this, state, current);
}

bool RunSlot::at_event(const RunEvent& event) {
    const double seconds = static_cast<double>(event.elapsed_ms) / 1000.0;
    // A level end adds no trace row, but the observer below still hears of it. An event at 1500 ms
    // gives 1.5 seconds, which the trace format writes as 1.500.
    if (event.kind != RunEvent::level_end)
        add_trace_row({event.generations, seconds, event.cost, event.feasible},
                      event.kind == RunEvent::initial ? "initial" : "improved");
    if (observer_ == nullptr) return false;
    return observer_->observe(RunUpdate{seed, event});
}

void RunSlot::at_level_line(const RunEvent& event) {
    level_rows.push_back({event.generations, level_seconds_of(event.elapsed_ms), event.cost});
}

void RunSlot::add_trace_row(const TraceRow& row, const char* event) {
    trace_rows.push_back(row);
    if (RunFile* const trace = file(trace_index))
        trace->target().print("%d,%d,%.3f,%d,%d,%s\n", seed, row.generation, row.seconds, row.cost,
                              row.feasible ? 1 : 0, event);
}

std::array<RunFile*, run_file_count> RunSlot::files() const {
    std::array<RunFile*, run_file_count> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = run_files[i].get();
    return all;
}

bool RunSlot::has_main_files() const {
    for (int i = 0; i < run_file_count; ++i)
        if (i != trace_index && !run_files[static_cast<std::size_t>(i)]) return false;
    return true;
}

std::array<FilePlace, run_file_count> RunSlot::places() const {
    std::array<FilePlace, run_file_count> p;
    for (int i = 0; i < run_file_count; ++i) {
        RunFile* const f = run_files[static_cast<std::size_t>(i)].get();
        p[static_cast<std::size_t>(i)] = f != nullptr ? f->place() : FilePlace{true, {}, 0};
    }
    return p;
}

void RunSlot::keep_best(const Solution& s, const Problem& problem) {
    // Replacing keeper destroys the pool before, so s must not be a solution from it.
    keeper = std::make_unique<SolutionPool>(problem.customers_num, problem.vehicles_num, *problem.shared);
    best = copy_solution(*keeper, s);
}

void RunSlot::drop_best() {
    // Cleared first, so that best does not point into a pool that is gone.
    best = nullptr;
    keeper.reset();
}

}  // namespace varno
