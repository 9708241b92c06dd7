#pragma once

#include <map>
#include <string>
#include <vector>

#include "results/campaign/jobs.h"
#include "results/campaign/results.h"

namespace varno::results {

// A finished job: its row, from its summary line.
struct FinishedRow {
    std::size_t job = 0;  // in the job list
    ResultRow row;
    std::string summary_line;
};

// Where every job of a campaign stands.
struct CampaignState {
    std::vector<CampaignJob> jobs;          // the job list
    std::vector<FinishedRow> finished;      // in job order
    std::vector<UnfinishedJob> unfinished;  // failed ones with their reason, then the rest, in job order
};

// Reads the job list, the summary line of every finished job (with the
// best-known value of its instance) and where each other job stands (see
// where_job_stands). Throws InputError when the job list cannot be read or a
// summary line does not read as one.
CampaignState read_campaign_state(const CampaignFolder& folder, const std::map<std::string, UnfinishedJob>& held);

// Where a job stands that has no summary line in its finished folder: held
// by a Slurm task (held, by job key, as squeue tells), running here (its lock
// is held), interrupted (its running folder is there), failed, or not started.
UnfinishedJob where_job_stands(const CampaignJob& job, const std::string& finished,
                               const std::map<std::string, UnfinishedJob>& held);

}  // namespace varno::results
