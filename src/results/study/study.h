#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "results/campaign/best_solution.h"
#include "results/campaign/jobs.h"
#include "results/campaign/provenance.h"
#include "results/campaign/results.h"
#include "results/records/convergence_log.h"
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

// What the report's page draws of an instance's best job (the lowest best
// cost, the first technique on a tie), read with the study: the map of its
// best solution and the best costs of its last invocation's runs, each with
// why it could not be read in its place.
struct BestJobFigures {
    std::size_t job = 0;  // in Study::finished
    std::shared_ptr<const BestSolution> map;
    std::string why_no_map;
    std::optional<InvocationLog> convergence;
    std::string why_no_convergence;
};

// What a report is made from: every job of the campaign, finished or not.
struct Study {
    std::string folder;                  // the campaign folder, as given
    std::vector<std::string> instances;  // NAME, in the order of the job list
    std::vector<int> techniques;         // in the order of the job list
    std::vector<FinishedJob> finished;   // in job order
    std::vector<UnfinishedJob> unfinished;
    std::string varno_options;  // the words varno ran with after the campaign's own, from a job's command.txt
    long long time_limit = 0;   // the -L of varno_options, seconds; 0: none
    int jobs = 0;
    // What varno-exact proved, by instance NAME, where a NAME.opt stands beside the instance.
    std::map<std::string, ProvedValue> proved;
    // By NAME, a NAME.opt proved of another problem than a job of the NAME ran
    // (another instance file, shared-route file or fleet): why it is left out.
    std::map<std::string, std::string> proved_left_out;
    std::optional<Provenance> provenance;  // provenance.json; none in the folder of an older campaign
    // Per instance with a finished job, in the order of instances; read only when asked.
    std::vector<BestJobFigures> figures;
};

// Whether read_study reads what the page draws beyond the runs: the Python
// module's read_study wants the runs alone, not every instance loaded.
enum class StudyFigures { left_out, read };

// Reads every finished job's summary line, run file and trace file (where
// there is one). Throws InputError naming the job and the file when the
// folder holds no job list or no finished job, a run file is cut short, a
// summary line disagrees with its run file (best, mean or worst), or a
// trace file does not hold the job's runs ending at the run file's costs.
// The figures are read last, once everything else has been read and
// checked; a figure's file that cannot be read is not an error.
Study read_study(const CampaignFolder& folder, const std::map<std::string, UnfinishedJob>& held,
                 StudyFigures figures = StudyFigures::left_out);

}  // namespace varno::results
