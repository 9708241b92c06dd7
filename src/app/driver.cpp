#include "app/driver.h"

#include <string>

#include "app/run_tally.h"
#include "common/clock.h"
#include "evolution/annealing.h"
#include "input/shared_routes.h"
#include "model/problem.h"
#include "model/solution.h"

namespace varno {

namespace {

// Releases what a finished run leaves behind, except what the tally copied.
void release_run(RunResult& result, RunContext& ctx) {
    Generation& g = result.last;
    bool best_in_population = false;
    for (Solution* s : g.population) {
        if (s == g.best) best_in_population = true;
        release_solution(ctx.pool, s);
    }
    if (g.best && !best_in_population) release_solution(ctx.pool, g.best);
    g.population.clear();
    g.best = nullptr;
}

}  // namespace

void run_driver(const RunConfig& config, const Instance& instance, std::FILE* shared_stream, OutputFile& summary,
                OutputFile& console) {
    const SharedRoutes shared = read_shared_routes(shared_stream, instance.header.customers_num);
    const Problem problem(instance, shared);
    RunTally tally(problem);

    const std::string output_path = "./output/" + config.fixedfilename + "_output_file.csv";
    int next_generation_number = 1;

    for (int run = 1; run <= run_count; ++run) {
        console.print("run=%d\n", run);
        RunContext ctx(problem, run, next_generation_number);
        OutputFile output = OutputFile::append(output_path);
        output.print("\nfilename: ,%s(SA),\n", config.filename.c_str());
        OutputFile solution = OutputFile::append(config.fixedfilename + "_solution.csv");
        OutputFile report = OutputFile::append(config.fixedfilename + "_report.txt");

        const long start = clock_ms();
        RunResult result = DE(problem, *config.technique, config.stall_limit, config.annealing, config.fixedfilename,
                              run, RunOutputs{console, output, report, solution}, ctx);
        output.close();
        report.close();
        solution.close();
        next_generation_number += result.total_generation;
        console.write("完成 一世代\n");
        const long finish = clock_ms();

        const double spend = seconds_of(finish - start);
        console.print("every_time_spend[%d]=%lf\n", run, spend);
        console.print(" every_time_cost[%d]=%d\n", run, result.last.best->cost);
        tally.record(run, *result.last.best, spend);
        release_run(result, ctx);
    }

    summary.write(tally.summary_line(config.fixedfilename));
    summary.close();
}

}  // namespace varno
