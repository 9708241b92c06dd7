/*
 * Plans the jobs of a campaign, keeps them in a tab-separated list and tells from a job's folders
 * how far it got. plan_jobs refuses what the list or the folder names could not hold,
 * write_job_file stores the jobs, and read_job_file brings them back. The finished folder's path
 * is the base of the running, failed and lock paths, which differ from it only by a suffix.
 */
#include "results/campaign/jobs.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

#include "results/records/input_error.h"
#include "results/records/output.h"
#include "results/records/summary_line.h"
#include "results/records/text_lines.h"

namespace varno::results {

namespace fs = std::filesystem;

namespace {

bool readable(const std::string& path) { return fs::is_regular_file(path) && ::access(path.c_str(), R_OK) == 0; }

}  // namespace

std::string shared_source_next_to(const std::string& instance, const std::string& name) {
    const fs::path folder = fs::path(instance).parent_path();
    // The order is the preference: NAME.sol is tried only when NAME_Gurobi.txt is not readable.
    for (const std::string& candidate : {name + "_Gurobi.txt", name + ".sol"})
        if (readable((folder / candidate).string())) return (folder / candidate).string();
    return {};
}

std::string running_folder(const std::string& finished_folder) { return finished_folder + ".partial"; }
std::string failed_folder(const std::string& finished_folder) { return finished_folder + ".failed"; }
std::string lock_file(const std::string& finished_folder) { return finished_folder + ".lock"; }

std::vector<CampaignJob> plan_jobs(const std::vector<std::string>& instances, const std::vector<int>& techniques) {
    std::vector<CampaignJob> jobs;
    std::map<std::string, std::string> names;  // NAME -> the instance that took it
    for (const std::string& given : instances) {
        if (given.find_first_of("\t\n\r") != std::string::npos)
            throw InputError(given, 0, "a tab or a line end in an instance path is not supported");
        // Opened only to learn whether it can be, with errno giving the reason for the message. A
        // folder may open too, hence the check for a regular file that follows.
        if (std::FILE* f = std::fopen(given.c_str(), "r"))
            std::fclose(f);
        else
            throw InputError(given, 0, std::string("cannot open: ") + std::strerror(errno));
        if (!fs::is_regular_file(given)) throw InputError(given, 0, "not an instance file");
        // Made absolute so that the job does not depend on the directory it is started from.
        const fs::path path = fs::absolute(given).lexically_normal();
        const std::string name = path.stem().string();
        // emplace keeps the first entry of a name. With a/X.vrp and b/X.vrp the second finds X
        // taken, as both would run technique 1 in X-c1; the same path given twice is refused as
        // well.
        const auto [taken, fresh] = names.emplace(name, given);
        if (!fresh)
            throw InputError(given, 0,
                             "the instance name " + name + " is taken by " + taken->second +
                                 ": the jobs of both would share their folders");
        for (int technique : techniques)
            jobs.push_back(CampaignJob{path.string(), name, technique, shared_source_next_to(path.string(), name)});
    }
    return jobs;
}

void write_job_file(const std::string& path, const std::string& jobs_folder, const std::vector<CampaignJob>& jobs) {
    const std::string root = fs::absolute(jobs_folder).lexically_normal().string();
    std::string text;
    for (const CampaignJob& job : jobs) {
        // A field that held a tab or a line end would be read back as other
        // jobs, in other folders.
        const std::string folder = root + "/" + job.key();
        // The folder is checked too, since the campaign's own path may hold such a character even
        // when the instance paths do not.
        for (const std::string* field : {&folder, &job.instance, &job.source})
            if (field->find_first_of("\t\n\r") != std::string::npos)
                throw InputError(path, 0, "a tab or a line end in " + *field + " cannot go into a job list");
        text += folder + "\t" + std::to_string(job.technique) + "\t" + job.instance + "\t" +
                job.source + "\n";
    }
    // The text is complete before the file is touched, so a refused field leaves an earlier list
    // as it was.
    replace_output(path, text);
}

std::vector<ListedJob> read_job_file(const std::string& path) {
    if (!fs::exists(path)) throw InputError(path, 0, "cannot open: no such file");
    std::vector<ListedJob> jobs;
    long number = 0;
    for (const std::string& line : read_lines(path)) {
        // Counted from 1 and raised before any check, so that the error names the line as an
        // editor shows it.
        ++number;
        const std::vector<std::string_view> fields = split_fields(line, '\t');
        int technique = 0;
        // Exactly four fields, with the technique from 1 to 4. A job without a shared-route source
        // is still written with its last tab, so its fourth field is empty.
        if (fields.size() != 4 || !parse_int(fields[1], technique) || technique < 1 || technique > 4)
            throw InputError(path, number, "expected a job: folder, technique, instance, shared-route source");
        const std::string instance(fields[2]);
        // The name is not in the list but derived from the instance path the way plan_jobs does
        // it, so job.key() gives the same folder name again.
        jobs.push_back(ListedJob{std::string(fields[0]), CampaignJob{instance, fs::path(instance).stem().string(),
                                                                     technique, std::string(fields[3])}});
    }
    return jobs;
}

void write_job_list(const CampaignFolder& folder, const std::vector<CampaignJob>& jobs) {
    write_job_file(folder.job_list(), folder.jobs(), jobs);
}

std::vector<CampaignJob> read_job_list(const CampaignFolder& folder) {
    if (!fs::exists(folder.job_list()))
        throw InputError(folder.job_list(), 0, "cannot open: not a campaign folder (no job list)");
    std::vector<CampaignJob> jobs;
    for (ListedJob& listed : read_job_file(folder.job_list())) jobs.push_back(std::move(listed.job));
    return jobs;
}

std::string finished_summary_line(const std::string& finished_folder) {
    const std::string summary = finished_folder + "/output/all_final_output.csv";
    if (!fs::is_regular_file(summary)) return {};
    try {
        const std::vector<std::string> lines = read_lines(summary);
        if (lines.empty()) return {};
        // Parsed only as a check; the result is dropped. A last line that does not read as a
        // summary throws, and the job then counts as not finished instead of stopping the caller.
        parse_summary_line(lines.back(), summary, static_cast<long>(lines.size()));
        return lines.back();
    } catch (const InputError&) {
        return {};
    }
}

bool holds_checkpoint(const std::string& running_folder) {
    std::error_code error;
    // With the error code a missing output folder gives an empty walk instead of an exception, and
    // the answer is false.
    for (const fs::directory_entry& entry : fs::directory_iterator(running_folder + "/output", error))
        if (entry.path().extension() == ".checkpoint" && entry.is_regular_file(error)) return true;
    return false;
}

std::string failure_of(const std::string& finished_folder) {
    // A summary line outweighs a failed folder left by an earlier run.
    if (!finished_summary_line(finished_folder).empty()) return {};
    const std::string reason = failed_folder(finished_folder) + "/" + failure_file;
    if (!fs::exists(reason)) return {};
    try {
        const std::vector<std::string> lines = read_lines(reason);
        // An empty failure file still yields a word, because an empty result means that the job
        // has not failed.
        return lines.empty() ? std::string("failed") : lines.front();
    } catch (const InputError&) {
        return "failed";
    }
}

}  // namespace varno::results
