#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "common/stop_request.h"
#include "evolution/run_outcome.h"
#include "input/problem_input.h"
#include "model/problem.h"
#include "runs/run_config.h"
#include "runs/run_progress.h"

namespace varno {

inline constexpr const char* summary_path = "./output/all_final_output.csv";

// The seeded runs of input and the summary line. summary is the summary
// file, open for appending, with nothing written to it yet; it receives the
// whole line after the last run. The runs keep a checkpoint as config says,
// and go on from one with -r 1.
void run_driver(const RunConfig& config, const ProblemInput& input, const InputFiles& files, OutputFile& summary,
                OutputFile& console);

// The runs as a caller other than the command line asks for them: the
// program's runs of problem with the given seeds, no console, no status line,
// no signal handlers, no checkpoint.
struct SolveRequest {
    // The technique, the annealing settings, the stall limit, the budgets,
    // the runs side by side (parallel_runs; 0: as many as the program would
    // make) and the names the files and lines show (filename, fixedfilename).
    RunConfig config;
    std::vector<int> seeds;
    // Where the run files and the summary line go, as the program writes them
    // in a working folder there (an old checkpoint of the same name is
    // replaced, as with -K 0); none: nowhere, nothing touches the disk.
    std::optional<std::string> folder;
    StopFlag* stop = nullptr;                      // set by the caller: the runs stop, RunsStopped
    std::vector<RunProgress>* progress = nullptr;  // one per seed, for the caller to follow the runs
    RunObserver* observer = nullptr;               // told of every run's moments; may end a run
};

// Throws FatalError with the program's message for what the command line
// would refuse (a technique outside 1 to 4, a negative -j, -G or -L), and
// for no seed at all.
void check_solve_request(const SolveRequest& request);

// One outcome per seed, in order. Throws FatalError with the program's
// message (check_solve_request's first), or RunsStopped.
std::vector<RunOutcome> solve_runs(const Problem& problem, const SolveRequest& request);

}  // namespace varno
