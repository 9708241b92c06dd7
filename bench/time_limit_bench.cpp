// The pieces of a run's time that a time budget (-L) does not bound, for the
// margin varno-kit campaign --slurm adds to the time limit it derives from
// -L: the start-up (reading the instance and its shared routes, the distance
// matrix), one run's initial generation (NP = 3 x nodes constructions,
// complete before any budget can end the run) and one generation after it,
// whose time over NP is one trial: what a run overshoots -L by at most when
// its budget is checked before every trial. On the X instances of data/ and
// bench/data/, one at a time; the counter "per_node2_us" is the time over
// the square of the nodes, in microseconds, which the campaign's margin
// scales with.
//
// Build with -DVARNO_BENCH=ON; a filter picks instances or pieces, e.g.
//   ./build-bench/time_limit_bench --benchmark_filter='Initial.*X-n1001'

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_problem.h"

#include "evolution/annealing.h"
#include "evolution/generation.h"

namespace {

using namespace varno;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

std::string base_of(const std::string& name) {
    const bool sample = name == "X-n101-k25" || name == "X-n200-k36";
    return std::string(VARNO_SOURCE_DIR) + (sample ? "/data/" : "/bench/data/") + name;
}

void per_node2(benchmark::State& state, const Problem& problem, double seconds) {
    const double nodes = problem.customers_num;  // the depot included
    state.counters["nodes"] = nodes;
    state.counters["per_node2_us"] = seconds * 1e6 / (nodes * nodes);
}

void StartUp(benchmark::State& state, const std::string& name) {
    std::unique_ptr<bench::LoadedProblem> loaded;
    for (auto _ : state) {
        loaded = bench::load_problem(base_of(name));
        if (!loaded) return state.SkipWithError("cannot read the instance");
    }
}

void InitialGeneration(benchmark::State& state, const std::string& name) {
    const std::unique_ptr<bench::LoadedProblem> loaded = bench::load_problem(base_of(name));
    if (!loaded) return state.SkipWithError("cannot read the instance");
    const Problem& problem = loaded->problem;
    double seconds = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RunContext ctx(problem, ++run, 1);
        state.ResumeTiming();
        const auto start = now();
        Generation g = initial_generation(problem, 3 * problem.customers_num, ctx);
        seconds += now() - start;
        state.PauseTiming();
        release_generation(g, ctx.pool);
        state.ResumeTiming();
    }
    per_node2(state, problem, seconds / static_cast<double>(state.iterations()));
}

// One generation of DE/rand/1/bin at the start temperature, after the
// initial one: the youngest, slowest generations of a run.
void OneGeneration(benchmark::State& state, const std::string& name) {
    const std::unique_ptr<bench::LoadedProblem> loaded = bench::load_problem(base_of(name));
    if (!loaded) return state.SkipWithError("cannot read the instance");
    const Problem& problem = loaded->problem;
    RunContext ctx(problem, 1, 1);
    Generation current = initial_generation(problem, 3 * problem.customers_num, ctx);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = now();
        Generation next = new_generation(current, problem, Technique::rand_1_bin, 1.0, ctx);
        seconds += now() - start;
        retire_generation(current, next, ctx);
        current = std::move(next);
    }
    release_generation(current, ctx.pool);
    const double generation = seconds / static_cast<double>(state.iterations());
    state.counters["trial_ms"] = generation * 1e3 / (3.0 * problem.customers_num);
    per_node2(state, problem, generation);
}

const std::vector<std::string> instances = {"X-n101-k25", "X-n200-k36", "X-n303-k21", "X-n502-k39", "X-n1001-k43"};

const bool registered = [] {
    for (const std::string& name : instances) {
        benchmark::RegisterBenchmark(("StartUp/" + name).c_str(), StartUp, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("InitialGeneration/" + name).c_str(), InitialGeneration, name)
            ->Unit(benchmark::kSecond)
            ->Iterations(name == "X-n1001-k43" ? 1 : 3);
        benchmark::RegisterBenchmark(("OneGeneration/" + name).c_str(), OneGeneration, name)
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
