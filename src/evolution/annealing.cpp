#include "evolution/annealing.h"

#include <cmath>
#include <utility>

#include "common/clock.h"
#include "model/construction.h"

namespace varno {

Generation initial_generation(const Problem& problem, int NP, RunContext& ctx) {
    Generation g;
    g.number = ctx.counter.take();
    g.population.assign(static_cast<std::size_t>(NP), nullptr);
    for (int i = 0; i < NP; ++i) {
        if (ctx.stop_requested()) {
            for (int k = 0; k < i; ++k) release_solution(ctx.pool, g.population[static_cast<std::size_t>(k)]);
            return Generation{};
        }
        const int v = ctx.rng.draw() % 2;
        Solution* s =
            v == 1 ? construct_forward(ctx.pool, problem, ctx.rng) : construct_backward(ctx.pool, problem, ctx.rng);
        g.population[static_cast<std::size_t>(i)] = s;
        if (i == 0) {
            g.best = s;
            if (s->feasible) ++g.feasible_count;
        } else if (s->feasible) {
            ++g.feasible_count;
            if (s->cost < g.best->cost) g.best = s;
        }
    }
    return g;
}

long RunBudget::milliseconds() const {
    if (!(seconds > 0)) return 0;
    // A decimal fraction given as a double lies a hair off its value: 0.1 s
    // is 100 ms, not 101.
    return static_cast<long>(std::ceil(seconds * 1000.0 - 1e-6));
}

namespace {

// Asked after every generation: a budget holds to the generation, not to the
// level (on the large instances a level is hours).
bool budget_spent(const RunBudget& budget, const RunState& st, long elapsed_ms) {
    if (budget.generations > 0 && st.generations >= budget.generations) return true;
    return budget.seconds > 0 && elapsed_ms >= budget.milliseconds();
}

RunEvent event_of(RunEvent::Kind kind, const Solution& best, const RunState& st, long elapsed_ms) {
    RunEvent e;
    e.kind = kind;
    e.generations = st.generations;
    e.level = st.level;
    e.elapsed_ms = elapsed_ms;
    e.cost = best.cost;
    e.feasible = best.feasible != 0;
    return e;
}

// One run as DE makes it: where it stands and what it writes to, from its
// start (or resumption) to its last line.
class Annealing {
public:
    // Taken first: the times include the initial population.
    Annealing(const Problem& problem, const RunSettings& settings, RunOutputs outputs, RunContext& ctx)
        : start_(clock_ms()),
          problem_(problem),
          settings_(settings),
          ctx_(ctx),
          link_(ctx.link),
          report_(outputs, problem) {}

    // The initial generation and the header lines, or where a resumed run
    // stood. False when the run was asked to stop before its initial
    // generation was complete.
    bool begin(RunResume* resume);
    // The levels until the run ends, then its last lines.
    RunResult run();

private:
    enum class LevelEnd { next, run_ends, run_ends_in_part, stopped };

    // The rest of the level under way, and its end when it comes to one.
    LevelEnd run_level();
    // The one test, after a generation, of whether the run ends there
    // (the stall rule aside, which only a level's end asks).
    bool ends(long elapsed_ms) const { return end_asked_ || budget_spent(settings_.budget, st_, elapsed_ms); }
    // The run's time, read only when a budget asks for it.
    long timed_elapsed() const { return settings_.budget.seconds > 0 ? clock_ms() - start_ : 0L; }
    void tell(RunEvent::Kind kind, long elapsed_ms) {
        end_asked_ = link_->at_event(event_of(kind, *current_.best, st_, elapsed_ms));
    }
    // A level line in the output file, told to the program around the run.
    void level_line(long elapsed_ms) {
        report_.level(st_.temperature, current_.best->cost, seconds_of(elapsed_ms));
        if (link_ != nullptr) link_->at_level_line(event_of(RunEvent::level_end, *current_.best, st_, elapsed_ms));
    }
    void boundary();
    RunResult stopped();

    long start_;
    const Problem& problem_;
    const RunSettings& settings_;
    RunContext& ctx_;
    RunLink* const link_;
    RunReport report_;
    // The program around the run asked it to end, as a budget ends it.
    bool end_asked_ = false;
    RunState st_;
    Generation current_;
    RunState last_boundary_;
};

bool Annealing::begin(RunResume* resume) {
    if (resume != nullptr) {
        // A resumed run's clock goes on from the time it had made before.
        st_ = resume->state;
        current_ = std::move(resume->current);
        ctx_.rng.set_state(st_.rng_state);
        ctx_.counter.next = st_.next_generation_number;
        start_ -= st_.elapsed_ms;
    } else {
        current_ = initial_generation(problem_, 3 * problem_.customers_num, ctx_);
        if (current_.best == nullptr) return false;
        st_.level_best = current_.best->cost;
        st_.temperature = settings_.annealing.start_temperature;
        report_.start(settings_, current_);
        if (link_ != nullptr) tell(RunEvent::initial, clock_ms() - start_);
    }
    // The initial generation is never given up for the time: a run ends with
    // a generation.
    if (settings_.budget.seconds > 0) ctx_.deadline_ms = start_ + settings_.budget.milliseconds();
    return true;
}

void Annealing::boundary() {
    st_.rng_state = ctx_.rng.state();
    st_.next_generation_number = ctx_.counter.next;
    st_.elapsed_ms = clock_ms() - start_;
    last_boundary_ = st_;
    if (link_ == nullptr) return;
    RunStatus status;
    status.level = st_.level;
    status.temperature = st_.temperature;
    status.best_cost = current_.best->cost;
    status.generations = st_.generations;
    status.stall = st_.stall;
    link_->between_generations(status, st_, current_);
}

// A stopped run keeps its last complete generation and writes nothing more.
RunResult Annealing::stopped() {
    RunResult result;
    result.last = std::move(current_);
    result.total_generation = last_boundary_.generations;
    result.stopped = true;
    result.state = last_boundary_;
    return result;
}

Annealing::LevelEnd Annealing::run_level() {
    const int iterations = settings_.annealing.maxIterations;
    // A level's generations count from its start.
    if (st_.step == 0) st_.total_generation += iterations > 0 ? iterations : 0;
    while (st_.step < iterations) {
        Generation next = new_generation(current_, problem_, settings_.technique, st_.temperature, ctx_);
        if (next.best == nullptr) {
            if (ctx_.stop_requested()) return LevelEnd::stopped;
            // The time ran out before a trial: the run ends with the
            // generation before, numbered on as if this one had not begun.
            ctx_.counter.next = current_.number + 1;
            return st_.step > 0 || st_.level == 0 ? LevelEnd::run_ends_in_part : LevelEnd::run_ends;
        }
        report_.generation(next);
        // A generation keeps the best it was made from unless a cheaper
        // trial replaced it.
        const bool improved = next.best != current_.best;
        retire_generation(current_, next, ctx_);
        current_ = std::move(next);
        ++st_.step;
        ++st_.generations;
        if (improved && link_ != nullptr) tell(RunEvent::improved, clock_ms() - start_);
        if (st_.step < iterations) {
            if (ends(timed_elapsed())) return LevelEnd::run_ends_in_part;
            boundary();
        }
    }
    const int g = current_.best->cost;
    if (g < st_.level_best)
        st_.stall = 0;
    else
        ++st_.stall;
    st_.temperature = st_.temperature * settings_.annealing.coolingRate;
    const long elapsed = clock_ms() - start_;
    level_line(elapsed);
    if (g < st_.level_best) st_.level_best = g;
    ++st_.level;
    st_.step = 0;
    if (link_ != nullptr && !end_asked_) tell(RunEvent::level_end, elapsed);
    if (st_.stall > settings_.stall_limit || ends(elapsed)) return LevelEnd::run_ends;
    boundary();
    return LevelEnd::next;
}

RunResult Annealing::run() {
    boundary();
    if (ctx_.stop_requested()) return stopped();
    // Ended by a budget where no level line shows where the run stands.
    bool part_level = false;
    if (ends(timed_elapsed())) {
        // -G 1, an initial generation longer than -L, or a resumed run whose
        // budget was spent under a rule of level ends.
        part_level = st_.step > 0 || st_.level == 0;
    } else {
        LevelEnd end = LevelEnd::next;
        while (end == LevelEnd::next) end = run_level();
        if (end == LevelEnd::stopped) return stopped();
        part_level = end == LevelEnd::run_ends_in_part;
    }
    // The level the run ended in, at the temperature it ran at: the level
    // lines end at the run's best.
    if (part_level) level_line(clock_ms() - start_);

    // Budgets aside, the generations made are 1 + levels x maxIterations.
    const int made = st_.generations;
    // A run of exactly this many generations repeats its last block.
    if (made == 500000) report_.last_generation_again(current_);

    report_.best(*current_.best);
    report_.totals(clock_ms() - start_, made);

    RunResult result;
    result.last = std::move(current_);
    result.total_generation = made;
    return result;
}

}  // namespace

RunResult DE(const Problem& problem, const RunSettings& settings, RunOutputs outputs, RunContext& ctx,
             RunResume* resume) {
    Annealing run(problem, settings, outputs, ctx);
    if (!run.begin(resume)) {
        RunResult nothing;
        nothing.stopped = true;
        return nothing;
    }
    return run.run();
}

}  // namespace varno
