#include "evolution/annealing.h"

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

RunResult DE(const Problem& problem, Technique technique, int stall_limit, const AnnealingParams& params,
             const std::string& fixedfilename, int run, RunOutputs outputs, RunContext& ctx) {
    // Both readings come first: the times include the initial population.
    const long level_start = clock_ms();
    const long total_start = clock_ms();

    Generation current = initial_generation(problem, 3 * problem.customers_num, ctx);
    if (current.best == nullptr) {
        RunResult nothing;
        nothing.stopped = true;
        return nothing;
    }

    int total_generation = 1;
    int level_best = current.best->cost;
    int stall = 0;
    double T = params.start_temperature;
    const double cooling = params.coolingRate;
    const int iterations = params.maxIterations;

    RunReport report(outputs, problem);
    report.start(params, stall_limit, fixedfilename, run, current);

    RunLink* const link = ctx.link;
    RunStatus status;
    status.temperature = T;
    status.best_cost = current.best->cost;
    status.generations = 1;
    RunResult result;
    // A stopped run keeps its last complete generation and writes nothing more.
    const auto stopped = [&]() {
        result.last = std::move(current);
        result.total_generation = status.generations;
        result.stopped = true;
        return std::move(result);
    };
    if (link != nullptr) link->between_generations(status);
    if (ctx.stop_requested()) return stopped();

    do {
        if (iterations > 0) {
            total_generation += iterations;
            for (int k = 0; k < iterations; ++k) {
                Generation next = new_generation(current, problem, technique, T, ctx);
                if (next.best == nullptr) return stopped();
                report.generation(next);
                retire_generation(current, next, ctx);
                current = std::move(next);
                ++status.generations;
                status.best_cost = current.best->cost;
                if (link != nullptr) link->between_generations(status);
            }
        }
        const int g = current.best->cost;
        if (g < level_best)
            stall = 0;
        else
            ++stall;
        T = T * cooling;
        report.level(T, g, seconds_of(clock_ms() - level_start));
        if (g < level_best) level_best = g;
        ++status.level;
        status.temperature = T;
        status.stall = stall;
    } while (stall <= stall_limit);

    // A run of exactly this many generations repeats its last block.
    if (total_generation == 500000) report.last_generation_again(current);

    report.best(*current.best);
    report.totals(clock_ms() - total_start, total_generation);

    result.last = std::move(current);
    result.total_generation = total_generation;
    return result;
}

}  // namespace varno
