#pragma once

#include <cstdio>

#include "app/run_config.h"
#include "input/instance.h"

namespace varno {

// The ten seeded runs and the summary line. shared_stream is the open
// shared-route file; summary is the summary file, open for appending, with
// nothing written to it yet. Returns the exit code.
int run_driver(const RunConfig& config, const Instance& instance, std::FILE* shared_stream, std::FILE* summary);

}  // namespace varno
