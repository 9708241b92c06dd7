#include "runs/parallel_runs.h"

#include <unistd.h>

#include <optional>
#include <thread>
#include <utility>

#include "checkpoint/checkpoint_start.h"
#include "checkpoint/checkpointer.h"
#include "common/clock.h"
#include "common/interruption.h"
#include "common/thread_start.h"
#include "evolution/annealing.h"
#include "evolution/run_state.h"
#include "model/solution.h"
#include "runs/run_file.h"
#include "runs/status_line.h"

namespace varno {

ParallelRuns::ParallelRuns(const RunConfig& config, const Problem& problem, RunTally& tally, OutputFile& console,
                           int parallel, RunsSetup setup, Checkpointer* checkpointer, CheckpointStart* resumed)
    : config_(config),
      problem_(problem),
      console_(console),
      parallel_(parallel),
      setup_(std::move(setup)),
      runs_(static_cast<int>(setup_.seeds.size())),
      own_progress_(setup_.progress != nullptr ? 0 : setup_.seeds.size()),
      progress_(setup_.progress != nullptr ? *setup_.progress : own_progress_),
      stop_(setup_.stop != nullptr ? *setup_.stop : own_stop_),
      file_maker_(setup_, checkpointer),
      records_(checkpointer, problem),
      outcomes_(setup_.outcomes, problem),
      ordered_(runs_, console, tally, outcomes_, records_, stop_),
      resumed_(resumed) {
    for (int run = 1; run <= runs_; ++run) {
        const std::size_t k = static_cast<std::size_t>(run - 1);
        slots_.push_back(
            std::make_unique<RunSlot>(run, setup_.seeds[k], progress_[k], ordered_, records_, setup_.observer));
    }
    resumed_.restore(slots_, file_maker_, problem_, ordered_);
    next_run_.store(ordered_.head());
}

ParallelRuns::~ParallelRuns() = default;

bool ParallelRuns::stopping() const { return stop_.requested(); }

void ParallelRuns::fail(int run, std::exception_ptr error) {
    std::lock_guard<std::mutex> hold(mutex_);
    slot(run).phase = RunSlot::failed;
    if (!error_ || run < failed_run_) {
        error_ = std::move(error);
        failed_run_ = run;
    }
    stop_.set();
}

void ParallelRuns::fail_from_outside(std::exception_ptr error) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!error_) {
        error_ = std::move(error);
        failed_run_ = 0;
    }
    stop_.set();
}

namespace {

// The status line while the runs go on: whichever way run_all is left, the
// console no longer hands its lines over to it once it is gone.
struct StatusLineShown {
    OutputFile& console;
    std::unique_ptr<StatusLine> line;
    ~StatusLineShown() { end(); }
    void end() {
        if (!line) return;
        line->stop();
        console.set_guard(nullptr);
        line.reset();
    }
};

}  // namespace

void ParallelRuns::run_all() {
    // The program watches from before its checkpoint is opened, so that a
    // signal at any moment from then on ends in a checkpoint, not in death.
    std::optional<SignalWatch> watch;
    if (setup_.watch_signals && !SignalWatch::alive()) watch.emplace(stop_);
    StatusLineShown status{console_, start_status_line()};
    write_out_resumed();
    run_workers();
    if (setup_.watch_signals) signal_ = SignalWatch::received();
    if (stopping()) {
        settle_head_after_stop();
        if (!error_ && signal_ != 0) write_last_checkpoint();
    }
    status.end();  // gone before any error is told on the console
    if (error_) std::rethrow_exception(error_);
    if (signal_ != 0) throw Interrupted(signal_);
    if (stopping()) throw RunsStopped();
}

std::unique_ptr<StatusLine> ParallelRuns::start_status_line() {
    if (!setup_.status_line || !::isatty(STDERR_FILENO)) return nullptr;
    auto status =
        std::make_unique<StatusLine>(STDERR_FILENO, progress_, config_.stall_limit, parallel_, config_.budget);
    // Started first: a line whose thread cannot start is never handed the
    // console. Only a console on the same kind of device can share its line.
    status->start();
    if (::isatty(STDOUT_FILENO)) console_.set_guard(status.get());
    return status;
}

void ParallelRuns::write_out_resumed() {
    // A resumed invocation may begin with finished runs to write out.
    try {
        std::unique_lock<std::mutex> hold(mutex_);
        if (!writing_out_) {
            writing_out_ = true;
            write_out_ready(hold);
        }
    } catch (...) {
        fail(ordered_.head(), std::current_exception());
    }
}

void ParallelRuns::run_workers() {
    std::vector<std::thread> workers;
    try {
        // Room first: a thread started must never be dropped by a failed growth.
        workers.reserve(static_cast<std::size_t>(parallel_));
        for (int i = 0; i < parallel_; ++i) workers.push_back(start_thread([this] { worker(); }));
    } catch (...) {
        fail(1, std::current_exception());
    }
    for (std::thread& t : workers) t.join();
}

void ParallelRuns::worker() {
    while (!stopping()) {
        const int run = next_run_.fetch_add(1);
        if (run > runs_) return;
        RunSlot& s = slot(run);
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (s.phase != RunSlot::waiting) continue;
        }
        try {
            run_one(s);
        } catch (...) {
            fail(run, std::current_exception());
        }
    }
}

void ParallelRuns::open_files(RunSlot& s, bool resumed) {
    for (const RunFileIndex index : opening_order) {
        s.run_files[index] = file_maker_.make(s.run, index);
        RunFile* const file = s.file(index);
        if (file == nullptr) continue;
        if (!resumed_.reopen(s, *file, index)) ordered_.place(s, *file);
        if (index == output_index && !resumed) file->target().print("\nfilename: ,%s(SA),\n", config_.filename.c_str());
    }
}

void ParallelRuns::run_one(RunSlot& s) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        s.phase = RunSlot::running;
    }
    records_.started(s);
    // Generations count from 1 within the run; the report adds the runs
    // before once their number is known.
    RunContext ctx(problem_, s.seed, 1);
    ctx.link = &s;
    ctx.set_stop(&stop_);
    std::optional<RunResume> resume = resume_point(s, ctx, problem_);
    // A resumed run's time goes on from what it had made.
    const long start = clock_ms() - (resume ? resume->state.elapsed_ms : 0);
    s.progress.start(start);
    if (!resume) s.console.print("run=%d\n", s.seed);
    open_files(s, resume.has_value());
    // Rows come with improvements only: a few dozen in a long run.
    s.trace_rows.reserve(64);
    ordered_.at_boundary(s);

    RunOutputs outputs{s.console, {}, &s.generation_offset};
    for (const RunFileIndex index : {output_index, report_index, solution_index})
        outputs.files[index] = &s.file(index)->target();
    const RunSettings settings{*config_.technique, config_.annealing,     config_.stall_limit,
                               config_.budget,     config_.fixedfilename, s.seed};
    RunResult result = DE(problem_, settings, outputs, ctx, resume ? &*resume : nullptr);
    if (result.stopped) {
        end_stopped(s, result, ctx);
    } else {
        end_finished(s, result, ctx, start);
    }
}

void ParallelRuns::end_stopped(RunSlot& s, RunResult& result, RunContext& ctx) {
    records_.stopped(s, result);
    release_generation(result.last, ctx.pool);
    std::lock_guard<std::mutex> hold(mutex_);
    s.phase = RunSlot::stopped;
}

void ParallelRuns::end_finished(RunSlot& s, RunResult& result, RunContext& ctx, long start) {
    // The trace is closed once its end row is written.
    for (RunFile* file : s.files())
        if (file != nullptr && file != s.file(trace_index)) file->close_target();
    s.console.write("完成 一世代\n");
    const long finish = clock_ms();
    // The run's end is no generation boundary: its best is told here.
    s.progress.best_cost.store(result.last.best->cost, std::memory_order_relaxed);
    s.progress.finish(finish);

    s.spend = seconds_of(finish - start);
    s.console.print("every_time_spend[%d]=%lf\n", s.seed, s.spend);
    s.console.print(" every_time_cost[%d]=%d\n", s.seed, result.last.best->cost);
    s.total_generation = result.total_generation;
    s.add_trace_row({result.total_generation, static_cast<double>(s.spend), result.last.best->cost,
                     result.last.best->feasible != 0},
                    "end");
    if (RunFile* const trace = s.file(trace_index)) trace->close_target();
    s.keep_best(*result.last.best, problem_);
    release_generation(result.last, ctx.pool);
    records_.finished(s);
    run_finished(s);
}

void ParallelRuns::run_finished(RunSlot& s) {
    std::unique_lock<std::mutex> hold(mutex_);
    s.phase = RunSlot::finished;
    // Whoever finds the head finished writes it out, and the finished runs
    // behind it, one at a time.
    if (writing_out_ || ordered_.head() != s.run) return;
    writing_out_ = true;
    write_out_ready(hold);
}

void ParallelRuns::write_out_ready(std::unique_lock<std::mutex>& hold) {
    while (!stopping()) {
        const int head = ordered_.head();
        if (head > runs_ || slot(head).phase != RunSlot::finished) break;
        RunSlot& h = slot(head);
        hold.unlock();
        bool written = false;
        try {
            written = ordered_.write_out(h);
        } catch (...) {
            hold.lock();
            writing_out_ = false;
            hold.unlock();
            fail(head, std::current_exception());
            hold.lock();
            return;
        }
        hold.lock();
        if (!written) break;  // stopped while waiting for another process
        ordered_.passed(h);
    }
    writing_out_ = false;
}

void ParallelRuns::settle_head_after_stop() {
    const int head = ordered_.head();
    if (head > runs_) return;
    RunSlot& s = slot(head);
    if (s.phase == RunSlot::waiting) return;
    try {
        ordered_.settle_after_stop(s);
    } catch (...) {
        // After a failure the first error is the one reported.
        if (!error_) fail(head, std::current_exception());
    }
}

void ParallelRuns::write_last_checkpoint() {
    try {
        records_.write_last();
    } catch (...) {
        fail_from_outside(std::current_exception());
    }
}

}  // namespace varno
