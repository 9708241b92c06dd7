#pragma once

#include "common/output_file.h"
#include "input/instance.h"
#include "runs/run_config.h"

namespace varno {

inline constexpr const char* summary_path = "./output/all_final_output.csv";

// The seeded runs and the summary line. files.shared is the open
// shared-route file; summary is the summary file, open for appending, with
// nothing written to it yet; it receives the whole line after the last run.
// The runs keep a checkpoint as config says, and go on from one with -r 1.
void run_driver(const RunConfig& config, const Instance& instance, InputFiles& files, OutputFile& summary,
                OutputFile& console);

}  // namespace varno
