#pragma once

namespace varno::kit {

// Parses the command line and runs the subcommand it names. Returns the exit
// code: 0 done, 1 bad input (its message already printed), 2 a wrong command
// line. Help goes to standard output, messages to standard error.
int run_kit(int argc, const char* const* argv);

}  // namespace varno::kit
