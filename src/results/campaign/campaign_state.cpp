/*
 * Sorts the jobs of a campaign's list into finished and unfinished by looking at what each left on
 * disk. A job with a readable summary line becomes a result row; for the others the task map, the
 * lock, the running folder and the failure file are asked in turn, and the first that answers
 * decides.
 */
#include "results/campaign/campaign_state.h"

#include <filesystem>

#include "results/campaign/locks.h"

namespace varno::results {

namespace fs = std::filesystem;

UnfinishedJob where_job_stands(const CampaignJob& job, const std::string& finished,
                               const std::map<std::string, UnfinishedJob>& held) {
    const auto by_slurm = held.find(job.key());
    if (by_slurm != held.end()) return by_slurm->second;
    if (job_running(lock_file(finished))) return {job.key(), JobState::running, ""};
    const std::string running = running_folder(finished);
    // Looked at before the failure file, so a job that failed once and was cut short in a later
    // run counts as interrupted.
    if (fs::exists(running))
        return {job.key(), JobState::interrupted,
                holds_checkpoint(running) ? "goes on from its checkpoint" : "starts afresh"};
    const std::string failure = failure_of(finished);
    if (!failure.empty()) return {job.key(), JobState::failed, failure};
    return {job.key(), JobState::not_started, ""};
}

CampaignState read_campaign_state(const CampaignFolder& folder, const std::map<std::string, UnfinishedJob>& held) {
    CampaignState state;
    state.jobs = read_job_list(folder);
    std::map<std::string, std::string> bks_of;
    std::vector<UnfinishedJob> pending;
    for (std::size_t k = 0; k < state.jobs.size(); ++k) {
        const CampaignJob& job = state.jobs[k];
        const std::string finished = folder.finished(job);
        std::string line = finished_summary_line(finished);
        if (line.empty()) {
            // Failed jobs go straight into the result, the rest wait in pending and are appended
            // after the loop.
            const UnfinishedJob unfinished = where_job_stands(job, finished, held);
            (unfinished.state == JobState::failed ? state.unfinished : pending).push_back(unfinished);
            continue;
        }
        // Jobs of one instance share its best-known value, so its files are searched once, even
        // when the value found is empty.
        auto known = bks_of.find(job.instance);
        if (known == bks_of.end()) known = bks_of.emplace(job.instance, best_known_value(job)).first;
        ResultRow row = result_row(job, line, finished + "/output/all_final_output.csv", known->second);
        // The line is moved only here, after result_row has read it.
        state.finished.push_back(FinishedRow{k, std::move(row), std::move(line)});
    }
    state.unfinished.insert(state.unfinished.end(), pending.begin(), pending.end());
    return state;
}

}  // namespace varno::results
