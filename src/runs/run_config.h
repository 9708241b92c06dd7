#pragma once

#include <optional>
#include <string>

#include "common/digest.h"
#include "common/input_file.h"
#include "common/setting_table.h"
#include "evolution/annealing.h"
#include "evolution/run_report.h"
#include "evolution/technique.h"

namespace varno {

// The settings of one invocation, filled from the command line or the
// dialogue and read-only once the runs start.
struct RunConfig {
    std::optional<Technique> technique;  // none until -c or the dialogue names one
    std::string instance_path;
    std::string shared_path;
    bool has_shared_file = false;
    std::string filename;       // base name of the instance path
    std::string fixedfilename;  // base name of the shared-route path; names the output files
    int seed = 1;
    int stall_limit = 100;
    int parallel_runs = 0;  // -j: runs side by side at most; 0 until given
    AnnealingParams annealing;
    int vehicles = 0;               // -V: the fleet; 0: the one the instance file gives
    RunBudget budget;               // -G, -L
    long checkpoint_seconds = 300;  // -K: between two checkpoints; 0: none
    bool resume = false;            // -r 1: go on from the checkpoint, when there is one
    bool anytime = false;           // -A 1: every run's trace file beside its output file
};

// The input files, opened while the options are read, so that a file that
// cannot be opened stops the program before later options are looked at.
struct InputFiles {
    InputFile instance;
    InputFile shared;

    // Reads both files whole and puts streams over their text in their
    // place, so that what is read is exactly what was digested, whatever
    // the files are (pipes too). A read error ends the text where it happens,
    // as it ends the readers' input.
    void take_contents();
    std::string instance_text;
    std::string shared_text;
    Digest instance_digest{};
    Digest shared_digest{};
};

}  // namespace varno
