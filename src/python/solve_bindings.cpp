/*
 * Runs the solver from Python and wraps what comes back. solve checks the settings, then a Job
 * makes the runs on another thread while the calling thread wakes in short slices to answer
 * callbacks, notice signals and refresh the display. A run that reports a moment blocks until it
 * is answered, so callbacks stay on the calling thread. When the runs are done, or an error leaves
 * the loop, the worker is joined before anything it refers to is destroyed. The outcomes become
 * Run objects in a Result, and their paths, maps and solution files are derived when asked for.
 */
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "common/fatal_error.h"
#include "common/stop_request.h"
#include "model/solution_report.h"
#include "python/bindings.h"
#include "results/draw/palette.h"
#include "results/draw/solution_map.h"
#include "results/records/cvrplib_solution.h"
#include "results/records/solution_record.h"
#include "runs/driver.h"
#include "runs/setting_fields.h"

namespace varno::python {

namespace {

// Holds the problem by shared pointer, because the outcome is only numbers: pricing it, drawing it
// or listing its paths needs the problem again. Those views are computed at each call and nothing
// is cached, so they cannot disagree with the outcome.
struct Run {
    ProblemPointer problem;
    RunOutcome outcome;

    // One field of every level line, in order.
    template <typename Field>
    std::vector<Field> level_field(Field LevelRow::*field) const {
        // Takes a pointer to a member, so that one loop serves the cost, the generation and the
        // seconds; the lists it gives have equal length and the same order, one entry per level.
        std::vector<Field> out;
        out.reserve(outcome.levels.size());
        for (const LevelRow& row : outcome.levels) out.push_back(row.*field);
        return out;
    }

    // The run's best as the companion program reads a summary line.
    std::unique_ptr<results::SolutionRecord> record() const {
        // Built from the stored routes and transfer customers in the way evaluate builds its
        // record, so that a run and an evaluation of its routes are priced by the same steps.
        return std::make_unique<results::SolutionRecord>(
            problem->problem, results::solution_of_values(outcome.routes, outcome.transfer_customers,
                                                          problem->problem.vehicles_num, "run"));
    }

    // The vehicle routes of the best that travel: those with a non-empty path,
    // each with its path's length and load, in route order (a .sol's routes).
    struct Travelled {
        // Three lists with one index: entry k of each belongs to the same path. It is not the
        // number of the vehicle route once an empty path has been skipped.
        std::vector<std::vector<int>> paths;
        std::vector<int> distances;
        std::vector<int> loads;
    };
    Travelled travelled() const {
        const std::unique_ptr<results::SolutionRecord> best = record();
        const results::Pricing pricing = results::price(problem->problem, *best);
        const std::vector<std::vector<int>> all = results::route_paths(best->solution());
        Travelled out;
        // r runs over the vehicle routes, so all and pricing.routes are read at the same place. If
        // route 1 of routes 0 to 2 stores only transfer customers, its path is empty and it is
        // skipped: the result has two entries, and entry 1 describes route 2.
        for (std::size_t r = 0; r < all.size(); ++r) {
            if (all[r].empty()) continue;
            out.paths.push_back(all[r]);
            out.distances.push_back(pricing.routes[r].length);
            out.loads.push_back(pricing.routes[r].load);
        }
        return out;
    }

    // The solution block of the best as the program writes it into its
    // solution file.
    std::string block() const {
        // The block is printed to an output held in memory, by the same kind of call that would
        // write a file, and the text is then taken from it; nothing touches the disk.
        const std::unique_ptr<results::SolutionRecord> best = record();
        OutputFile text = OutputFile::memory();
        fprint_solution(text, best->solution(), problem->problem.vehicles_num, problem->problem.customers_num);
        return text.take_text();
    }

    // The map of the best, as varno-kit plot draws it.
    std::string map_svg() const {
        // The record and its pricing are both passed, since the drawing needs the routes as well
        // as the numbers; the name comes from the input, not from the built problem.
        const std::unique_ptr<results::SolutionRecord> best = record();
        return results::draw_solution_map(problem->problem, problem->input.name, *best,
                                          results::price(problem->problem, *best));
    }
};

using RunPointer = std::shared_ptr<Run>;

// The run's time as the decimal number of its whole milliseconds (0.053, not
// the single-precision 0.0529999...): the program divides its millisecond
// count in single precision, which keeps that count as the nearest
// millisecond for any run under four hours.
double seconds_of(const RunOutcome& outcome) {
    // A stored 0.0529999 becomes 52.9999, rounds to 53, and 53 / 1000.0 in double precision is the
    // value Python prints as 0.053.
    return static_cast<double>(std::llround(outcome.seconds * 1000.0)) / 1000.0;
}

// The runs stand in the order of the outcomes they were made from. Each run also holds the problem
// itself, so one taken out of the Result goes on working after the Result is gone.
struct Result {
    ProblemPointer problem;
    int technique = 0;
    std::vector<RunPointer> runs;

    // The lowest cost, the first run on a tie, as the summary line's best.
    RunPointer best() const {
        // The strict comparison keeps the earlier run on a tie: with costs 812, 799, 799 the
        // second run is returned. With no runs the pointer stays null, which the callers have to
        // test and which Python sees as None.
        RunPointer best;
        for (const RunPointer& run : runs)
            if (!best || run->outcome.cost < best->outcome.cost) best = run;
        return best;
    }
};

// What the callback is given: a run at one of its moments.
struct Status {
    // A copy of the update, not a reference to the waiting run's, so a callback may keep a Status
    // after the run has gone on.
    RunUpdate update;
    // As the run's trace rows give it.
    double seconds() const { return static_cast<double>(update.event.elapsed_ms) / 1000.0; }
};

// The runs' moments on their way to the calling thread, which alone may call
// Python: a run waits at each moment until the callback has answered, so a
// run the callback ends ends at the same moment however the threads go.
class Moments final : public RunObserver {
public:
    // Called on a run's thread. The Pending lives on that thread's stack and the queue holds only
    // its address, which is sound because this function does not return before it is answered or
    // the queue is cleared by close. The result is true when the callback wants the run to end.
    bool observe(const RunUpdate& update) override {
        Pending pending{update};
        std::unique_lock<std::mutex> hold(mutex_);
        // After close nobody would answer, so a run arriving now goes on at once instead of
        // waiting for ever.
        if (closed_) return false;
        queue_.push_back(&pending);
        arrived_.notify_all();
        // The condition variable is shared by the waiting runs, so an answer to one wakes the
        // others too. Each tests its own flag and goes back to sleep if it was not meant. The wait
        // lets go of the mutex, which answer needs.
        answered_.wait(hold, [&] { return pending.answered; });
        return pending.end;
    }

    // Written by the calling thread and read by the waiting run, both under the mutex. end keeps
    // its false unless a callback asks for the run's end.
    struct Pending {
        RunUpdate update;
        bool answered = false;
        bool end = false;
    };

    // The calling thread: waits up to slice for a moment or the runs' end.
    std::deque<Pending*> wait(std::chrono::milliseconds slice) {
        std::unique_lock<std::mutex> hold(mutex_);
        // Also wakes when the runs are done, so the caller does not sleep out the rest of a slice
        // after the last run. If nothing comes in time, an empty queue is returned.
        arrived_.wait_for(hold, slice, [this] { return !queue_.empty() || runs_done_; });
        std::deque<Pending*> taken;
        // The swap takes the whole queue in arrival order. From here on close can no longer reach
        // these entries, so whoever calls this has to answer each of them, even on the way out of
        // an error.
        taken.swap(queue_);
        return taken;
    }
    // The decision is stored before the flag that lets the run read it. Once this returns, the run
    // may have left observe and its Pending may be gone, so the pointer must not be used again.
    void answer(Pending* pending, bool end) {
        std::lock_guard<std::mutex> hold(mutex_);
        pending->end = end;
        pending->answered = true;
        answered_.notify_all();
    }
    // No callback any more: the runs waiting go on, and no run waits again.
    void close() {
        // The flag and the queue change under one lock, so a run is either already queued and
        // released here, or arrives later and finds the flag set. The released runs get end =
        // false; it is the stop flag, set earlier by the Job, that makes them stop.
        std::lock_guard<std::mutex> hold(mutex_);
        closed_ = true;
        for (Pending* pending : queue_) pending->answered = true;
        queue_.clear();
        answered_.notify_all();
    }
    // Wakes the calling thread out of wait; without it the end of the runs would be noticed only
    // when the slice has passed.
    void runs_done() {
        std::lock_guard<std::mutex> hold(mutex_);
        runs_done_ = true;
        arrived_.notify_all();
    }

private:
    // Guards the queue, both flags below and the contents of the queued entries.
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::condition_variable answered_;
    std::deque<Pending*> queue_;
    bool closed_ = false;
    bool runs_done_ = false;
};

// The runs on a thread of their own, so that the calling thread can hold the
// GIL in short slices between them: to see Ctrl-C, to show progress and to
// call the callback.
class Job {
public:
    // The thread gets the problem and the request by reference, and the stop flag and moments are
    // kept as a reference and a pointer, so all four must outlive the Job. run_job ensures this by
    // making the Job a local variable, while they belong to its callers.
    Job(const Problem& problem, const SolveRequest& request, StopFlag& stop, Moments* moments)
        : stop_(stop), moments_(moments), thread_([this, &problem, &request] { work(problem, request); }) {}

    // Never leaves the runs behind: a Python error on its way out stops them
    // first. They never touch Python, so the GIL need not be held meanwhile.
    ~Job() {
        // After take the thread has been joined and there is nothing left to stop, so the normal
        // way out ends here.
        if (!thread_.joinable()) return;
        // The stop flag is set first, so that a run which close releases finds it already set.
        // Closing must come before the join: a run still waiting in observe would never return and
        // the join would hang.
        stop_.set();
        // No run waits for a callback that will not come.
        if (moments_ != nullptr) moments_->close();
        py::gil_scoped_release nogil;
        thread_.join();
    }
    // The thread holds this object's address, so a copy would leave it writing to the wrong one.
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Gives true as soon as the runs are done and false when the slice has passed. The flag is the
    // condition, so an end that came before the call is seen at once, and a slice of zero merely
    // asks.
    bool wait_for(std::chrono::milliseconds slice) {
        std::unique_lock<std::mutex> hold(mutex_);
        return done_signal_.wait_for(hold, slice, [this] { return done_; });
    }

    // After wait_for said done: the outcomes, or the runs' error.
    std::vector<RunOutcome> take() {
        // The join comes first: after it the worker's writes to the outcomes and the error are
        // visible here and no thread touches them. It also makes the destructor a no-op. Call it
        // once, since the outcomes are moved out.
        thread_.join();
        if (error_) std::rethrow_exception(error_);
        return std::move(outcomes_);
    }

private:
    // Runs on the worker thread. Either outcomes_ or error_ is filled before done_ is set, so a
    // caller that sees done_ finds the outcome of the work complete.
    void work(const Problem& problem, const SolveRequest& request) {
        try {
            outcomes_ = solve_runs(problem, request);
        } catch (...) {
            // An exception that left the thread's function would end the whole process, so it is
            // kept and thrown again by take on the calling thread, where it can become a Python
            // exception.
            error_ = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> hold(mutex_);
            done_ = true;
            done_signal_.notify_all();
        }
        // Must come after done_ is set. The calling thread wakes from Moments::wait on this signal
        // and then asks wait_for with no time to wait; in the other order it could be told that
        // the runs are not done and go round once more.
        if (moments_ != nullptr) moments_->runs_done();
    }

    StopFlag& stop_;
    Moments* moments_;
    std::vector<RunOutcome> outcomes_;
    std::exception_ptr error_;
    // Guards done_ only. The outcomes and the error need no lock, because take reads them after
    // the join.
    std::mutex mutex_;
    std::condition_variable done_signal_;
    bool done_ = false;
    std::thread thread_;  // last: it starts once everything above is made
};

// How often the calling thread looks at Python: Ctrl-C is seen within this.
constexpr std::chrono::milliseconds slice{50};

// Reads the counters while the runs are still writing them, so the row of a running run may mix
// values from two neighbouring moments. That is good enough for a display and keeps the runs from
// waiting for it.
py::list progress_snapshot(const std::vector<RunProgress>& states) {
    py::list out;
    for (const RunProgress& p : states) {
        // The phase is loaded first and with acquire, so the relaxed loads below cannot be moved
        // ahead of it: they are at least as recent as the phase shown with them.
        const int phase = p.phase.load(std::memory_order_acquire);
        const char* name = phase == RunProgress::waiting ? "waiting" : phase == RunProgress::done ? "done" : "running";
        out.append(py::make_tuple(name, p.level.load(std::memory_order_relaxed),
                                  p.best_cost.load(std::memory_order_relaxed),
                                  p.stall.load(std::memory_order_relaxed)));
    }
    return out;
}

// The progress display of varno._progress, closed however the runs end.
class Display {
public:
    // Without progress the object stays null, and show and the destructor do nothing, so the
    // callers need not ask whether there is a display.
    Display(bool wanted, const std::vector<int>& seeds, int stall_limit) {
        if (wanted) display_ = py::module_::import("varno._progress").attr("display")(seeds, stall_limit);
    }
    ~Display() {
        if (!display_) return;
        // On the way out of an error: the error is what the caller sees.
        py::error_scope keep;
        // error_scope puts a pending Python error aside and restores it at the end of the
        // destructor, so close can be called in between. An error from close itself is dropped,
        // since an exception leaving a destructor would end the process.
        try {
            display_.attr("close")();
        } catch (const py::error_already_set&) {
        }
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The snapshot is built only when there is a display to take it.
    void show(const std::vector<RunProgress>& states) {
        if (display_) display_.attr("update")(progress_snapshot(states));
    }

private:
    py::object display_;
};

// Both ways to a Run, a finished solve and a pickle, end here, so either gives a run that holds
// its problem.
RunPointer run_of(const ProblemPointer& problem, RunOutcome outcome) {
    auto run = std::make_shared<Run>();
    run->problem = problem;
    run->outcome = std::move(outcome);
    return run;
}

// What a pickle keeps of a run: its problem (pickled once however many runs
// share it) and its record as values.
py::dict run_state(const RunPointer& run) {
    // The keys are matched by name in run_of_state, but the rows of levels and trace are tuples
    // read by position, so their order has to be the same in both functions.
    const RunOutcome& o = run->outcome;
    py::dict state;
    // py::cast finds the Python object that already stands for this shared problem, which is how
    // pickle can recognise it in the next run and write it only once.
    state["problem"] = py::cast(run->problem);
    state["seed"] = o.seed;
    state["cost"] = o.cost;
    state["feasible"] = o.feasible;
    state["transfer_cars"] = o.transfer_cars;
    state["routes"] = o.routes;
    state["transfer_customers"] = o.transfer_customers;
    // Stored as it is, not rounded by seconds_of, so that an unpickled run rounds from the same
    // number as the one it was made from.
    state["seconds"] = o.seconds;
    state["generations"] = o.generations;
    py::list levels;
    for (const LevelRow& row : o.levels) levels.append(py::make_tuple(row.generation, row.seconds, row.cost));
    state["levels"] = levels;
    py::list trace;
    for (const TraceRow& row : o.trace)
        trace.append(py::make_tuple(row.generation, row.seconds, row.cost, row.feasible));
    state["trace"] = trace;
    return state;
}

RunPointer run_of_state(const py::dict& state) {
    // The earlier layout kept the run's output text and read its levels
    // from it again: a module that reads no text of the engine's cannot.
    if (!state.contains("levels"))
        throw py::value_error(
            "not the state of a Run of this varno: a Run pickled by an earlier one kept its output text, "
            "which this one does not read; solve again, or unpickle it with the varno that pickled it");
    // A missing key or a value of the wrong type raises from its cast before a Run is made, so a
    // damaged state never gives a partly filled one.
    RunOutcome o;
    o.seed = state["seed"].cast<int>();
    o.cost = state["cost"].cast<int>();
    o.feasible = state["feasible"].cast<bool>();
    o.transfer_cars = state["transfer_cars"].cast<int>();
    o.routes = state["routes"].cast<std::vector<std::vector<int>>>();
    o.transfer_customers = state["transfer_customers"].cast<std::vector<int>>();
    o.seconds = state["seconds"].cast<double>();
    o.generations = state["generations"].cast<int>();
    for (const py::handle row : state["levels"].cast<py::list>()) {
        const auto l = row.cast<std::tuple<int, double, int>>();
        o.levels.push_back({std::get<0>(l), std::get<1>(l), std::get<2>(l)});
    }
    for (const py::handle row : state["trace"].cast<py::list>()) {
        const auto t = row.cast<std::tuple<int, double, int, bool>>();
        o.trace.push_back({std::get<0>(t), std::get<1>(t), std::get<2>(t), std::get<3>(t)});
    }
    // The problem comes back as the shared pointer pickle restored, so runs that shared a problem
    // before pickling together share one again.
    return run_of(state["problem"].cast<ProblemPointer>(), std::move(o));
}

// Follows Python's indexing. The size is made signed first, or comparing it with a negative index
// would go wrong. With 3 runs, -1 becomes 2 and is accepted; -4 becomes -1 and 3 stays 3, and both
// raise an IndexError.
std::size_t run_index(const Result& r, long index) {
    const long size = static_cast<long>(r.runs.size());
    if (index < 0) index += size;
    if (index < 0 || index >= size) throw py::index_error("Result index out of range");
    return static_cast<std::size_t>(index);
}

// Called before the request is built, so the message names the techniques; request_of looks the
// number up again and can rely on finding it.
void check_technique(int technique) {
    if (!technique_of_choice(technique))
        throw FatalError("Bad DE technique " + std::to_string(technique) +
                         ": the techniques are 1 to 4 (1 DE/rand/1/bin, 2 DE/rand/1/exp, 3 DE/best/1/bin, "
                         "4 DE/best/1/exp).");
}

// A keyword of solve and its value, set on the runs' settings as the command line sets its option.
using Keyword = std::pair<const char*, double>;

// Puts the arguments of solve into the request the runs take. The file names come from the
// problem's input, so the run files are named after what was read or unpickled. Progress, stop
// flag and observer are not set here: solve adds pointers to its own local objects afterwards.
SolveRequest request_of(const ProblemPointer& problem, int technique, const std::vector<int>& seeds,
                        std::span<const Keyword> keywords, const std::optional<std::filesystem::path>& output_dir) {
    SolveRequest request;
    RunConfig& config = request.config;
    config.technique = technique_of_choice(technique);
    config.filename = problem->input.filename;
    config.fixedfilename = problem->input.fixedfilename;
    config.has_shared_file = true;
    // The values arrive as doubles, which hold an int exactly, so the whole-number settings lose
    // nothing on the way.
    for (const auto& [keyword, value] : keywords) set_by_keyword(config, keyword, value);
    request.seeds = seeds;
    if (output_dir) request.folder = output_dir->string();
    // Last, because it judges the request as a whole, and still before solve opens a display or
    // starts a thread, so refused settings leave nothing to clean up.
    check_solve_request(request);
    return request;
}

// An error from the callback stops every run (the Job on its way out, no
// run waiting for an answer) and goes on.
void answer_moments(Moments& moments, const std::deque<Moments::Pending*>& arrived, const py::object& callback) {
    // The moments are answered one at a time in arrival order. The run behind each stays blocked
    // until its own answer, while runs answered earlier in the loop are already going on.
    for (std::size_t k = 0; k < arrived.size(); ++k) {
        bool end = false;
        try {
            // The callback's result is judged by Python's truth rules, so a callback that returns
            // nothing gives None, hence false, and its run goes on.
            end = py::bool_(callback(Status{arrived[k]->update}));
        } catch (...) {
            // These entries have left the queue, so Moments::close would not find them, and the
            // join in the Job would wait for ever. If the second of three raises, the first has
            // its answer already, and the second and third are released here before the error goes
            // on.
            for (std::size_t rest = k; rest < arrived.size(); ++rest) moments.answer(arrived[rest], false);
            throw;
        }
        moments.answer(arrived[k], end);
    }
}

// One slice without the GIL: the moments that arrived in it, and whether the
// runs are done.
bool wait_slice(Job& job, Moments* moments, std::deque<Moments::Pending*>& arrived) {
    // The GIL is released for the length of this function only, so other Python threads can run
    // meanwhile; nothing below may touch a Python object. It is held again when the function
    // returns, before a callback is made.
    py::gil_scoped_release nogil;
    if (moments == nullptr) return job.wait_for(slice);
    arrived = moments->wait(slice);
    // With moments, the slice has been spent waiting for them, so the job is only asked, with no
    // further wait. Waiting on the job alone would leave blocked runs unanswered until the slice
    // ended.
    return job.wait_for(std::chrono::milliseconds(0));
}

// The runs to their end, the calling thread looking at Python between slices.
std::vector<RunOutcome> run_job(const Problem& problem, const SolveRequest& request, StopFlag& stop, Moments* moments,
                                const py::object& callback, Display& display) {
    // Declared before the loop so that its destructor runs on each way out: an error from the
    // callback, a signal or the display stops and joins the runs before the caller's objects are
    // destroyed.
    Job job(problem, request, stop, moments);
    for (;;) {
        std::deque<Moments::Pending*> arrived;
        // done is taken together with the moments but looked at last, so what arrived in the final
        // slice is still answered and the display still gets its final states.
        const bool done = wait_slice(job, moments, arrived);
        if (!arrived.empty()) answer_moments(*moments, arrived, callback);
        // KeyboardInterrupt, or whatever a signal handler raises: the
        // runs stop (the Job on its way out) and the error goes on.
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
        // Reads the states through the request, so the caller must have set progress; solve always
        // does, whether or not a display is wanted.
        display.show(*request.progress);
        if (done) break;
    }
    // Throws here if the runs failed, so their error surfaces in the calling thread like any
    // other.
    return job.take();
}

// The outcomes are moved, not copied, into the runs, and their order is kept. All the runs share
// the one problem.
std::shared_ptr<Result> result_of(const ProblemPointer& problem, int technique, std::vector<RunOutcome> outcomes) {
    auto result = std::make_shared<Result>();
    result->problem = problem;
    result->technique = technique;
    for (RunOutcome& outcome : outcomes) result->runs.push_back(run_of(problem, std::move(outcome)));
    return result;
}

// Runs in three parts: check and build the request, wait for the runs, wrap the outcomes. The
// states, stop flag, moments and display are locals here, so they outlive the Job inside run_job,
// whose thread uses the first three.
std::shared_ptr<Result> solve(const ProblemPointer& problem, int technique, const std::vector<int>& seeds, int jobs,
                              double start_temperature, double cooling_rate, int iterations, int stall_limit,
                              int max_generations, double max_seconds, bool progress,
                              const std::optional<std::filesystem::path>& output_dir, const py::object& callback) {
    check_technique(technique);
    // The names are the keywords that set_by_keyword looks up, so they have to agree with the
    // setting table. They are applied in this order, and the first one refused is the one
    // reported.
    const Keyword keywords[] = {{"jobs", jobs},
                                {"start_temperature", start_temperature},
                                {"cooling_rate", cooling_rate},
                                {"iterations", iterations},
                                {"stall_limit", stall_limit},
                                {"max_generations", max_generations},
                                {"max_seconds", max_seconds}};
    SolveRequest request = request_of(problem, technique, seeds, keywords, output_dir);
    // One state per seed, sized once. The request keeps a pointer to this vector and the runs
    // write into it, so it must not grow or move while they go.
    std::vector<RunProgress> states(seeds.size());
    request.progress = &states;
    StopFlag stop;
    request.stop = &stop;
    // Made only when there is a callback. Without one the request has no observer, so the runs do
    // not stop at their moments, and wait_slice waits on the job instead.
    std::optional<Moments> moments;
    if (!callback.is_none()) {
        moments.emplace();
        request.observer = &*moments;
    }
    // Made after the checks, so bad settings raise without a display appearing. Its destructor
    // closes it after the runs have been joined, also when run_job throws.
    Display display(progress, seeds, stall_limit);
    std::vector<RunOutcome> outcomes =
        run_job(problem->problem, request, stop, moments ? &*moments : nullptr, callback, display);
    return result_of(problem, technique, std::move(outcomes));
}

// For the package's own plots, so that a map drawn in a notebook takes the
// colours of the SVG map.
void bind_map_palette(py::module_& m) {
    // Takes the number of route colours wanted, since the series is a function of the index; entry
    // k of "routes" is the colour of series k. Zero gives an empty list.
    m.def(
        "_map_palette",
        [](int route_colours) {
            py::list routes;
            for (int k = 0; k < route_colours; ++k) routes.append(results::series_colour(k));
            py::dict palette;
            palette["routes"] = routes;
            palette["shared_route"] = results::shared_grey;
            palette["tie"] = results::tie_grey;
            return palette;
        },
        py::arg("route_colours"));
}

}  // namespace

// The settings' table as solve's keywords read it, for the tests that each
// keyword takes the command line's range.
void bind_settings(py::module_& m) {
    // One dict per row of the table, in table order, built at each call.
    m.def("_settings", [] {
        py::list rows;
        for (const SettingSpec& s : setting_table) {
            py::dict row;
            row["letter"] = std::string(1, s.letter);
            // Settings without a keyword or a refusal text hold a null pointer, which is turned
            // into None here; making a Python string from it would fail.
            row["keyword"] = s.python ? py::object(py::str(s.python)) : py::object(py::none());
            row["least"] = s.least;
            row["most"] = s.most;
            row["default"] = s.fallback;
            row["required"] = s.required;
            row["refusal"] = s.refusal ? py::object(py::str(s.refusal)) : py::object(py::none());
            row["identity"] = s.identity;
            row["campaign"] = s.campaign;
            rows.append(row);
        }
        return rows;
    });
}

namespace {

// The generation, level and cost come from the event, and the seed from the update around it.
std::string status_repr(const Status& s) {
    const RunEvent& e = s.update.event;
    return "Status(seed=" + std::to_string(s.update.seed) + ", generation=" + std::to_string(e.generations) +
           ", level=" + std::to_string(e.level) + ", best_cost=" + std::to_string(e.cost) +
           ", feasible=" + (e.feasible ? "True" : "False") + ")";
}

// No constructor is bound, so Python code receives these from solve and cannot make one.
void bind_status(py::module_& m) {
    py::class_<Status>(m, "Status", "A run at one of its moments, as solve's callback is given it.")
        .def_property_readonly(
            "seed", [](const Status& s) { return s.update.seed; }, "The seed of the run.")
        .def_property_readonly(
            "generation", [](const Status& s) { return s.update.event.generations; },
            "The run's generations so far, the initial one included.")
        .def_property_readonly(
            "level", [](const Status& s) { return s.update.event.level; },
            "The temperature levels the run has completed.")
        .def_property_readonly(
            "seconds", [](const Status& s) { return s.seconds(); }, "The run's time so far in seconds.")
        .def_property_readonly(
            "best_cost", [](const Status& s) { return s.update.event.cost; }, "The cost of the run's best so far.")
        .def_property_readonly(
            "feasible", [](const Status& s) { return s.update.event.feasible; }, "Whether the run's best is feasible.")
        .def_property_readonly(
            "level_end", [](const Status& s) { return s.update.event.kind == RunEvent::level_end; },
            "True at the end of a temperature level; False at the initial generation and at an improvement.")
        .def("__repr__", &status_repr);
}

using RunClass = py::class_<Run, RunPointer>;

// Plain reads of the stored outcome, without a record or pricing, so they are cheap. Only seconds
// is changed on the way, rounded to whole milliseconds by seconds_of; lists are converted anew at
// each access.
void bind_run_values(RunClass& c) {
    c.def_property_readonly(
         "seed", [](const Run& r) { return r.outcome.seed; }, "The seed the run drew from.")
        .def_property_readonly(
            "cost", [](const Run& r) { return r.outcome.cost; }, "The cost of the run's best solution.")
        .def_property_readonly(
            "feasible", [](const Run& r) { return r.outcome.feasible; }, "Whether no route of the best is overloaded.")
        .def_property_readonly(
            "routes", [](const Run& r) { return r.outcome.routes; },
            "Every vehicle route of the best as the program prints it, empty ones included; a transfer\n"
            "customer keeps its place in the route that stores it.")
        .def_property_readonly(
            "transfer_customers", [](const Run& r) { return r.outcome.transfer_customers; },
            "The transfer customers of the best, ascending.")
        .def_property_readonly(
            "transfer_cars", [](const Run& r) { return r.outcome.transfer_cars; },
            "The number of transfer cars of the best.")
        .def_property_readonly(
            "seconds", [](const Run& r) { return seconds_of(r.outcome); },
            "The run's wall-clock time in seconds, to the millisecond (every_time_spend): longer when more\n"
            "runs than cores go.")
        .def_property_readonly(
            "generations", [](const Run& r) { return r.outcome.generations; },
            "The generations the run made (Total_generation).");
}

// The tuples have the order of the trace rows in a pickle. Their seconds are given as stored,
// without the rounding that the run's own seconds get.
py::list run_trace(const Run& r) {
    py::list rows;
    for (const TraceRow& row : r.outcome.trace)
        rows.append(py::make_tuple(row.generation, row.seconds, row.cost, row.feasible));
    return rows;
}

constexpr const char* trace_doc =
    "The run's best over time, as (generation, seconds, cost, feasible) tuples: the initial\n"
    "generation's best, every improvement of it, and the run's end (its generations, its\n"
    "seconds, its best); the rows of the program's -A 1 trace file.";

// The three level lists come from the same rows, so zipping them pairs cost, generation and time
// of one level.
void bind_run_levels(RunClass& c) {
    c.def_property_readonly(
         "levels", [](const Run& r) { return r.level_field(&LevelRow::cost); },
         "The best cost at the end of each temperature level, as the run's output file has them.")
        .def_property_readonly(
            "level_generations", [](const Run& r) { return r.level_field(&LevelRow::generation); },
            "The generations made at the end of each temperature level, one per entry of levels: the\n"
            "initial one and iterations per level, a part level cut by a budget ending at generations.")
        .def_property_readonly(
            "level_seconds", [](const Run& r) { return r.level_field(&LevelRow::seconds); },
            "The seconds since the run began at the end of each temperature level, as the run's output\n"
            "file has them (time=), one per entry of levels.")
        .def_property_readonly("trace", &run_trace, trace_doc);
}

// The shared route is looked up in the problem, not in the outcome, because a customer's shared
// route is fixed by the input. The dict keeps the order of transfer_customers. With customer 7 on
// shared route 0 it holds {7: 0}, a form evaluate accepts and compares with the same table.
py::dict transfer_shared_routes(const Run& r) {
    py::dict out;
    const SharedRoutes& shared = r.problem->input.shared;
    for (int c : r.outcome.transfer_customers) out[py::int_(c)] = shared.customer_route[static_cast<std::size_t>(c)];
    return out;
}

constexpr const char* transfer_shared_routes_doc =
    "Each transfer customer of the best, ascending, with the shared route that carries its\n"
    "demand: {customer: index into Problem.shared_routes}.";

// paths, route_distances and route_loads each rebuild and price the record and then keep one list
// of it. They agree index by index, but code that reads them in a loop should store them first.
void bind_run_paths(RunClass& c) {
    c.def_property_readonly(
         "paths", [](const Run& r) { return r.travelled().paths; },
         "Each vehicle's path as it travels, depot to depot without the depot: the routes with a\n"
         "non-empty path in route order, transfer customers left out (so a route that stores only\n"
         "transfer customers has no path and no entry), as a CVRPLIB solution lists its routes.\n"
         "evaluate(problem, run.paths, run.transfer_customers) prices the run's best.")
        .def_property_readonly(
            "route_distances", [](const Run& r) { return r.travelled().distances; },
            "The length of every path of paths, depot to depot, one per path.")
        .def_property_readonly(
            "route_loads", [](const Run& r) { return r.travelled().loads; },
            "The load of every path of paths (transfer customers left out), one per path.")
        .def_property_readonly("transfer_shared_routes", &transfer_shared_routes, transfer_shared_routes_doc);
}

// The record is priced again here, so the cost in the text is the one computed from the routes and
// not the stored one.
std::string to_sol(const Run& r) {
    const std::unique_ptr<results::SolutionRecord> record = r.record();
    return results::cvrplib_text(*record, results::price(r.problem->problem, *record),
                                 r.problem->problem.customers_num);
}

// The text is made before the file is opened, so a failure while making it leaves no empty file
// behind. newline="" keeps the line ends as they are on every platform, where text mode would
// otherwise turn them into the platform's own.
void write_sol(const Run& r, const std::filesystem::path& path) {
    const std::string text = to_sol(r);
    // Made new ("x"): never over a file or through a link that is already there.
    py::object file =
        py::module_::import("builtins").attr("open")(path, "x", py::arg("encoding") = "utf-8", py::arg("newline") = "");
    // A failed write still closes the file before the error goes on. On success the close stands
    // outside the try, so an error while flushing reaches the caller and the file is not closed
    // twice.
    try {
        file.attr("write")(text);
    } catch (...) {
        file.attr("close")();
        throw;
    }
    file.attr("close")();
}

// Opens with "w", so unlike write_sol it replaces a file that is there. The map is drawn before
// the file is opened, so a failure in drawing leaves the old file as it was.
std::string plot(const Run& r, const std::optional<std::filesystem::path>& path) {
    const std::string svg = r.map_svg();
    if (path) {
        py::object file = py::module_::import("builtins")
                              .attr("open")(*path, "w", py::arg("encoding") = "utf-8", py::arg("newline") = "");
        file.attr("write")(svg);
        file.attr("close")();
    }
    return svg;
}

// Made from stored values alone, so printing a list of runs prices nothing; str() of a run gives
// the full block instead.
std::string run_repr(const Run& r) {
    return "Run(seed=" + std::to_string(r.outcome.seed) + ", cost=" + std::to_string(r.outcome.cost) +
           ", feasible=" + (r.outcome.feasible ? "True" : "False") + ")";
}

constexpr const char* to_sol_doc =
    "The best solution as a CVRPLIB solution, as varno-kit sol writes it: the routes with a\n"
    "non-empty path (transfer customers left out), the cost and the transfer lines.";

constexpr const char* plot_doc =
    "The SVG map of the best solution, as varno-kit plot draws it; written to path when given.\n"
    "Returns the SVG text.";

// Printing, saving and showing a run go through the same methods: to_sol feeds write_sol, and
// map_svg feeds both plot and the notebook's picture, so what is shown and what is saved match.
void bind_run_files(RunClass& c) {
    c.def("__str__", &Run::block,
          "The best as the program's solution block: feasibility, cost, every vehicle route as\n"
          "stored (transfer customers in place), the transfer customers and the transfer cars.")
        .def("write_sol", &write_sol, py::arg("path"),
             "Write to_sol() to path, a new file: FileExistsError when something is there already.")
        .def("to_sol", &to_sol, to_sol_doc)
        .def("plot", &plot, py::arg("path") = py::none(), plot_doc)
        .def("_repr_svg_", &Run::map_svg, "The map of the best (plot's SVG), as a notebook shows a run.")
        .def(py::pickle(&run_state, &run_of_state))
        .def("__repr__", &run_repr);
}

// Run has no constructor in Python; runs come from solve or from a pickle.
void bind_run(py::module_& m) {
    RunClass run(m, "Run", "One seeded run: its best solution, its time and its levels.");
    bind_run_values(run);
    bind_run_levels(run);
    bind_run_paths(run);
    bind_run_files(run);
}

// best is null for a Result without runs, so it is tested before it is dereferenced, and the
// caller gets a ValueError instead of an invented cost.
int result_cost(const Result& r) {
    const RunPointer best = r.best();
    if (!best) throw py::value_error("a Result of no runs has no cost");
    return best->outcome.cost;
}

// Named with the extra that installs it when missing.
py::object pandas_for(const char* what) {
    // Looked up at the call, so the module loads without pandas and only the two frame methods
    // need it. what is the method's name, passed on for the message.
    return py::module_::import("varno._optional").attr("require")("pandas", what);
}

// pandas is asked for first, so its absence is reported before any column is built. The lists grow
// together, one entry per run, and the dict's insertion order becomes the column order.
py::object to_dataframe(const Result& r) {
    py::object pandas = pandas_for("to_dataframe");
    py::list instance, technique, run, cost, seconds, generations, feasible;
    for (const RunPointer& one : r.runs) {
        instance.append(r.problem->input.name);
        technique.append(r.technique);
        // The run column holds the seed, not the position in the Result: seeds 5 and 9 give 5 and
        // 9, not 0 and 1.
        run.append(one->outcome.seed);
        cost.append(one->outcome.cost);
        seconds.append(seconds_of(one->outcome));
        generations.append(one->outcome.generations);
        feasible.append(one->outcome.feasible);
    }
    py::dict columns;
    columns["instance"] = instance;
    columns["technique"] = technique;
    columns["run"] = run;
    columns["cost"] = cost;
    columns["seconds"] = seconds;
    columns["generations"] = generations;
    columns["feasible"] = feasible;
    return pandas.attr("DataFrame")(columns);
}

// The seed is repeated on each row so that rows of different runs can be grouped. Two runs with 3
// and 4 trace rows give 7 rows, and a run with an empty trace gives none.
py::object trace_frame(const Result& r) {
    py::object pandas = pandas_for("trace_frame");
    py::list seed, generation, seconds, cost, feasible;
    for (const RunPointer& one : r.runs) {
        for (const TraceRow& row : one->outcome.trace) {
            seed.append(one->outcome.seed);
            generation.append(row.generation);
            seconds.append(row.seconds);
            cost.append(row.cost);
            feasible.append(row.feasible);
        }
    }
    py::dict columns;
    columns["seed"] = seed;
    columns["generation"] = generation;
    columns["seconds"] = seconds;
    columns["cost"] = cost;
    columns["feasible"] = feasible;
    return pandas.attr("DataFrame")(columns);
}

constexpr const char* to_dataframe_doc =
    "A pandas DataFrame with one row per run and the columns of varno-kit's runs.csv: instance,\n"
    "technique, run (the seed), cost, seconds, generations, feasible. Needs pandas.";

constexpr const char* trace_frame_doc =
    "A long pandas DataFrame of every run's trace rows in run order, with the columns seed,\n"
    "generation, seconds, cost, feasible. Needs pandas.";

using ResultClass = py::class_<Result, std::shared_ptr<Result>>;

// runs gives a new list at each access, but the Run objects in it are the shared ones; changing
// the list does not change the Result.
void bind_result_values(ResultClass& c) {
    c.def_property_readonly(
         "runs", [](const Result& r) { return r.runs; }, "One Run per seed, in the order of the seeds.")
        .def_property_readonly("best", &Result::best, "The run of the lowest cost (the first on a tie).")
        .def_property_readonly("cost", &result_cost, "The cost of best, the lowest of the runs.")
        .def("to_dataframe", &to_dataframe, to_dataframe_doc)
        .def("trace_frame", &trace_frame, trace_frame_doc);
}

// Takes the Python object rather than a Result, because the display function is handed the object
// itself; the cast only borrows the Result inside it for the name and the technique.
py::object result_html(const py::object& self) {
    const Result& r = self.cast<const Result&>();
    return py::module_::import("varno._display").attr("result_html")(self, r.problem->input.name, r.technique);
}

// Result is a sequence of its runs, as a list of them is.
void bind_result_sequence(ResultClass& c) {
    // The two __getitem__ overloads are told apart by the argument: a slice does not convert to an
    // integer, so it falls to the second, which lets a Python list do the slicing and returns a
    // plain list, not a Result. r[1:3] is a list of up to two runs. Iteration goes over such a
    // list too, which keeps the runs alive while it lasts.
    c.def("__len__", [](const Result& r) { return r.runs.size(); })
        .def(
            "__getitem__", [](const Result& r, long index) { return r.runs[run_index(r, index)]; }, py::arg("index"))
        .def(
            "__getitem__",
            [](const Result& r, const py::slice& part) { return py::cast(r.runs).attr("__getitem__")(part); },
            py::arg("index"))
        .def("__iter__", [](const Result& r) { return py::iter(py::cast(r.runs)); })
        .def("_repr_html_", &result_html);
}

// The problem is put in although the runs hold it too, so that a Result without runs keeps its
// problem. Within one pickle it is still written once.
py::dict result_state(const Result& r) {
    py::dict state;
    state["problem"] = py::cast(r.problem);
    state["technique"] = r.technique;
    state["runs"] = r.runs;
    return state;
}

// The runs restore themselves through run_of_state before they are cast here, so a run state that
// is refused makes the whole Result fail to load.
std::shared_ptr<Result> result_of_state(const py::dict& state) {
    auto r = std::make_shared<Result>();
    r->problem = state["problem"].cast<ProblemPointer>();
    r->technique = state["technique"].cast<int>();
    r->runs = state["runs"].cast<std::vector<RunPointer>>();
    return r;
}

// A Result without runs shows best_cost=0 here, where result_cost raises, so it can still be
// printed.
std::string result_repr(const Result& r) {
    const RunPointer best = r.best();
    return "Result(runs=" + std::to_string(r.runs.size()) +
           ", best_cost=" + std::to_string(best ? best->outcome.cost : 0) + ")";
}

// The pickle functions are a pair: the keys result_state writes are the ones result_of_state
// reads.
void bind_result(py::module_& m) {
    ResultClass result(m, "Result", "The runs of one solve, one per seed, in order.");
    bind_result_values(result);
    bind_result_sequence(result);
    result.def(py::pickle(&result_state, &result_of_state)).def("__repr__", &result_repr);
}

constexpr const char* solve_doc =
    R"(Run the program's runs of problem, one per seed, and return their Result.

technique: 1 DE/rand/1/bin, 2 DE/rand/1/exp, 3 DE/best/1/bin, 4 DE/best/1/exp (-c). Every run is
the run of the command line with the same options: start_temperature (-T, taken as given),
cooling_rate (-C), iterations (-I, generations per temperature level), stall_limit (-U),
max_generations (-G) and max_seconds (-L, 0: no limit). Up to jobs runs go side by side, each on
a thread of its own (0: as many as the program's -j would pick); the results are the same for
every jobs. The GIL is released while the runs go.

output_dir: the run files and the summary line are written there exactly as the program writes
them in its working folder (output/NAME_output_file.csv, NAME_report.txt, NAME_solution.csv,
output/all_final_output.csv, appended to; an old checkpoint of the same name is replaced, as with
-K 0); the summary line's means are taken over the seeds. Without it nothing is written anywhere.

progress: one line per run, updated at level ends: in a notebook one output updated in place (an
ipywidgets widget with ipywidgets 7 or later), on a terminal the lines redrawn on standard error
when they fit in its height, elsewhere each run's line on standard error once it is done. A
display that fails gives way to those plain lines; it never stops the runs. Ctrl-C stops the
runs within moments and raises KeyboardInterrupt; bad settings raise InputError with the
program's message, a technique outside 1 to 4 with one that names the techniques.

callback: called in the calling thread with a Status at every run's initial generation, at every
improvement of a run's best and at every level end. A true value ends that run there as a
budget ends it (its files, with output_dir, as a budget-ended run's); the other runs go on. An
exception from it stops all runs and is raised from solve. A run the callback never ends makes
the draws and decisions it makes without one.)";

// All arguments after technique must be given by keyword. The default seeds are Python's range(1,
// 11), that is 1 to 10, ten runs; it is made once when the module loads and cannot be changed by a
// caller. none(false) refuses a None problem before solve dereferences it.
void bind_solve_function(py::module_& m) {
    m.def("solve", &solve, py::arg("problem").none(false), py::arg("technique"), py::kw_only(),
          py::arg("seeds") = py::module_::import("builtins").attr("range")(1, 11), py::arg("jobs") = 0,
          py::arg("start_temperature") = 1.0, py::arg("cooling_rate") = 0.95, py::arg("iterations") = 110,
          py::arg("stall_limit") = 100, py::arg("max_generations") = 0, py::arg("max_seconds") = 0.0,
          py::arg("progress") = false, py::arg("output_dir") = py::none(), py::arg("callback") = py::none(), solve_doc);
}

}  // namespace

// Status, Run and Result are registered before solve, which hands out objects of all three; an
// object of an unregistered class could not be converted for Python.
void bind_solve(py::module_& m) {
    bind_map_palette(m);
    bind_settings(m);
    bind_status(m);
    bind_run(m);
    bind_result(m);
    bind_solve_function(m);
}

}  // namespace varno::python
