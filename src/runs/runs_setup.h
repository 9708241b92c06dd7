#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/stop_request.h"
#include "evolution/run_files.h"
#include "evolution/run_outcome.h"
#include "runs/run_progress.h"

namespace varno {

// What the caller asks of the runs beyond the settings: the command line
// asks for the defaults.
struct RunsSetup {
    // Run k (from 1) draws from seeds[k - 1]; its files and console lines
    // name that seed where the program names its run number.
    std::vector<int> seeds = default_seeds();
    // The final run files, indexed by RunFileIndex (as
    // CheckpointSite lists them); written: false for runs that write no file
    // at all (their output blocks are kept for the outcomes, nothing else).
    std::array<std::string, run_file_count> files;
    bool written = true;
    // Where the blocks put into the files are noted while name_lock exists
    // (RunFile::note_blocks_in); empty for the checkpoint name's holder.
    std::string blocks_log;
    std::string name_lock;
    // The terminal's status line, when standard error is one, and the
    // SIGINT/SIGTERM watch (the runs' own, unless one is alive already, as the
    // program's is): the program's, not a host's that has its own.
    bool status_line = true;
    bool watch_signals = true;
    // Set by the caller to stop the runs; set by the runs too when one fails.
    // Null: the runs' own flag.
    StopFlag* stop = nullptr;
    // One per seed, for the caller to follow the runs; null: the runs' own.
    std::vector<RunProgress>* progress = nullptr;
    // One per seed, filled as each run is written out, in order; null: none.
    std::vector<RunOutcome>* outcomes = nullptr;
    // Told of every run's best as it changes and of its level ends; null: nobody.
    RunObserver* observer = nullptr;

    static std::vector<int> default_seeds();
};

}  // namespace varno
