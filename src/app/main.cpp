#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>

#include "app/program.h"
#include "common/fatal_error.h"

namespace {

// The runs print a great deal; a large buffer keeps the console from
// dominating the run time. Prompts flush it themselves before waiting.
constexpr std::size_t console_capacity = std::size_t{1} << 16;

}  // namespace

int main(int argc, char** argv) {
    varno::OutputFile console =
        varno::OutputFile::descriptor(STDOUT_FILENO, "standard output", console_capacity, false);
    int code = 0;
    std::string message;
    try {
        varno::run_program(argc, argv, stdin, console);
    } catch (const varno::FatalError& error) {
        message = error.what();
        code = 1;
    } catch (const std::bad_alloc&) {
        message = "[ERROR]: Out of memory.\n";
        code = 1;
    }
    // The message is the console's last line. When the console itself cannot
    // be written, standard error is the only place left to say so.
    try {
        console.write(message);
        console.close();
    } catch (const varno::FatalError& error) {
        std::fputs(error.what(), stderr);
        code = 1;
    }
    return code;
}
