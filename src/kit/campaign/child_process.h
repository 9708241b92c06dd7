#pragma once

#include <signal.h>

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
    bool append = false;            // output is appended to, not truncated
    // A descriptor that, once readable, stops the child as a SIGTERM passed
    // on would (watch_campaign's); -1: none.
    int stop_when_readable = -1;
};

// The outcome of a child program.
struct ChildExit {
    int code = 0;              // the exit code, or 128 + the signal that ended it
    bool started = true;       // false when the program could not be started at all
    bool interrupted = false;  // SIGINT or SIGTERM arrived here while waiting
    std::string start_error;   // why it could not be started
};

// What a child program printed, for the programs whose answer is their
// output (sbatch, squeue).
struct ChildOutput {
    ChildExit exit;
    std::string out;
    std::string err;
};

// Catches SIGINT and SIGTERM for as long as it lives, then puts back what was
// there, so that the process can tidy up before it ends. A caught signal
// (unlike an ignored one) is reset in a new program.
class SignalsNoted {
public:
    SignalsNoted();
    ~SignalsNoted();
    SignalsNoted(const SignalsNoted&) = delete;
    SignalsNoted& operator=(const SignalsNoted&) = delete;
    // The signal that arrived last since the object was made; 0 when none did.
    static int seen();

private:
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
};

// Runs the child and waits for it. SIGINT and SIGTERM sent to this process
// while it waits do not end it: they are noted in interrupted (and SIGTERM
// passed on when asked), so that the caller can tidy up after the child has
// stopped.
ChildExit run_child(const ChildSpec& spec);

// Runs argv (argv[0] looked up on PATH) without input, waits for it and
// returns what it printed on standard output and on standard error.
ChildOutput run_for_output(const std::vector<std::string>& argv);

// A campaign's jobs on this machine end with it, however it ends: a SIGKILL
// to its process group leaves them running otherwise, each in a group of its
// own, holding their locks, so that the next campaign would leave them be.
// The campaign names itself (its pid and start time) in the environment its
// jobs inherit; a job watches that process through a descriptor that becomes
// readable when it is gone, and stops its varno as on SIGTERM, so that it
// leaves its checkpoint for the next campaign.
void name_campaign_for_jobs();
// No job started from here belongs to this process (a Slurm task outlives
// the process that submitted it).
void name_no_campaign_for_jobs();
// The descriptor of the campaign that started this job; -1 when none named
// itself or this system cannot watch a process; campaign_gone when it has
// gone already.
inline constexpr int campaign_gone = -2;
int watch_campaign();

// The full path of an executable named name on PATH; empty when there is none.
std::string find_on_path(const std::string& name);

// Whether path names a regular file this process may execute.
bool is_executable(const std::string& path);

// The full path of the running program.
std::string own_executable();

// The varno that a campaign, or a check of one, runs: given (a path, or a name
// on PATH), else the one beside this program (so a venv's varno-kit takes the
// venv's varno), else the first on PATH.
std::string resolve_varno(const std::string& given);

}  // namespace varno::kit
