// Local searches per second on random constructed solutions of two sample
// instances, as the generation step runs them on every trial.
//
// Constructed: LS on fresh solutions of the initial construction (the
// heaviest case: long runs of improving moves, overloads to repair).
// Improved: LS on solutions that one LS has already improved, closer to the
// trials of later generations, where most passes find little.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_problem.h"

#include "model/construction.h"
#include "model/evaluate.h"
#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"
#include "search/local_search.h"
#include "search/workspace.h"

namespace {

using namespace varno;

std::unique_ptr<bench::LoadedProblem> load(const std::string& path) {
    return bench::load_problem(std::string(VARNO_SOURCE_DIR) + "/" + path);
}

using Pruning = SearchWorkspace::Pruning;

void run(benchmark::State& state, const std::string& name, bool improved, Pruning pruning = Pruning::automatic) {
    std::unique_ptr<bench::LoadedProblem> l = load(name);
    if (!l) {
        state.SkipWithError(("cannot read " + name).c_str());
        return;
    }
    const Problem& problem = l->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, l->shared);
    SearchWorkspace ws(problem);
    ws.pruning = pruning;
    Rng rng(1);

    std::vector<Solution*> sources;
    for (int k = 0; k < 64; ++k) {
        Solution* s = k % 2 == 0 ? construct_forward(pool, problem, rng) : construct_backward(pool, problem, rng);
        if (improved) {
            LS(*s, problem, rng, ws);
            evaluate(*s, problem);
        }
        sources.push_back(s);
    }

    std::size_t next = 0;
    long long cost_sum = 0;
    for (auto _ : state) {
        // copy_solution carries every derived field over, so the copy is
        // ready for LS as the evaluated trial of a generation step would be.
        Solution* s = copy_solution(pool, *sources[next]);
        LS(*s, problem, rng, ws);
        cost_sum += s->cost;
        release_solution(pool, s);
        next = (next + 1) % sources.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["mean_cost"] = benchmark::Counter(static_cast<double>(cost_sum) / state.iterations());
    for (Solution* s : sources) release_solution(pool, s);
}

void BM_LS_Constructed_M_n101_k10(benchmark::State& state) { run(state, "data/M-n101-k10", false); }
void BM_LS_Constructed_X_n200_k36(benchmark::State& state) { run(state, "data/X-n200-k36", false); }
void BM_LS_Improved_M_n101_k10(benchmark::State& state) { run(state, "data/M-n101-k10", true); }
void BM_LS_Improved_X_n200_k36(benchmark::State& state) { run(state, "data/X-n200-k36", true); }

// The scans with and without the bounds that pass over partners and routes
// (the same moves either way), on the larger instances where the bounds are
// meant to pay.
void BM_LS_Bounds(benchmark::State& state, const std::string& name, bool improved, Pruning pruning) {
    run(state, "bench/data/" + name, improved, pruning);
}
BENCHMARK_CAPTURE(BM_LS_Bounds, Constructed_X_n303_k21_plain, "X-n303-k21", false, Pruning::never);
BENCHMARK_CAPTURE(BM_LS_Bounds, Constructed_X_n303_k21_pruned, "X-n303-k21", false, Pruning::always);
BENCHMARK_CAPTURE(BM_LS_Bounds, Improved_X_n303_k21_plain, "X-n303-k21", true, Pruning::never);
BENCHMARK_CAPTURE(BM_LS_Bounds, Improved_X_n303_k21_pruned, "X-n303-k21", true, Pruning::always);
BENCHMARK_CAPTURE(BM_LS_Bounds, Constructed_X_n502_k39_plain, "X-n502-k39", false, Pruning::never);
BENCHMARK_CAPTURE(BM_LS_Bounds, Constructed_X_n502_k39_pruned, "X-n502-k39", false, Pruning::always);
BENCHMARK_CAPTURE(BM_LS_Bounds, Improved_X_n502_k39_plain, "X-n502-k39", true, Pruning::never);
BENCHMARK_CAPTURE(BM_LS_Bounds, Improved_X_n502_k39_pruned, "X-n502-k39", true, Pruning::always);

BENCHMARK(BM_LS_Constructed_M_n101_k10);
BENCHMARK(BM_LS_Constructed_X_n200_k36);
BENCHMARK(BM_LS_Improved_M_n101_k10);
BENCHMARK(BM_LS_Improved_X_n200_k36);

}  // namespace
