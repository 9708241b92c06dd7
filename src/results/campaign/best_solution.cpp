/*
 * Turns a finished job's summary line back into a priced solution. The line is parsed first, then
 * the problem is loaded with the job's shared-route file, and the record and its pricing are built
 * on that problem.
 */
#include "results/campaign/best_solution.h"

#include <filesystem>

#include "results/records/summary_line.h"

namespace varno::results {

namespace fs = std::filesystem;

std::string shared_file_of(const CampaignFolder& folder, const CampaignJob& job) {
    const std::string made = folder.finished(job) + "/" + job.name + "_Gurobi.txt";
    return fs::exists(made) ? made : job.source;
}

BestSolution read_best_solution(const CampaignFolder& folder, const CampaignJob& job, const std::string& summary_line) {
    const SummaryLine line = parse_summary_line(summary_line, folder.finished(job), 0);
    BestSolution best;
    best.files = load_problem(job.instance, shared_file_of(folder, job));
    // More routes than the instance's vehicles: the job ran with a larger
    // fleet (varno's -V), which the line's routes give.
    const int routes = static_cast<int>(line.solution.routes.size());
    // The first load tells how many vehicles the instance has: with 10 there and 12 routes on the
    // line, the problem is loaded again for 12.
    if (routes > best.files->problem().vehicles_num)
        best.files = load_problem(job.instance, shared_file_of(folder, job), routes);
    // Taken only after the possible second load, which destroys the first files, since problem
    // points into them.
    best.problem = best.files->problem();
    best.record = std::make_unique<SolutionRecord>(best.problem, line.solution);
    best.pricing = price(best.problem, *best.record);
    return best;
}

}  // namespace varno::results
