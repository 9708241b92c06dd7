#pragma once

#include <string>
#include <vector>

namespace varno::kit {

// How a child program is started: its words are handed over as an argument
// vector, never as a shell string, so that no path is ever read by a shell.
struct ChildSpec {
    std::vector<std::string> argv;  // argv[0] is looked up on PATH when it holds no '/'
    std::string folder;             // the working directory; empty: this one
    std::string output;             // standard output and error go to this file (truncated); empty: inherited
    bool no_input = false;          // standard input from /dev/null
    bool pass_on_term = false;      // a SIGTERM sent here while waiting is sent on to the child
};

// The outcome of a child program.
struct ChildExit {
    int code = 0;              // the exit code, or 128 + the signal that ended it
    bool started = true;       // false when the program could not be started at all
    bool interrupted = false;  // SIGINT or SIGTERM arrived here while waiting
    std::string start_error;   // why it could not be started
};

// Runs the child and waits for it. SIGINT and SIGTERM sent to this process
// while it waits do not end it: they are noted in interrupted (and SIGTERM
// passed on when asked), so that the caller can tidy up after the child has
// stopped.
ChildExit run_child(const ChildSpec& spec);

// The full path of an executable named name on PATH; empty when there is none.
std::string find_on_path(const std::string& name);

// Whether path names a regular file this process may execute.
bool is_executable(const std::string& path);

// The full path of the running program.
std::string own_executable();

}  // namespace varno::kit
