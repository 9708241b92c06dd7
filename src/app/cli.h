#pragma once

#include <cstdio>

#include "common/output_file.h"
#include "runs/run_config.h"

namespace varno {

// Fills config from the option words in argv[1 .. argc-1], or, when there are
// none, from the interactive dialogue read from input with its prompts on
// console. The files named by -f and -F are opened into files as the words are
// walked. Returns false when the usage text was printed or the build's
// description instead (nothing more to do). Throws FatalError.
bool parse_command_line(int argc, const char* const* argv, std::FILE* input, OutputFile& console, RunConfig& config,
                        InputFiles& files);

void print_usage(OutputFile& out);

}  // namespace varno
