#include <cstdio>
#include <new>

#include "app/cli.h"
#include "common/fatal_error.h"

namespace {
// The runs print a great deal; a large buffer keeps the console from dominating
// the run time. Prompts flush it themselves before waiting for input.
char stdout_buffer[1 << 16];
}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
    int code = 1;
    try {
        code = varno::run_program(argc, argv, stdin);
    } catch (const varno::FatalError& error) {
        std::fputs(error.what(), stdout);
        code = 1;
    } catch (const std::bad_alloc&) {
        std::fputs("[ERROR]: Out of memory.\n", stdout);
        code = 1;
    }
    std::fflush(stdout);
    return code;
}
