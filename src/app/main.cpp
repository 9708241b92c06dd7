#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>

#include "app/program.h"
#include "common/fatal_error.h"
#include "common/interruption.h"

namespace {

// The runs print a great deal; a large buffer keeps the console from
// dominating the run time. Prompts flush it themselves before waiting, and
// every run flushes it at its end, so that a log followed with tail -f shows
// each run as it is done.
constexpr std::size_t console_capacity = std::size_t{1} << 16;

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe on standard output is a failed write like any other,
    // reported, not a silent death.
    ::signal(SIGPIPE, SIG_IGN);
    // So is a file grown past the size limit (ulimit -f, as batch systems
    // pass it on): the write fails with EFBIG and is reported.
    ::signal(SIGXFSZ, SIG_IGN);
    // Someone at a terminal sees every line as it is printed.
    const bool terminal = ::isatty(STDOUT_FILENO) != 0;
    varno::OutputFile console =
        varno::OutputFile::descriptor(STDOUT_FILENO, "standard output", console_capacity, terminal);
    int code = 0;
    std::string message;
    try {
        varno::run_program(argc, argv, stdin, console);
    } catch (const varno::Interrupted& stop) {
        message = stop.what();
        code = stop.exit_code();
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
