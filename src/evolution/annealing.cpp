#include "evolution/annealing.h"

#include "common/fatal_error.h"
#include "model/construction.h"
#include "model/solution_report.h"

namespace varno {

namespace {

void write_parameter_line(std::FILE* out, const AnnealingParams& params, int stall_limit) {
    std::fprintf(out, "start_temperature= %f,coolingRate= %f,maxIterations= %d,Temperature No Updatae= %d\n",
                 params.start_temperature, params.coolingRate, params.maxIterations, stall_limit);
}

void write_generation_head(std::FILE* out, const Generation& g) {
    std::fprintf(out, "Generation: %d\nBest solution: %d\nNumber of feasible solutions: %d.\n", g.number, g.best->cost,
                 g.feasible_count);
}

void write_totals_line(std::FILE* out, long ms, double seconds, int total_generation, double average) {
    std::fprintf(out,
                 "Total_Time :, %ld, ms,Total_Time :, %f, s,Total_generation :, %d,avg once generation=, %f, s\n\n", ms,
                 seconds, total_generation, average);
}

}  // namespace

Generation initial_generation(const Problem& problem, int NP, RunContext& ctx) {
    Generation g;
    g.number = ctx.counter.take();
    g.population.assign(static_cast<std::size_t>(NP), nullptr);
    for (int i = 0; i < NP; ++i) {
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

RunResult DE(const Problem& problem, int technique, AppendFile& output_file, int stall_limit,
             const AnnealingParams& params, const std::string& fixedfilename, int run, RunContext& ctx) {
    const long level_start = clock_ms();
    const long total_start = clock_ms();

    const int NP = 3 * problem.customers_num;
    const int vehicles = problem.vehicles_num;
    const int customers_num = problem.customers_num;

    Generation current = initial_generation(problem, NP, ctx);

    int total_generation = 1;
    int level_best = current.best->cost;
    int stall = 0;
    double T = params.start_temperature;
    const double cooling = params.coolingRate;
    const int iterations = params.maxIterations;

    AppendFile solution_owner = AppendFile::open(fixedfilename + "_solution.csv");
    AppendFile report_owner = AppendFile::open(fixedfilename + "_report.txt");
    std::FILE* const output = output_file.get();
    std::FILE* const solution_file = solution_owner.get();
    std::FILE* const report = report_owner.get();

    std::printf("\nfilename: ,%s(SA),\n", fixedfilename.c_str());
    write_parameter_line(stdout, params, stall_limit);
    write_parameter_line(output, params, stall_limit);
    std::fprintf(report, "filename: ,%s(SA),\n", fixedfilename.c_str());
    write_parameter_line(report, params, stall_limit);
    std::fprintf(solution_file, "\nfilename: ,%s(SA),random seed=,%d,\n", fixedfilename.c_str(), run);
    write_parameter_line(solution_file, params, stall_limit);
    write_generation_head(report, current);
    std::fputs("\n", report);

    do {
        if (iterations > 0) {
            total_generation += iterations;
            for (int k = 0; k < iterations; ++k) {
                Generation next = new_generation(current, problem, technique, T, ctx);
                write_generation_head(report, next);
                fprint_solution(report, *next.best, vehicles, customers_num);
                std::fputs("\n", report);
                retire_generation(current, next, ctx);
                current = std::move(next);
            }
        }
        const int g = current.best->cost;
        if (g < level_best)
            stall = 0;
        else
            ++stall;
        T = T * cooling;
        std::fprintf(output, "temperature= %f,best_solution=%d,time=%.3f,\n", T, g,
                     seconds_of(clock_ms() - level_start));
        if (g < level_best) level_best = g;
    } while (stall <= stall_limit);

    if (total_generation == 500000) {
        write_generation_head(report, current);
        std::fputs("\n", report);
    }

    fprint_solution(solution_file, *current.best, vehicles, customers_num);
    print_solution(*current.best, vehicles, customers_num);
    std::printf("    File solution.txt was write on disk.\n");

    const long ms = clock_ms() - total_start;
    const double seconds = seconds_of(ms);
    const double average = seconds / total_generation;
    std::printf("Total_Time = %ld 毫秒\nTotal_Time = %f 秒\nTotal_generation : %d\navg once generation= %f 秒", ms,
                seconds, total_generation, average);

    write_totals_line(output, ms, seconds, total_generation, average);
    write_totals_line(report, ms, seconds, total_generation, average);
    write_totals_line(solution_file, ms, seconds, total_generation, average);

    output_file.close();
    report_owner.close();
    solution_owner.close();

    RunResult result;
    result.last = std::move(current);
    result.total_generation = total_generation;
    return result;
}

}  // namespace varno
