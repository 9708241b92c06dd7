#pragma once

#include <cstdio>

#include "common/output_file.h"

namespace varno {

// The whole program with its console already set up: reads the command line
// (or the dialogue from input), prepares, runs and writes the summary.
// Throws FatalError with the message that ends the program.
void run_program(int argc, const char* const* argv, std::FILE* input, OutputFile& console);

}  // namespace varno
