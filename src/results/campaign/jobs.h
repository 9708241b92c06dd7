#pragma once

#include <string>
#include <vector>

namespace varno::results {

// One job of a campaign: one technique on one instance, in a folder of its
// own so that no two jobs append to the same report file.
struct CampaignJob {
    std::string instance;  // the instance file, an absolute path
    std::string name;      // the instance file's name without its extension: NAME
    int technique = 0;
    // NAME_Gurobi.txt next to the instance when it exists, else NAME.sol
    // there (turned into a shared-route file by the job); empty with neither.
    std::string source;

    std::string key() const { return name + "-c" + std::to_string(technique); }
};

// The files of a campaign folder.
struct CampaignFolder {
    std::string dir;  // as given

    std::string job_list() const { return dir + "/jobs.tsv"; }
    std::string job_log() const { return dir + "/jobs.log"; }
    std::string jobs() const { return dir + "/jobs"; }
    std::string finished(const CampaignJob& job) const { return jobs() + "/" + job.key(); }
    std::string results_csv() const { return dir + "/results.csv"; }
    std::string results_md() const { return dir + "/results.md"; }
    std::string maps() const { return dir + "/maps"; }
    // The Slurm side: the arrays submitted, their task lists, the batch
    // script, the tasks' output.
    std::string slurm() const { return dir + "/slurm"; }
};

// A job of a job list, with the folder the list names for it.
struct ListedJob {
    std::string folder;  // the finished folder, an absolute path
    CampaignJob job;
};

// A job's folder while it runs, and after it failed; the finished folder is
// the plain one (see run_job_command.cpp). Beside them, the file a running
// job holds a lock on.
std::string running_folder(const std::string& finished_folder);
std::string failed_folder(const std::string& finished_folder);
std::string lock_file(const std::string& finished_folder);
// The file in a failed folder that holds why the job failed, in one line.
inline constexpr const char* failure_file = "failure.txt";

// NAME_Gurobi.txt next to the instance when it can be read, else NAME.sol
// there; empty with neither.
std::string shared_source_next_to(const std::string& instance, const std::string& name);

// The jobs, instance by instance in the order given, each with the techniques
// in the order given. Throws InputError for an instance that cannot be read,
// a path holding a tab or a line end (the job list could not hold it), and
// two instances of the same NAME (their jobs would share folders).
std::vector<CampaignJob> plan_jobs(const std::vector<std::string>& instances, const std::vector<int>& techniques);

// The job list handed to parallel, one job per line, fields separated by a
// tab: the finished folder (absolute), the technique, the instance, the
// shared-route source. table reads it back to learn the campaign's jobs.
void write_job_list(const CampaignFolder& folder, const std::vector<CampaignJob>& jobs);
std::vector<CampaignJob> read_job_list(const CampaignFolder& folder);

// The same for any file of that form (a Slurm array's task list): the jobs
// written with their folders in jobs_folder, read back with the folders named.
void write_job_file(const std::string& path, const std::string& jobs_folder, const std::vector<CampaignJob>& jobs);
std::vector<ListedJob> read_job_file(const std::string& path);

// The summary line a finished job left (its folder's
// output/all_final_output.csv, last line); empty when the job has not
// finished: no folder, no such file, or a line that does not read as one.
std::string finished_summary_line(const std::string& finished_folder);

// Whether a job's running folder holds a checkpoint of varno's to go on
// from (output/*.checkpoint).
bool holds_checkpoint(const std::string& running_folder);

// Why the job failed the last time it ran; empty when it has not failed, or
// has finished since.
std::string failure_of(const std::string& finished_folder);

}  // namespace varno::results
