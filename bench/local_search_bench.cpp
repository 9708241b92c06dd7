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

#include "input/instance.h"
#include "input/shared_routes.h"
#include "model/construction.h"
#include "model/evaluate.h"
#include "model/problem.h"
#include "model/rng.h"
#include "model/solution.h"
#include "search/local_search.h"
#include "search/workspace.h"

namespace {

using namespace varno;

struct Loaded {
    Instance instance;
    SharedRoutes shared;
    Problem problem;
};

std::unique_ptr<Loaded> load(const std::string& name) {
    auto l = std::make_unique<Loaded>();
    const std::string base = std::string(VARNO_SOURCE_DIR) + "/data/" + name;
    std::FILE* in = std::fopen((base + ".vrp").c_str(), "r");
    if (!in) return nullptr;
    read_header(in, l->instance.header, nullptr);
    read_sections(in, l->instance);
    build_distance_matrix(l->instance);
    l->instance.transfer_cost_once = compute_transfer_cost_once(l->instance);
    std::FILE* shared = std::fopen((base + "_Gurobi.txt").c_str(), "r");
    if (!shared) return nullptr;
    l->shared = read_shared_routes(shared, l->instance.header.customers_num);
    std::fclose(shared);
    l->problem = Problem(l->instance, l->shared);
    return l;
}

void run(benchmark::State& state, const std::string& name, bool improved) {
    std::unique_ptr<Loaded> l = load(name);
    if (!l) {
        state.SkipWithError(("cannot read " + name).c_str());
        return;
    }
    const Problem& problem = l->problem;
    SolutionPool pool(problem.customers_num, problem.vehicles_num, l->shared);
    SearchWorkspace ws(problem);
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

void BM_LS_Constructed_M_n101_k10(benchmark::State& state) { run(state, "M-n101-k10", false); }
void BM_LS_Constructed_X_n200_k36(benchmark::State& state) { run(state, "X-n200-k36", false); }
void BM_LS_Improved_M_n101_k10(benchmark::State& state) { run(state, "M-n101-k10", true); }
void BM_LS_Improved_X_n200_k36(benchmark::State& state) { run(state, "X-n200-k36", true); }

BENCHMARK(BM_LS_Constructed_M_n101_k10);
BENCHMARK(BM_LS_Constructed_X_n200_k36);
BENCHMARK(BM_LS_Improved_M_n101_k10);
BENCHMARK(BM_LS_Improved_X_n200_k36);

}  // namespace
