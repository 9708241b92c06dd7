#include "kit/campaign/slurm_queue.h"

#include <algorithm>
#include <filesystem>

#include "kit/campaign/child_process.h"
#include "results/records/input_error.h"
#include "results/records/output.h"
#include "results/records/text_lines.h"

namespace varno::kit {

using namespace results;

namespace fs = std::filesystem;

namespace {

std::string arrays_file(const CampaignFolder& folder) { return folder.slurm() + "/arrays.tsv"; }

// The states of a task that Slurm has let go of for good; squeue shows them
// for a while after the end (MinJobAge). A task in any other state holds its
// job: it will run, runs, or is being requeued.
bool ended(std::string_view state) {
    for (const char* end : {"COMPLETED", "CANCELLED", "FAILED", "TIMEOUT", "NODE_FAIL", "PREEMPTED", "BOOT_FAIL",
                            "DEADLINE", "OUT_OF_MEMORY", "REVOKED"})
        if (state == end) return true;
    return false;
}

// The states in which a task has its node and runs the job (or is leaving it).
bool on_a_node(std::string_view state) {
    for (const char* running : {"RUNNING", "COMPLETING", "CONFIGURING", "SIGNALING", "STAGE_OUT", "SUSPENDED"})
        if (state == running) return true;
    return false;
}

}  // namespace

std::vector<SubmittedArray> read_arrays(const CampaignFolder& folder) {
    const std::string path = arrays_file(folder);
    std::vector<SubmittedArray> arrays;
    if (!fs::exists(path)) return arrays;
    long number = 0;
    for (const std::string& line : read_lines(path)) {
        ++number;
        const std::vector<std::string_view> fields = split_fields(line, '\t');
        if (fields.size() != 2 || fields[0].empty() || fields[1].empty())
            throw InputError(path, number, "expected a job array: its job id and its task list");
        arrays.push_back(SubmittedArray{std::string(fields[0]), std::string(fields[1])});
    }
    return arrays;
}

void record_array(const CampaignFolder& folder, const SubmittedArray& array) {
    std::string text;
    for (const SubmittedArray& known : read_arrays(folder)) text += known.id + "\t" + known.task_list + "\n";
    replace_output(arrays_file(folder), text + array.id + "\t" + array.task_list + "\n");
}

std::string next_task_list(const CampaignFolder& folder) {
    const std::vector<SubmittedArray> arrays = read_arrays(folder);
    for (std::size_t k = arrays.size() + 1;; ++k) {
        const std::string name = "tasks-" + std::to_string(k) + ".tsv";
        if (std::none_of(arrays.begin(), arrays.end(), [&](const SubmittedArray& a) { return a.task_list == name; }))
            return name;
    }
}

SlurmView slurm_view(const std::string& squeue_output,
                     const std::map<std::string, std::vector<std::string>>& keys_by_array) {
    SlurmView view;
    for (const std::string_view line : split_fields(squeue_output, '\n')) {
        const std::vector<std::string_view> fields = split_fields(line, '\t');
        int task = 0;
        if (fields.size() != 4 || !parse_int(fields[1], task) || ended(fields[2])) continue;
        const auto array = keys_by_array.find(std::string(fields[0]));
        if (array == keys_by_array.end() || task < 1 || static_cast<std::size_t>(task) > array->second.size()) continue;
        UnfinishedJob job{array->second[task - 1], JobState::queued,
                          "Slurm task " + array->first + "_" + std::to_string(task)};
        if (on_a_node(fields[2])) job.state = JobState::running;
        if (fields[2] != "PENDING" && fields[2] != "RUNNING") job.detail += ": " + std::string(fields[2]);
        // A running task keeps the reason it last waited for.
        if (job.state == JobState::queued && !fields[3].empty() && fields[3] != "None")
            job.detail += ", " + std::string(fields[3]);
        view.held[job.key] = job;
        if (std::find(view.arrays.begin(), view.arrays.end(), array->first) == view.arrays.end())
            view.arrays.push_back(array->first);
    }
    return view;
}

SlurmView ask_slurm(const CampaignFolder& folder) {
    const std::vector<SubmittedArray> arrays = read_arrays(folder);
    SlurmView view;
    if (arrays.empty()) return view;
    if (find_on_path("squeue").empty()) {
        view.trouble = "squeue is not on PATH";
        return view;
    }
    std::map<std::string, std::vector<std::string>> keys_by_array;
    for (const SubmittedArray& array : arrays) {
        std::vector<std::string>& keys = keys_by_array[array.id];
        for (const ListedJob& listed : read_job_file(folder.slurm() + "/" + array.task_list))
            keys.push_back(listed.job.key());
    }
    // All of the user's tasks, one a line, in every state: squeue refuses a
    // single job id it has forgotten, and a task that has ended is told
    // apart here rather than left out.
    const ChildOutput answer =
        run_for_output({"squeue", "--noheader", "--array", "--me", "--states=all", "--format=%F\t%K\t%T\t%r"});
    if (!answer.exit.started) {
        view.trouble = "cannot run squeue: " + answer.exit.start_error;
        return view;
    }
    if (answer.exit.code != 0) {
        const std::string said = last_nonblank_line(answer.err);
        view.trouble =
            "squeue exited with code " + std::to_string(answer.exit.code) + (said.empty() ? "" : ": " + said);
        return view;
    }
    view = slurm_view(answer.out, keys_by_array);
    view.asked = true;
    return view;
}

}  // namespace varno::kit
