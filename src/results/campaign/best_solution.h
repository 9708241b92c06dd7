#pragma once

#include <memory>
#include <string>

#include "model/problem.h"
#include "results/campaign/jobs.h"
#include "results/records/problem_files.h"
#include "results/records/solution_record.h"

namespace varno::results {

// The best solution on a finished job's summary line as its map shows it:
// the problem the job ran on (its shared-route file, and the fleet its routes
// need) and the record priced.
struct BestSolution {
    std::unique_ptr<ProblemFiles> files;
    Problem problem;  // points into files
    std::unique_ptr<SolutionRecord> record;
    Pricing pricing;
};

// The shared-route file the job ran with: the one it made from NAME.sol, or
// the one next to the instance.
std::string shared_file_of(const CampaignFolder& folder, const CampaignJob& job);

// Throws InputError or FatalError when the job's files cannot be read.
BestSolution read_best_solution(const CampaignFolder& folder, const CampaignJob& job, const std::string& summary_line);

}  // namespace varno::results
