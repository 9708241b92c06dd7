/*
 * Formats a run's progress as text for the console and the output, report and solution files,
 * keeping no state of its own between calls. The header lines come first, then report blocks and
 * level lines as the search advances, then the best and the totals. Report blocks share one head
 * format, which write_renumbered can later parse to shift the generation number, so the head and
 * that parser must change together.
 */
#include "evolution/run_report.h"

#include <charconv>

#include "common/clock.h"
#include "model/solution_report.h"

namespace varno {

namespace {

void parameter_line(OutputFile& out, const AnnealingParams& params, int stall_limit) {
    out.print("start_temperature= %f,coolingRate= %f,maxIterations= %d,Temperature No Updatae= %d\n",
              params.start_temperature, params.coolingRate, params.maxIterations, stall_limit);
}

void totals_line(OutputFile& out, long ms, double seconds, int total_generation, double average) {
    out.print("Total_Time :, %ld, ms,Total_Time :, %f, s,Total_generation :, %d,avg once generation=, %f, s\n\n", ms,
              seconds, total_generation, average);
}

// Built from a literal, so data() is null-terminated and generation_head can pass it to %s.
constexpr std::string_view generation_mark = "Generation: ";

}  // namespace

void write_renumbered(std::string_view line, int offset, OutputFile& to) {
    if (offset != 0 && line.substr(0, generation_mark.size()) == generation_mark) {
        const char* digits = line.data() + generation_mark.size();
        const char* end = line.data() + line.size();
        int number = 0;
        // Only the leading digits are replaced; the rest of the line, from stop on, is kept. With
        // offset 40, "Generation: 3" becomes "Generation: 43". A number that is missing or too
        // large for an int falls through, and the line is written unchanged.
        const auto [stop, error] = std::from_chars(digits, end, number);
        if (error == std::errc() && stop != digits) {
            to.print("%.*s%d", static_cast<int>(generation_mark.size()), generation_mark.data(), number + offset);
            to.write(std::string_view(stop, static_cast<std::size_t>(end - stop)));
            return;
        }
    }
    to.write(line);
}

// Needs a generation with a best, so an empty one must not get here. The offset is read through
// its pointer at each call, so a later change to it affects only the heads written afterwards.
void RunReport::generation_head(const Generation& g) {
    const int offset = out_.generation_offset != nullptr ? *out_.generation_offset : 0;
    out_.file(report_index)
        .print("%s%d\nBest solution: %d\nNumber of feasible solutions: %d.\n", generation_mark.data(),
               g.number + offset, g.best->cost, g.feasible_count);
}

void RunReport::start(const RunSettings& settings, const Generation& initial) {
    const char* fixedfilename = settings.fixedfilename.c_str();
    const AnnealingParams& params = settings.annealing;
    const int stall_limit = settings.stall_limit;
    out_.console.print("\nfilename: ,%s(SA),\n", fixedfilename);
    parameter_line(out_.console, params, stall_limit);
    parameter_line(out_.file(output_index), params, stall_limit);
    out_.file(report_index).print("filename: ,%s(SA),\n", fixedfilename);
    parameter_line(out_.file(report_index), params, stall_limit);
    out_.file(solution_index).print("\nfilename: ,%s(SA),random seed=,%d,\n", fixedfilename, settings.seed);
    parameter_line(out_.file(solution_index), params, stall_limit);
    // The initial generation gets a head and a blank line but no solution block.
    last_generation_again(initial);
}

void RunReport::generation(const Generation& g) {
    generation_head(g);
    fprint_solution(out_.file(report_index), *g.best, problem_.vehicles_num, problem_.customers_num);
    out_.file(report_index).write("\n");
}

void RunReport::last_generation_again(const Generation& g) {
    generation_head(g);
    out_.file(report_index).write("\n");
}

// level_seconds_of reproduces the three-decimal rounding of time=, so a change of precision here
// must be made there too.
void RunReport::level(double T, int best_cost, float seconds) {
    out_.file(output_index).print("temperature= %f,best_solution=%d,time=%.3f,\n", T, best_cost, seconds);
}

void RunReport::best(const Solution& best) {
    fprint_solution(out_.file(solution_index), best, problem_.vehicles_num, problem_.customers_num);
    print_solution(out_.console, best, problem_.vehicles_num, problem_.customers_num);
    out_.console.write("    File solution.txt was write on disk.\n");
}

void RunReport::totals(long ms, int total_generation) {
    const double seconds = seconds_of(ms);
    // Divides in double, with total_generation at least 1 for a finite average: 2500 ms over 10
    // generations gives 0.25 s.
    const double average = seconds / total_generation;
    out_.console.print("Total_Time = %ld 毫秒\nTotal_Time = %f 秒\nTotal_generation : %d\navg once generation= %f 秒",
                       ms, seconds, total_generation, average);
    totals_line(out_.file(output_index), ms, seconds, total_generation, average);
    totals_line(out_.file(report_index), ms, seconds, total_generation, average);
    totals_line(out_.file(solution_index), ms, seconds, total_generation, average);
}

}  // namespace varno
