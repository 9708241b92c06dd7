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

}  // namespace

RunResult DE(const Problem& problem, Technique technique, int stall_limit, const AnnealingParams& params,
             const std::string& fixedfilename, int run, RunOutputs outputs, RunContext& ctx, const RunBudget& budget,
             RunResume* resume) {
    // Taken first: the times include the initial population. A resumed run's
    // clock goes on from the time it had made before.
    long start = clock_ms();
    // The program around the run asked it to end, as a budget ends it.
    bool end_asked = false;
    RunState st;
    Generation current;
    RunReport report(outputs, problem);
    if (resume != nullptr) {
        st = resume->state;
        current = std::move(resume->current);
        ctx.rng.set_state(st.rng_state);
        ctx.counter.next = st.next_generation_number;
        start -= st.elapsed_ms;
    } else {
        current = initial_generation(problem, 3 * problem.customers_num, ctx);
        if (current.best == nullptr) {
            RunResult nothing;
            nothing.stopped = true;
            return nothing;
        }
        st.level_best = current.best->cost;
        st.temperature = params.start_temperature;
        report.start(params, stall_limit, fixedfilename, run, current);
        if (ctx.link != nullptr)
            end_asked = ctx.link->at_event(event_of(RunEvent::initial, *current.best, st, clock_ms() - start));
    }
    // The initial generation is never given up for the time: a run ends with
    // a generation.
    if (budget.seconds > 0) ctx.deadline_ms = start + budget.milliseconds();
    const double cooling = params.coolingRate;
    const int iterations = params.maxIterations;
    // The run's time, read only when a budget asks for it.
    const auto timed_elapsed = [&]() { return budget.seconds > 0 ? clock_ms() - start : 0L; };

    RunLink* const link = ctx.link;
    RunState last_boundary;
    const auto boundary = [&]() {
        st.rng_state = ctx.rng.state();
        st.next_generation_number = ctx.counter.next;
        st.elapsed_ms = clock_ms() - start;
        last_boundary = st;
        if (link == nullptr) return;
        RunStatus status;
        status.level = st.level;
        status.temperature = st.temperature;
        status.best_cost = current.best->cost;
        status.generations = st.generations;
        status.stall = st.stall;
        link->between_generations(status, st, current);
    };
    RunResult result;
    // A stopped run keeps its last complete generation and writes nothing more.
    const auto stopped = [&]() {
        result.last = std::move(current);
        result.total_generation = last_boundary.generations;
        result.stopped = true;
        result.state = last_boundary;
        return std::move(result);
    };

    boundary();
    if (ctx.stop_requested()) return stopped();
    // Ended by a budget where no level line shows where the run stands.
    bool part_level = false;
    if (end_asked || budget_spent(budget, st, timed_elapsed())) {
        // -G 1, an initial generation longer than -L, or a resumed run whose
        // budget was spent under a rule of level ends.
        part_level = st.step > 0 || st.level == 0;
    } else {
        for (;;) {
            // A level's generations count from its start.
            if (st.step == 0) st.total_generation += iterations > 0 ? iterations : 0;
            while (st.step < iterations) {
                Generation next = new_generation(current, problem, technique, st.temperature, ctx);
                if (next.best == nullptr) {
                    if (ctx.stop_requested()) return stopped();
                    // The time ran out before a trial: the run ends with the
                    // generation before, numbered on as if this one had not begun.
                    ctx.counter.next = current.number + 1;
                    part_level = st.step > 0 || st.level == 0;
                    break;
                }
                report.generation(next);
                // A generation keeps the best it was made from unless a
                // cheaper trial replaced it.
                const bool improved = next.best != current.best;
                retire_generation(current, next, ctx);
                current = std::move(next);
                ++st.step;
                ++st.generations;
                if (improved && link != nullptr)
                    end_asked = link->at_event(event_of(RunEvent::improved, *current.best, st, clock_ms() - start));
                if (st.step < iterations) {
                    if (end_asked || budget_spent(budget, st, timed_elapsed())) {
                        part_level = true;
                        break;
                    }
                    boundary();
                }
            }
            if (st.step < iterations) break;  // a budget ended the level
            const int g = current.best->cost;
            if (g < st.level_best)
                st.stall = 0;
            else
                ++st.stall;
            st.temperature = st.temperature * cooling;
            const long elapsed = clock_ms() - start;
            report.level(st.temperature, g, seconds_of(elapsed));
            if (g < st.level_best) st.level_best = g;
            ++st.level;
            st.step = 0;
            if (link != nullptr && !end_asked)
                end_asked = link->at_event(event_of(RunEvent::level_end, *current.best, st, elapsed));
            if (st.stall > stall_limit || end_asked || budget_spent(budget, st, elapsed)) break;
            boundary();
        }
    }
    // The level the run ended in, at the temperature it ran at: the level
    // lines end at the run's best.
    if (part_level) report.level(st.temperature, current.best->cost, seconds_of(clock_ms() - start));

    // Budgets aside, the generations made are 1 + levels x maxIterations.
    const int made = st.generations;
    // A run of exactly this many generations repeats its last block.
    if (made == 500000) report.last_generation_again(current);

    report.best(*current.best);
    report.totals(clock_ms() - start, made);

    result.last = std::move(current);
    result.total_generation = made;
    return result;
}

}  // namespace varno
