#include "app/program.h"

#include "app/cli.h"
#include "app/startup.h"
#include "runs/driver.h"

namespace varno {

void run_program(int argc, const char* const* argv, std::FILE* input, OutputFile& console) {
    RunConfig config;
    InputFiles files;
    if (!parse_command_line(argc, argv, input, console, config, files)) return;
    // What is read is what a checkpoint's identity is made of.
    files.take_contents();

    ProblemInput problem_input;
    OutputFile summary = prepare_run(config, files, problem_input, console);
    run_driver(config, problem_input, files, summary, console);
}

}  // namespace varno
