#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>

#include "kit/cli.h"

namespace {

// What a command printed is its result (varno-kit shared ... > X_Gurobi.txt):
// output that never reached its file, whether a write, the last flush or the
// close failed, is no success. Every command ends here, its help included.
int with_output_written(int code) {
    std::cout.flush();
    bool written = !std::cout.fail();
    written = std::fflush(stdout) == 0 && written;
    written = std::ferror(stdout) == 0 && written;
    written = std::fclose(stdout) == 0 && written;
    if (written) return code;
    std::fputs("varno-kit: standard output: cannot write\n", stderr);
    return code == 0 ? 1 : code;
}

}  // namespace

int main(int argc, char** argv) {
    // A result grown past the file-size limit (ulimit -f, as batch systems
    // pass it on) is a failed write, reported as one, not a death by signal.
    std::signal(SIGXFSZ, SIG_IGN);
    int code = 1;
    try {
        code = varno::kit::run_kit(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("varno-kit: out of memory\n", stderr);
    }
    return with_output_written(code);
}
