/*
 * Runs the command line and turns exhausted memory into a message and code 1.
 */
#include <cstdio>
#include <new>

#include "kit/cli.h"

int main(int argc, char** argv) {
    try {
        return varno::kit::run_kit(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("varno-kit: out of memory\n", stderr);
        return 1;
    }
}
