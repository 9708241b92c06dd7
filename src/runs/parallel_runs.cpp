#include "runs/parallel_runs.h"

#include <unistd.h>

#include <optional>
#include <thread>
#include <utility>

#include "checkpoint/checkpoint_start.h"
#include "checkpoint/checkpointer.h"
#include "common/byte_io.h"
#include "common/clock.h"
#include "common/interruption.h"
#include "common/thread_start.h"
#include "evolution/annealing.h"
#include "evolution/run_state.h"
#include "model/solution.h"
#include "model/solution_io.h"
#include "runs/run_file.h"
#include "runs/status_line.h"

namespace varno {

// One run: its files, its console lines not yet on the console, and, once
// it is finished, what the tally needs of it.
struct ParallelRuns::Slot final : RunLink {
    // committed: counted in the tally and all its text in the final files,
    // before this invocation started (a resumed one).
    enum Phase { waiting, running, finished, stopped, failed, committed };

    Slot(ParallelRuns& owner_runs, int run_number, int run_seed, RunProgress& run_progress)
        : owner(owner_runs), run(run_number), seed(run_seed), progress(run_progress) {}

    void between_generations(const RunStatus& status, const RunState& state, const Generation& current) override {
        progress.publish(status);
        owner.at_boundary(*this);
        owner.offer_checkpoint(*this, state, current);
    }

    bool at_event(const RunEvent& event) override {
        const double seconds = static_cast<double>(event.elapsed_ms) / 1000.0;
        if (event.kind != RunEvent::level_end)
            add_trace_row({event.generations, seconds, event.cost, event.feasible},
                          event.kind == RunEvent::initial ? "initial" : "improved");
        RunObserver* const observer = owner.setup_.observer;
        if (observer == nullptr) return false;
        return observer->observe(RunUpdate{seed, event});
    }

    void at_level_line(const RunEvent& event) override {
        level_rows.push_back({event.generations, level_seconds_of(event.elapsed_ms), event.cost});
    }

    void add_trace_row(const TraceRow& row, const char* event) {
        trace_rows.push_back(row);
        if (RunFile* const trace = file(trace_index))
            trace->target().print("%d,%d,%.3f,%d,%d,%s\n", seed, row.generation, row.seconds, row.cost,
                                  row.feasible ? 1 : 0, event);
    }

    RunFile* file(RunFileIndex index) const { return run_files[index].get(); }

    // Every file of the run there is, the trace file last (null without one).
    std::array<RunFile*, run_file_count> files() const {
        std::array<RunFile*, run_file_count> all{};
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = run_files[i].get();
        return all;
    }

    // The output, report and solution files, which every run has once it
    // has begun (the trace file comes with -A 1 only).
    bool has_main_files() const {
        for (int i = 0; i < run_file_count; ++i)
            if (i != trace_index && !run_files[static_cast<std::size_t>(i)]) return false;
        return true;
    }

    ParallelRuns& owner;
    const int run;   // its place among the runs, from 1: names its temporary files and records
    const int seed;  // what it draws from, and the run number its lines show
    RunProgress& progress;
    Phase phase = waiting;  // under the owner's mutex
    // What a resumed run goes on from; not_started: from its beginning.
    RunRecord resumed;

    OutputFile console = OutputFile::memory();
    // Indexed by RunFileIndex; the trace file with -A 1 only.
    std::array<std::unique_ptr<RunFile>, run_file_count> run_files;
    // This session's trace rows, kept for the outcome whether or not a file
    // is written.
    std::vector<TraceRow> trace_rows;
    std::vector<LevelRow> level_rows;  // likewise, one per level line
    int generation_offset = 0;  // what the report adds to the numbers it writes now

    // The run's own thread only: it has been the head since, and all its
    // files stream.
    bool head = false;
    bool all_streaming = false;

    // A finished run's results, kept until it is written out in order.
    int total_generation = 0;
    double spend = 0.0;
    std::unique_ptr<SolutionPool> keeper;
    Solution* best = nullptr;
    std::shared_ptr<const std::string> best_bytes;  // for the checkpoints
};

namespace {

// The order a run makes and opens its files in, as it always did: a failure
// to open one is told of the same file as before.
constexpr RunFileIndex opening_order[run_file_count] = {output_index, solution_index, report_index, trace_index};

// Runs take the leases of their own files, from several threads at once:
// the map itself is only looked into.
FileLease take_lease(CheckpointStart& start, const std::string& path) {
    const auto found = start.leases.find(path);
    return found == start.leases.end() ? FileLease() : std::move(found->second);
}

std::shared_ptr<const std::string> saved(const Solution& s) {
    std::string bytes;
    ByteWriter out(bytes);
    save_solution(out, s);
    return std::make_shared<const std::string>(std::move(bytes));
}

}  // namespace

std::vector<int> RunsSetup::default_seeds() {
    std::vector<int> seeds;
    for (int run = 1; run <= run_count; ++run) seeds.push_back(run);
    return seeds;
}

ParallelRuns::ParallelRuns(const RunConfig& config, const Problem& problem, RunTally& tally, OutputFile& console,
                           int parallel, RunsSetup setup, Checkpointer* checkpointer, CheckpointStart* resumed)
    : config_(config),
      problem_(problem),
      tally_(tally),
      console_(console),
      parallel_(parallel),
      setup_(std::move(setup)),
      runs_(static_cast<int>(setup_.seeds.size())),
      checkpointer_(checkpointer),
      resumed_(resumed),
      own_progress_(setup_.progress != nullptr ? 0 : setup_.seeds.size()),
      progress_(setup_.progress != nullptr ? *setup_.progress : own_progress_),
      generations_before_(setup_.seeds.size() + 1, 0),
      stop_(setup_.stop != nullptr ? *setup_.stop : own_stop_) {
    for (int run = 1; run <= runs_; ++run) {
        const std::size_t k = static_cast<std::size_t>(run - 1);
        slots_.push_back(std::make_unique<Slot>(*this, run, setup_.seeds[k], progress_[k]));
    }
    if (resumed_ != nullptr && resumed_->resumed) resume_slots(*resumed_);
}

ParallelRuns::~ParallelRuns() = default;

bool ParallelRuns::stopping() const { return stop_.requested(); }

void ParallelRuns::fail(int run, std::exception_ptr error) {
    std::lock_guard<std::mutex> hold(mutex_);
    slot(run).phase = Slot::failed;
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

void ParallelRuns::resume_slots(CheckpointStart& start) {
    // A checkpoint keeps the program's runs, seeded 1 to run_count.
    const std::vector<RunRecord>& records = start.content.runs;
    for (int run = 1; run <= run_count; ++run) {
        Slot& s = slot(run);
        const RunRecord& r = records[static_cast<std::size_t>(run - 1)];
        s.resumed = r;
        if (r.kind != RunRecord::Kind::finished) continue;
        s.spend = r.spend;
        s.total_generation = r.total_generation;
        s.best_bytes = r.best;
        s.keeper = std::make_unique<SolutionPool>(problem_.customers_num, problem_.vehicles_num, *problem_.shared);
        ByteReader in(*r.best);
        s.best = load_solution(in, *s.keeper, problem_);
        if (r.all_in_final()) {
            // Written out before: counted again as it was.
            tally_.record(run, *s.best, s.spend);
            generations_before_[static_cast<std::size_t>(run)] =
                generations_before_[static_cast<std::size_t>(run - 1)] + s.total_generation;
            s.best = nullptr;
            s.keeper.reset();
            s.phase = Slot::committed;
            head_.store(run + 1);
            continue;
        }
        // Finished but not written out: its text waits in its temporary files.
        for (const RunFileIndex index : opening_order) s.run_files[index] = run_file(s, index);
        for (int index = 0; index < run_file_count; ++index) {
            RunFile* const file = s.run_files[static_cast<std::size_t>(index)].get();
            if (file == nullptr) continue;
            const FilePlace& p = r.files[static_cast<std::size_t>(index)];
            if (p.in_final) {
                file->already_in_final(p.length);
            } else {
                file->adopt(p.temporary, take_lease(start, p.temporary));
                file->close_target();
            }
        }
        s.phase = Slot::finished;
    }
    next_run_.store(head_.load());
}

void ParallelRuns::run_all() {
    // The program watches from before its checkpoint is opened, so that a
    // signal at any moment from then on ends in a checkpoint, not in death.
    std::optional<SignalWatch> watch;
    if (setup_.watch_signals && !SignalWatch::alive()) watch.emplace(stop_);
    std::unique_ptr<StatusLine> status;
    if (setup_.status_line && ::isatty(STDERR_FILENO)) {
        status = std::make_unique<StatusLine>(STDERR_FILENO, progress_, config_.stall_limit, parallel_, config_.budget);
        // Only a console on the same kind of device can share its line.
        if (::isatty(STDOUT_FILENO)) console_.set_guard(status.get());
        status->start();
    }

    // A resumed invocation may begin with finished runs to write out.
    try {
        std::unique_lock<std::mutex> hold(mutex_);
        if (!committing_) {
            committing_ = true;
            commit_ready(hold);
        }
    } catch (...) {
        fail(head_.load(), std::current_exception());
    }

    std::vector<std::thread> workers;
    try {
        // Room first: a thread started must never be dropped by a failed growth.
        workers.reserve(static_cast<std::size_t>(parallel_));
        for (int i = 0; i < parallel_; ++i) workers.push_back(start_thread([this] { worker(); }));
    } catch (...) {
        fail(1, std::current_exception());
    }
    for (std::thread& t : workers) t.join();

    if (setup_.watch_signals) signal_ = SignalWatch::received();
    if (stopping()) {
        settle_head_after_stop();
        if (!error_ && signal_ != 0) write_last_checkpoint();
    }
    if (status) {
        status->stop();
        console_.set_guard(nullptr);
    }
    if (error_) std::rethrow_exception(error_);
    if (signal_ != 0) throw Interrupted(signal_);
    if (stopping()) throw RunsStopped();
}

void ParallelRuns::worker() {
    while (!stopping()) {
        const int run = next_run_.fetch_add(1);
        if (run > runs_) return;
        Slot& s = slot(run);
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (s.phase != Slot::waiting) continue;
        }
        try {
            run_one(s);
        } catch (...) {
            fail(run, std::current_exception());
        }
    }
}

void ParallelRuns::place(Slot& s, RunFile& file) {
    // The head streams into a file it has just opened, when it can. Its
    // offset is known once it is the head, not before.
    if (head_.load(std::memory_order_acquire) == s.run) {
        const int offset = generations_before_[static_cast<std::size_t>(s.run - 1)];
        if (file.try_stream(offset)) {
            if (&file == s.file(report_index)) s.generation_offset = offset;
            return;
        }
    }
    file.divert();
}

void ParallelRuns::open_run_file(Slot& s, RunFile& file, RunFileIndex index) {
    const FilePlace& p = s.resumed.files[static_cast<std::size_t>(index)];
    if (s.resumed.kind == RunRecord::Kind::active && !p.in_final) {
        // A resumed run writes on where it stood.
        file.adopt(p.temporary, take_lease(*resumed_, p.temporary));
        return;
    }
    place(s, file);
}

void ParallelRuns::at_boundary(Slot& s) {
    if (!s.head) {
        if (head_.load(std::memory_order_acquire) != s.run) return;
        s.head = true;
    }
    const std::string text = s.console.take_text();
    if (!text.empty()) console_.write(text);
    if (s.all_streaming) return;
    const int offset = generations_before_[static_cast<std::size_t>(s.run - 1)];
    bool all = true;
    for (RunFile* file : s.files()) {
        if (file == nullptr) continue;
        if (file->try_stream(offset)) {
            if (file == s.file(report_index)) s.generation_offset = offset;
        } else {
            all = false;
        }
    }
    s.all_streaming = all;
}

std::array<FilePlace, run_file_count> ParallelRuns::places(Slot& s) {
    std::array<FilePlace, run_file_count> p;
    // No trace file: an empty final one, which a resume neither checks nor cuts.
    for (int i = 0; i < run_file_count; ++i) {
        RunFile* const file = s.run_files[static_cast<std::size_t>(i)].get();
        p[static_cast<std::size_t>(i)] = file != nullptr ? file->place() : FilePlace{true, {}, 0};
    }
    return p;
}

RunRecord ParallelRuns::active_record(Slot& s, const RunState& state, const Generation& current) {
    RunRecord r;
    r.kind = RunRecord::Kind::active;
    std::string bytes;
    ByteWriter out(bytes);
    save_run(out, state, current, problem_);
    r.state = std::make_shared<const std::string>(std::move(bytes));
    r.level = state.level;
    r.generations = state.generations;
    r.files = places(s);
    return r;
}

std::unique_ptr<RunFile> ParallelRuns::run_file(Slot& s, RunFileIndex index) {
    if (index == trace_index) {
        if (!setup_.written || setup_.files[trace_index].empty()) return nullptr;
        auto file = std::make_unique<RunFile>(setup_.files[trace_index], s.run, false, checkpointer_);
        file->set_header("run,generation,seconds,cost,feasible,event\n");
        if (!setup_.blocks_log.empty()) file->note_blocks_in(setup_.blocks_log, setup_.name_lock, index);
        return file;
    }
    if (!setup_.written) return RunFile::unwritten();
    auto file = std::make_unique<RunFile>(setup_.files[static_cast<std::size_t>(index)], s.run, index == report_index,
                                          checkpointer_);
    if (!setup_.blocks_log.empty()) file->note_blocks_in(setup_.blocks_log, setup_.name_lock, index);
    return file;
}

RunRecord ParallelRuns::finished_record(Slot& s) {
    RunRecord r;
    r.kind = RunRecord::Kind::finished;
    r.spend = s.spend;
    r.total_generation = s.total_generation;
    r.best = s.best_bytes;
    r.files = places(s);
    return r;
}

void ParallelRuns::offer_checkpoint(Slot& s, const RunState& state, const Generation& current) {
    if (checkpointer_ == nullptr || !checkpointer_->wants(s.run, clock_ms())) return;
    checkpointer_->deposit(s.run, active_record(s, state, current));
}

void ParallelRuns::run_one(Slot& s) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        s.phase = Slot::running;
    }
    if (checkpointer_ != nullptr) checkpointer_->started(s.run);
    // Generations count from 1 within the run; the report adds the runs
    // before once their number is known.
    RunContext ctx(problem_, s.seed, 1);
    ctx.link = &s;
    ctx.set_stop(&stop_);
    std::optional<RunResume> resume;
    if (s.resumed.kind == RunRecord::Kind::active) {
        ByteReader in(*s.resumed.state);
        resume = load_run(in, ctx.pool, 3 * problem_.customers_num, problem_);
    }
    // A resumed run's time goes on from what it had made.
    const long start = clock_ms() - (resume ? resume->state.elapsed_ms : 0);
    s.progress.start(start);
    if (!resume) s.console.print("run=%d\n", s.seed);
    for (const RunFileIndex index : opening_order) {
        s.run_files[index] = run_file(s, index);
        RunFile* const file = s.file(index);
        if (file == nullptr) continue;
        open_run_file(s, *file, index);
        if (index == output_index && !resume) file->target().print("\nfilename: ,%s(SA),\n", config_.filename.c_str());
    }
    // Rows come with improvements only: a few dozen in a long run.
    s.trace_rows.reserve(64);
    at_boundary(s);

    RunResult result =
        DE(problem_, *config_.technique, config_.stall_limit, config_.annealing, config_.fixedfilename, s.seed,
           RunOutputs{s.console, s.file(output_index)->target(), s.file(report_index)->target(),
                      s.file(solution_index)->target(), &s.generation_offset},
           ctx, config_.budget, resume ? &*resume : nullptr);
    if (result.stopped) {
        // Where it stood, for the last checkpoint; a run stopped before its
        // first generation was complete starts again from its beginning.
        if (checkpointer_ != nullptr)
            checkpointer_->update(s.run, result.last.best ? active_record(s, result.state, result.last) : RunRecord{});
        release_generation(result.last, ctx.pool);
        std::lock_guard<std::mutex> hold(mutex_);
        s.phase = Slot::stopped;
        return;
    }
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
    s.keeper = std::make_unique<SolutionPool>(problem_.customers_num, problem_.vehicles_num, *problem_.shared);
    s.best = copy_solution(*s.keeper, *result.last.best);
    release_generation(result.last, ctx.pool);
    if (checkpointer_ != nullptr) {
        s.best_bytes = saved(*s.best);
        checkpointer_->update(s.run, finished_record(s));
    }
    run_finished(s);
}

void ParallelRuns::run_finished(Slot& s) {
    std::unique_lock<std::mutex> hold(mutex_);
    s.phase = Slot::finished;
    // Whoever finds the head finished writes it out, and the finished runs
    // behind it, one at a time.
    if (committing_ || head_.load() != s.run) return;
    committing_ = true;
    commit_ready(hold);
}

void ParallelRuns::commit_ready(std::unique_lock<std::mutex>& hold) {
    while (!stopping()) {
        const int head = head_.load();
        if (head > runs_ || slot(head).phase != Slot::finished) break;
        Slot& h = slot(head);
        hold.unlock();
        bool written = false;
        try {
            written = commit(h);
        } catch (...) {
            hold.lock();
            committing_ = false;
            hold.unlock();
            fail(head, std::current_exception());
            hold.lock();
            return;
        }
        hold.lock();
        if (!written) break;  // stopped while waiting for another process
        generations_before_[static_cast<std::size_t>(head)] =
            generations_before_[static_cast<std::size_t>(head - 1)] + h.total_generation;
        head_.store(head + 1, std::memory_order_release);
    }
    committing_ = false;
}

bool ParallelRuns::commit(Slot& s) {
    const std::string text = s.console.take_text();
    console_.write(text);
    const int offset = generations_before_[static_cast<std::size_t>(s.run - 1)];
    const auto give_up = [this] { return stopping(); };
    for (RunFile* file : s.files())
        if (file != nullptr && !file->settle(offset, give_up)) return false;
    tally_.record(s.run, *s.best, s.spend);
    if (setup_.outcomes != nullptr) {
        RunOutcome& o = (*setup_.outcomes)[static_cast<std::size_t>(s.run - 1)];
        o.seed = s.seed;
        describe_best(*s.best, problem_.customers_num, o);
        o.seconds = s.spend;
        o.generations = s.total_generation;
        o.levels = std::move(s.level_rows);
        o.trace = std::move(s.trace_rows);
    }
    if (checkpointer_ != nullptr) checkpointer_->update(s.run, finished_record(s));
    // Someone following a log sees every run as it is done.
    console_.flush();
    for (const RunFileIndex index : opening_order) s.run_files[index].reset();
    s.best = nullptr;
    s.keeper.reset();
    return true;
}

void ParallelRuns::settle_head_after_stop() {
    const int head = head_.load();
    if (head > runs_) return;
    Slot& s = slot(head);
    if (s.phase == Slot::waiting) return;
    // What the head wrote so far goes where it would have gone one run at a
    // time; another process's lock is not waited for.
    try {
        std::string text = s.console.take_text();
        // The message that follows is a line of its own.
        if (!text.empty() && text.back() != '\n') text += '\n';
        console_.write(text);
        const int offset = generations_before_[static_cast<std::size_t>(head - 1)];
        for (RunFile* file : s.files()) {
            if (file == nullptr) continue;
            file->close_target();
            file->settle(offset, [] { return true; });
        }
        // The last checkpoint finds the head's text where it went.
        if (checkpointer_ != nullptr && s.has_main_files()) {
            RunRecord r = checkpointer_->record(head);
            if (r.kind != RunRecord::Kind::not_started) {
                r.files = places(s);
                checkpointer_->update(head, std::move(r));
            }
        }
    } catch (...) {
        // After a failure the first error is the one reported.
        if (!error_) fail(head, std::current_exception());
    }
}

void ParallelRuns::write_last_checkpoint() {
    if (checkpointer_ == nullptr || !checkpointer_->writes()) return;
    try {
        checkpointer_->write_now();
    } catch (...) {
        fail_from_outside(std::current_exception());
    }
}

}  // namespace varno
