// What a checkpoint costs on the largest instance: two active runs of
// X-n1001-k43 (3003 solutions each), saved as the runs save themselves at a
// generation boundary (SaveTwoRuns, in the runs' own threads), encoded:
// compressed and checksummed (EncodeWithChecksum, in the checkpoint's
// writing thread), and written durably (synced and renamed) into a scratch
// folder (WriteDurably). The checkpoint's size is the counter "bytes", and
// per active run "bytes_per_run".

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_problem.h"

#include "checkpoint/checkpoint_file.h"
#include "common/durable_file.h"
#include "evolution/annealing.h"
#include "evolution/run_state.h"

namespace {

using namespace varno;

// Two runs' initial generations: as large as a run's state ever is.
struct TwoRuns {
    std::unique_ptr<bench::LoadedProblem> loaded;
    std::unique_ptr<RunContext> run[2];
    Generation current[2];
    RunState state[2];
};

TwoRuns& two_runs() {
    static TwoRuns* made = [] {
        auto* t = new TwoRuns;
        t->loaded = bench::load_problem(std::string(VARNO_SOURCE_DIR) + "/bench/data/X-n1001-k43");
        if (!t->loaded) return t;
        for (int k = 0; k < 2; ++k) {
            t->run[k] = std::make_unique<RunContext>(t->loaded->problem, k + 1, 1);
            t->current[k] = initial_generation(t->loaded->problem, 3 * t->loaded->problem.customers_num, *t->run[k]);
            t->state[k].rng_state = t->run[k]->rng.state();
        }
        return t;
    }();
    return *made;
}

Checkpoint checkpoint_of(TwoRuns& t) {
    Checkpoint c;
    c.runs.resize(10);
    for (int k = 0; k < 2; ++k) {
        std::string bytes;
        ByteWriter out(bytes);
        save_run(out, t.state[k], t.current[k], t.loaded->problem);
        RunRecord& r = c.runs[static_cast<std::size_t>(k)];
        r.kind = RunRecord::Kind::active;
        r.state = std::make_shared<const std::string>(std::move(bytes));
        for (FilePlace& p : r.files) p = FilePlace{true, "", 0};
    }
    return c;
}

void SaveTwoRuns(benchmark::State& state) {
    TwoRuns& t = two_runs();
    if (!t.loaded) return state.SkipWithError("cannot read bench/data/X-n1001-k43");
    for (auto _ : state) benchmark::DoNotOptimize(checkpoint_of(t));
}

void EncodeWithChecksum(benchmark::State& state) {
    TwoRuns& t = two_runs();
    if (!t.loaded) return state.SkipWithError("cannot read bench/data/X-n1001-k43");
    const Checkpoint c = checkpoint_of(t);
    std::size_t size = 0;
    for (auto _ : state) size = encode_checkpoint_pieces(c).size();
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["bytes_per_run"] = static_cast<double>(size) / 2;
}

void WriteDurably(benchmark::State& state) {
    TwoRuns& t = two_runs();
    if (!t.loaded) return state.SkipWithError("cannot read bench/data/X-n1001-k43");
    const CheckpointBytes bytes = encode_checkpoint_pieces(checkpoint_of(t));
    std::string folder = (std::filesystem::temp_directory_path() / "varno_checkpoint_bench_XXXXXX").string();
    if (!::mkdtemp(folder.data())) return state.SkipWithError("no scratch folder");
    for (auto _ : state) replace_durably(folder + "/c", folder + "/.c.tmp", bytes.pieces(), "c");
    std::filesystem::remove_all(folder);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(SaveTwoRuns)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EncodeWithChecksum)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WriteDurably)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
