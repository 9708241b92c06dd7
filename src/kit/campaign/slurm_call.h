#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varno::kit {

// What the campaign asks of sbatch: one job array whose task K runs the job on
// line K of the task list, as GNU parallel would run it.
struct SlurmCall {
    std::string job_name;
    int cpus_per_task = 1;                  // the job's -j: one core per run side by side
    std::string output;                     // the tasks' output file, as a pattern of sbatch
    std::string time_limit;                 // as sbatch takes it; empty: the user's, or Slurm's default
    int tasks = 0;                          // the task list's length
    int jobs = 0;                           // tasks at a time; 0: as many as Slurm lets run
    std::vector<std::string> sbatch_words;  // the user's own, after the campaign's
    std::string script;                     // the batch script (batch_script's text)
    std::string kit;                        // varno-kit, which runs each job (run-job)
    std::string varno;
    std::string task_list;
    std::vector<std::string> varno_options;
};

// The argument vector that starts sbatch, argv[0] included. Every word goes
// to sbatch as it is; the words after the script reach the task as its own
// argument vector, and no shell ever reads them.
std::vector<std::string> sbatch_arguments(const SlurmCall& call);

// The batch script: it puts the words it is given (varno-kit run-job and the
// job's options) in its own place, so that the signal Slurm sends the batch
// shell before a time limit reaches varno-kit, which hands it on to varno.
extern const char* const batch_script;

// sbatch's pattern for the file path: '%' doubled, the task's job and array
// numbers after it. Empty when path holds a backslash, which would turn off
// the patterns altogether and send every task to one file.
std::string output_pattern(const std::string& folder);

// The reason the campaign refuses a word of --sbatch (one the campaign must
// set itself); empty when it takes it.
std::string refused_sbatch_word(const std::string& word);

// The value of the last option -X in varno's options, read as varno reads
// them: in pairs up to the first word that is no option, each by the letter
// after its '-'. None without one.
std::optional<std::string> varno_option_value(const std::vector<std::string>& varno_options, char letter);

// A value varno takes for -j, -L and the like: decimal digits only, up to
// INT_MAX; -1 otherwise.
long long whole_number(std::string_view value);

// The value of the last -j in varno's options, or 1 without one; 0 when that
// value is no positive number.
int runs_side_by_side(const std::vector<std::string>& varno_options);

}  // namespace varno::kit
