#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "results/campaign/jobs.h"
#include "results/campaign/provenance.h"
#include "results/campaign/results.h"
#include "results/records/proved_value.h"
#include "results/records/solution_runs.h"
#include "results/records/trace_file.h"

namespace varno::results {

// One invocation makes this many runs, and its summary line sums them up.
inline constexpr int runs_per_job = 10;

// A finished job: its summary fields and its runs, checked against each other.
struct FinishedJob {
    CampaignJob job;
    ResultRow row;              // the summary line's fields, bks and gap
    std::string summary_line;   // as varno wrote it
    std::string solution_file;  // the path of its FIXED_solution.csv
    std::vector<SolutionRun> runs;
    std::string trace_file;        // the path of its FIXED_trace.csv, read when it exists
    std::vector<RunTrace> traces;  // runs 1 to 10; empty without a trace file
    bool traced() const { return !traces.empty(); }
};

// The best-known value of a summary row (its bks field) as a number; none
// when the field is empty or not wholly a number.
std::optional<double> best_known_of(const ResultRow& row);

// What a report is made from: every job of the campaign, finished or not.
struct Study {
    std::vector<std::string> instances;  // NAME, in the order of the job list
    std::vector<int> techniques;         // in the order of the job list
    std::vector<FinishedJob> finished;   // in job order
    std::vector<UnfinishedJob> unfinished;
    std::string varno_options;  // the words varno ran with after the campaign's own, from a job's command.txt
    long long time_limit = 0;   // the -L of varno_options, seconds; 0: none
    int jobs = 0;
    // What varno-exact proved, by instance NAME, where a NAME.opt stands beside the instance.
    std::map<std::string, ProvedValue> proved;
    std::optional<Provenance> provenance;  // provenance.json; none in the folder of an older campaign
};

// Reads every finished job's summary line, run file and trace file (where
// there is one). Throws InputError naming the job and the file when the
// folder holds no job list or no finished job, a run file is cut short, a
// summary line disagrees with its run file (best, mean or worst), or a
// trace file does not hold the job's runs ending at the run file's costs.

Study read_study(const CampaignFolder& folder, const std::map<std::string, UnfinishedJob>& held);

}  // namespace varno::results
