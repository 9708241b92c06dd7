#pragma once

#include <cstdio>

#include "app/run_config.h"
#include "common/output_file.h"
#include "input/instance.h"

namespace varno {

// The seeded runs and the summary line. shared_stream is the open
// shared-route file; summary is the summary file, open for appending, with
// nothing written to it yet; it receives the whole line after the last run.
void run_driver(const RunConfig& config, const Instance& instance, std::FILE* shared_stream, OutputFile& summary,
                OutputFile& console);

}  // namespace varno
