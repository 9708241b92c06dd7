#pragma once

#include <map>
#include <string>
#include <vector>

#include "results/campaign/jobs.h"
#include "results/campaign/results.h"

namespace varno::kit {

// A job array the campaign has submitted: its job id, and the task list its
// tasks read (a file name in the campaign's slurm folder). Each submission
// has a task list of its own, so that an array still queued runs the jobs it
// was given whatever later commands do to the job list.
struct SubmittedArray {
    std::string id;
    std::string task_list;
};

// The arrays in the order submitted (DIR/slurm/arrays.tsv); none before the
// first submission. Throws InputError when the record cannot be read.
std::vector<SubmittedArray> read_arrays(const results::CampaignFolder& folder);
void record_array(const results::CampaignFolder& folder, const SubmittedArray& array);

// The name of the task list the next submission writes.
std::string next_task_list(const results::CampaignFolder& folder);

// What Slurm says of the campaign's arrays: the jobs a task of one of them
// still holds (queued, running, being requeued or ending), by job key, as
// queued or running with the task and Slurm's state and reason.
struct SlurmView {
    bool asked = false;   // the campaign has arrays and squeue answered
    std::string trouble;  // why squeue could not be asked, or failed; empty when it answered
    std::map<std::string, results::UnfinishedJob> held;
    std::vector<std::string> arrays;  // the ids of the arrays that still hold a task
};

// Asks squeue about the campaign's arrays; asks nothing when there are none.
SlurmView ask_slurm(const results::CampaignFolder& folder);

// The same from squeue's lines (array job id, task id, state, reason,
// separated by tabs), given the jobs of each array's task list by array id.
SlurmView slurm_view(const std::string& squeue_output,
                     const std::map<std::string, std::vector<std::string>>& keys_by_array);

}  // namespace varno::kit
