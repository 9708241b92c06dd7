#pragma once

#include <cstdio>
#include <string>

#include "app/run_config.h"
#include "input/instance.h"
#include "model/rng.h"

namespace varno {

// The streams opened during start-up. Whatever is still held here when the
// record goes out of scope (an error stopped the start-up) is closed; streams
// handed on to the driver are released from it first.
struct StartupFiles {
    std::FILE* instance = nullptr;
    std::FILE* shared = nullptr;
    std::FILE* summary = nullptr;

    StartupFiles() = default;
    StartupFiles(const StartupFiles&) = delete;
    StartupFiles& operator=(const StartupFiles&) = delete;
    ~StartupFiles();
};

inline constexpr const char* summary_path = "./output/all_final_output.csv";

// Fills config from the option words in args[1..argc-1], or, when there are
// none, from the interactive dialogue read from input. Files named by -f and -F
// are opened into files while the words are walked, so an earlier error stops
// before later words are looked at; -S reseeds rng. Returns false when the
// usage text was printed instead (nothing more to do). Throws FatalError.
bool parse_command_line(int argc, const char* const* argv, std::FILE* input, RunConfig& config, Rng& rng,
                        StartupFiles& files);

// Everything between the parsed command line and the first run: the base
// names, the summary file, the instance, the distance matrix, the price of a
// transfer car and the parameter block. Throws FatalError.
void prepare_run(RunConfig& config, StartupFiles& files, Instance& instance);

// The whole program after stdout has been set up; returns the exit code.
int run_program(int argc, const char* const* argv, std::FILE* input);

void print_usage(std::FILE* out);

}  // namespace varno
