#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "results/campaign/best_solution.h"
#include "results/campaign/campaign_state.h"
#include "results/campaign/jobs.h"
#include "results/campaign/results.h"

namespace varno::kit {

struct TableOutcome {
    int jobs = 0;
    int finished = 0;
    std::vector<results::UnfinishedJob> unfinished;  // failed ones with their reason, then the rest, in job order
};

// Merges every finished job of the campaign into results.csv and results.md,
// with a map of each instance's best solution in maps/NAME.svg, and tells
// where each other job stands: held by a Slurm task (held, by job key, as
// squeue tells), running here (its lock is held), interrupted (its running
// folder is there), failed, or not started. A map that cannot be drawn is
// left out with a warning on standard error. Throws InputError when the job
// list cannot be read or a result file written.
TableOutcome write_campaign_table(const results::CampaignFolder& folder,
                                  const std::map<std::string, results::UnfinishedJob>& held = {});

// The map of a best solution read with read_best_solution.
std::string draw_best_solution(const results::BestSolution& best);

// The SVG map of the best solution on a finished job's summary line, drawn
// with the shared-route file the job ran with. Throws InputError or
// FatalError when the job's files cannot be read.
std::string best_solution_map(const results::CampaignFolder& folder, const results::CampaignJob& job,
                              const std::string& summary_line);

// Tells the user the outcome: a line per failed job on standard error, then
// how many jobs finished, where the results are, and where each unfinished
// job stands on standard output.
void report_outcome(const TableOutcome& outcome, const results::CampaignFolder& folder);

}  // namespace varno::kit
