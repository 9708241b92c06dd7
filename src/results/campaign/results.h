#pragma once

#include <string>
#include <vector>

#include "results/campaign/jobs.h"

namespace varno::results {

// The columns of results.csv, in order.
inline constexpr const char* results_header =
    "instance,technique,best,mean,worst,bks,gap_percent,mean_run_seconds,feasible,transfer_customers,"
    "transfer_cars";

// One finished job: its summary fields as varno printed them, and the gap to
// the best-known value.
struct ResultRow {
    std::string instance;  // NAME
    int technique = 0;
    std::string best;
    std::string mean;
    std::string worst;
    std::string bks;          // empty when none is known
    std::string gap_percent;  // empty without bks
    std::string mean_run_seconds;
    bool feasible = false;
    int transfer_customers = 0;
    int transfer_cars = 0;
};

// The best-known value of an instance, as written: the number after "Optimal
// value" or "Best value" on its COMMENT line, else the Cost line of NAME.sol
// next to it; empty when neither gives one.
std::string best_known_value(const CampaignJob& job);

// 100 x (best - bks) / bks with two decimals; empty when either is not a
// number or bks is 0. Negative when best beats bks.
std::string gap_percent(const std::string& best, const std::string& bks);

// The row of a job from its summary line (path names the file in messages).
// Throws InputError when the line does not read as a summary line.
ResultRow result_row(const CampaignJob& job, const std::string& summary_line, const std::string& path,
                     const std::string& bks);

std::string results_csv(const std::vector<ResultRow>& rows);

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string csv_field(const std::string& text);

// What results.md says about an instance beyond its rows.
struct InstanceBest {
    const ResultRow* row = nullptr;  // its best job: the lowest best, the first technique on a tie
    std::string map_link;            // relative to the campaign folder; empty when no map could be drawn
};

// Where a job stands that has not finished.
enum class JobState {
    failed,       // it ran and failed; it runs afresh next time
    queued,       // a Slurm task waits to run it
    running,      // a Slurm task or a process here runs it
    interrupted,  // it was stopped; it goes on from its checkpoint, if it has one, next time
    not_started,
};

struct UnfinishedJob {
    std::string key;
    JobState state = JobState::not_started;
    // failed: why; queued and running in Slurm: the task and Slurm's state and
    // reason; interrupted: whether it resumes.
    std::string detail;
};

// "failed: DETAIL", "queued (DETAIL)", "interrupted: DETAIL", "not started"...
std::string state_text(const UnfinishedJob& job);

std::string results_markdown(const std::vector<ResultRow>& rows, const std::vector<InstanceBest>& bests,
                             const std::vector<UnfinishedJob>& unfinished);

}  // namespace varno::results
