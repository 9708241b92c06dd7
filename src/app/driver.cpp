#include "app/driver.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "evolution/annealing.h"
#include "input/shared_routes.h"
#include "model/problem.h"
#include "model/solution.h"

namespace varno {

namespace {

constexpr int run_count = 10;

void append_format(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void append_format(std::string& out, const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
    } else {
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
}

// Releases what a finished run leaves behind, except the record kept, which
// the driver has copied into its own pool by then.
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

int run_driver(const RunConfig& config, const Instance& instance, std::FILE* shared_stream, std::FILE* summary) {
    const int customers_num = instance.header.customers_num;
    const SharedRoutes shared = read_shared_routes(shared_stream, customers_num);
    const Problem problem(instance, shared);

    // The keepers outlive the runs, so they live in a pool of the driver's own
    // and hold copies of the run results they keep.
    SolutionPool keepers(customers_num, problem.vehicles_num, shared);
    Solution* best_of_runs = nullptr;
    Solution* worst_of_runs = new_solution(keepers);
    worst_of_runs->cost = 0;

    int every_time_cost[run_count] = {};
    double every_time_spend[run_count] = {};
    const std::string output_path = "./output/" + config.fixedfilename + "_output_file.csv";
    int next_generation_number = 1;

    for (int run = 1; run <= run_count; ++run) {
        std::printf("run=%d\n", run);
        RunContext ctx(problem, run, next_generation_number);
        AppendFile output = AppendFile::open(output_path);
        std::fprintf(output.get(), "\nfilename: ,%s(SA),\n", config.filename.c_str());

        const long start = clock_ms();
        RunResult result =
            DE(problem, config.technique, output, config.stall_limit, config.annealing, config.fixedfilename, run, ctx);
        next_generation_number += result.total_generation;
        std::printf("完成 一世代\n");
        const long finish = clock_ms();

        const double spend = seconds_of(finish - start);
        every_time_spend[run - 1] = spend;
        std::printf("every_time_spend[%d]=%lf\n", run, spend);
        const int v = result.last.best->cost;
        every_time_cost[run - 1] = v;
        std::printf(" every_time_cost[%d]=%d\n", run, v);

        // The first run's result always starts the best, whatever its cost.
        if (best_of_runs == nullptr || v < best_of_runs->cost) {
            if (best_of_runs) release_solution(keepers, best_of_runs);
            best_of_runs = copy_solution(keepers, *result.last.best);
        } else if (v > worst_of_runs->cost) {
            release_solution(keepers, worst_of_runs);
            worst_of_runs = copy_solution(keepers, *result.last.best);
        }
        release_run(result, ctx);
    }

    const int b = best_of_runs->cost;
    const int w = worst_of_runs->cost;
    double cost_sum = 0.0;
    double time_sum = 0.0;
    double gap_sum = 0.0;
    for (int r = 0; r < run_count; ++r) {
        cost_sum += every_time_cost[r];
        time_sum += every_time_spend[r];
        const float gap = static_cast<float>(every_time_cost[r] - b) / static_cast<float>(b);
        gap_sum += static_cast<double>(gap);
    }

    std::string line;
    line.reserve(4096);
    append_format(line, "%s(SA),", config.fixedfilename.c_str());
    append_format(line, "%d,", b);
    append_format(line, "%lf,", cost_sum / 10.0);
    append_format(line, "%d,", w);
    append_format(line, "%.3f,", time_sum / 10.0);
    append_format(line, "%lf,", gap_sum / 10.0);
    line += best_of_runs->feasible ? "Feasible solution," : "Infeasible solution,";
    append_format(line, "Cost: %d,", b);
    for (int r = 0; r < best_of_runs->route_count; ++r) {
        line += "0 ";
        for (int j = 0; j < best_of_runs->route_len[r]; ++j) append_format(line, "%d ", best_of_runs->routes(r, j));
    }
    line += ",Transfer Customers:   ";
    for (int c = 1; c < customers_num; ++c)
        if (best_of_runs->Customer_Transfer[c] == 1) append_format(line, "%d   ", c);
    line += ",";
    append_format(line, "Transfer_Car_Number: %d,\n", best_of_runs->Transfer_Car_Number);

    // One write of the whole line: a buffer that holds all of it means the
    // stream hands it to the system in one piece when it is closed, so lines of
    // invocations running side by side do not interleave.
    std::vector<char> summary_buffer(line.size() + 1);
    std::setvbuf(summary, summary_buffer.data(), _IOFBF, summary_buffer.size());
    std::fwrite(line.data(), 1, line.size(), summary);
    std::fclose(summary);
    return 0;
}

}  // namespace varno
