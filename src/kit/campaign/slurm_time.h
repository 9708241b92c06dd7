#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varno::kit {

// A time as sbatch reads one (--time): "minutes", "minutes:seconds",
// "hours:minutes:seconds", "days-hours", "days-hours:minutes" or
// "days-hours:minutes:seconds"; 0, -1, INFINITE and UNLIMITED ask for none.
struct SlurmTime {
    bool valid = false;
    bool unlimited = false;
    long long seconds = 0;
};
SlurmTime read_slurm_time(std::string_view text);

// seconds rounded up to the whole minute, as Slurm keeps a time limit, in a
// form sbatch takes: "H:MM:SS", or "D-HH:MM:SS" from a day on.
std::string slurm_time_text(long long seconds);

// The value of the last sbatch option among words that is spelt --name=VALUE,
// --name VALUE, -lVALUE or -l VALUE (l: its one-letter name, '\0' for none);
// none without one.
std::optional<std::string> last_sbatch_value(const std::vector<std::string>& words, std::string_view name, char letter);

// The seconds before the time limit at which Slurm signals a task, as the
// last --signal among words asks ([R:|B:]SIGNAL[@SECONDS], 60 without
// @SECONDS); 0 without a --signal or with one that does not read as such.
long long signal_lead(const std::vector<std::string>& words);

// The time limit a task needs whose varno makes its ten runs with a time
// budget: the runs go in rounds of those side by side, each run ending at
// most one trial after its budget, or after its initial generation when
// that takes longer (it is never cut short); then the start-up, the last
// checkpoint and writes, and Slurm's signal before the limit.
struct BudgetTask {
    double budget_seconds = 0.0;  // -L, a fraction too
    int runs_side_by_side = 1;    // -j
    int cpus = 1;                 // the task's cores, which those runs share
    int nodes = 0;                // the largest instance's, the depot included; 0: none known
    long long signal_lead = 0;    // as signal_lead gives it
};

struct BudgetTimeLimit {
    int rounds = 0;
    long long run_seconds = 0;     // the longest a run can take
    long long margin_seconds = 0;  // what the rounds of runs leave out
    long long seconds = 0;         // rounds x run + margin, in whole minutes
};

BudgetTimeLimit budget_time_limit(const BudgetTask& task);

}  // namespace varno::kit
