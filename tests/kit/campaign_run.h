#pragma once

// What the campaign tests share: instance folders whose paths hold blanks,
// quotes and ';', campaigns run in scratch folders, and the files a campaign
// leaves read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "golden/invocation.h"
#include "kit/kit_run.h"
#include "support/text.h"
#include "support/trace_file.h"

namespace varno::testing {

namespace fs = std::filesystem;

// A folder name no shell word survives unquoted.
inline const std::string awkward_folder = "in 'q' \"d\"; x";

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// P-n16-k8 as the generated instances write it: a COMMENT without values, so
// that the vehicle count comes from the name and the best-known value from
// NAME.sol.
inline std::string p16_without_comment_values() {
    return replaced(read_file(data_path("P-n16-k8.vrp")), "(Augerat et al, No of trucks: 8, Optimal value: 450)",
                    "\"Generated for the tests\"");
}

// folder/NAME.vrp, with NAME_Gurobi.txt or NAME.sol copied from the sample
// named like it when asked.
inline std::string add_instance(const fs::path& folder, const std::string& name, const std::string& text,
                                const std::string& sample, bool gurobi, bool sol) {
    fs::create_directories(folder);
    write_file(folder / (name + ".vrp"), text);
    if (gurobi) fs::copy_file(data_path(sample + "_Gurobi.txt"), folder / (name + "_Gurobi.txt"));
    if (sol) fs::copy_file(data_path(sample + ".sol"), folder / (name + ".sol"));
    return (folder / (name + ".vrp")).string();
}

// The job log's entries without its header, sorted: parallel logs the jobs in
// the order they end, the campaign's rewrite in job order.
inline std::vector<std::string> job_log_entries(const fs::path& campaign) {
    std::vector<std::string> lines = lines_of(read_file(campaign / "jobs.log"));
    if (!lines.empty()) lines.erase(lines.begin());
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline fs::file_time_type modified(const fs::path& path) { return fs::last_write_time(path); }

// Up to five minutes, asking every pause: a sanitizer build on a loaded
// machine is slow, and a Slurm task waits for the scheduler.
inline bool wait_for(const std::function<bool()>& condition,
                     std::chrono::milliseconds pause = std::chrono::milliseconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(pause);
    }
    return condition();
}

// The files varno wrote in a job's folder (its reports and run files), times
// masked, by path relative to the folder: what an invocation never stopped
// writes, as testing::invoke collects it.
inline std::map<std::string, std::string> files_varno_wrote(const fs::path& job) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(job)) {
        const std::string rel = fs::relative(entry.path(), job).generic_string();
        if (entry.is_regular_file() && rel != "console.txt" && rel != "command.txt")
            files[rel] = mask_trace_times(mask_times(read_file(entry.path())));
    }
    return files;
}

inline std::map<std::string, std::string> with_times_masked(std::map<std::string, std::string> files) {
    for (auto& [path, content] : files) content = mask_trace_times(mask_times(content));
    return files;
}

// How many runs of an invocation have ended in a run file so far.
inline int runs_ended(const fs::path& run_file) {
    const std::string text = read_file(run_file);
    int ended = 0;
    for (std::size_t at = 0; (at = text.find("Total_generation", at)) != std::string::npos; ++at) ++ended;
    return ended;
}

// A sample instance with its shared-route file in a folder of its own, and
// runs long enough to be stopped in the middle (on A-n32-k5, ten runs of
// about a second), with a checkpoint every second.
struct LongJobs {
    std::string name;
    std::string instance;
    std::string shared;
    std::vector<std::string> runs = {"-U", "5", "-I", "100", "-K", "1"};
};

inline LongJobs long_jobs(const ScratchDir& dir, const std::string& sample = "A-n32-k5") {
    LongJobs jobs;
    jobs.name = sample;
    jobs.instance = add_instance(dir / "in put", sample, read_file(data_path(sample + ".vrp")), sample, true, false);
    jobs.shared = (dir / "in put" / (sample + "_Gurobi.txt")).string();
    return jobs;
}

// The files of the same job run by varno directly, never stopped (with the
// trace the campaign asks of a varno that writes one).
inline std::map<std::string, std::string> never_stopped(const LongJobs& jobs, int technique) {
    std::vector<std::string> args = {
        "-c", std::to_string(technique), "-f", jobs.instance, "-F", jobs.shared, "-r", "1", "-A", "1", "-j", "1"};
    args.insert(args.end(), jobs.runs.begin(), jobs.runs.end());
    const Invocation run = invoke(args);
    EXPECT_EQ(run.exit_code, 0) << run.console;
    return with_times_masked(run.files);
}

// A job of these that is in the middle of its invocation, in its running
// folder: a checkpoint to go on from and at least two of its ten runs ended.
inline bool in_the_middle(const LongJobs& jobs, const fs::path& running) {
    return fs::exists(running / "output" / (jobs.name + ".checkpoint")) &&
           runs_ended(running / "output" / (jobs.name + "_output_file.csv")) >= 2;
}

}  // namespace varno::testing
