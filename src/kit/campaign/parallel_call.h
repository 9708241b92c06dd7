#pragma once

#include <string>
#include <vector>

namespace varno::kit {

// What the campaign asks of GNU parallel.
struct ParallelCall {
    std::string job_list;  // one job per line, tab-separated: folder, technique, instance, shared-route source
    std::string job_log;
    int jobs = 0;           // jobs at a time on each host; 0: one per core
    std::string hosts;      // an --sshloginfile; empty: this machine only
    bool transfer = false;  // send the inputs to the host with each job and bring its folder back
    bool bar = false;       // parallel's progress bar
    std::string kit;        // varno-kit, which runs each job (run-job)
    std::string varno;
    std::vector<std::string> varno_options;
};

// The argument vector that starts parallel, argv[0] included. Every word is
// handed over as it is: -q has parallel quote each word of the command, and
// parallel quotes the job list's fields itself, for the local shell and for
// ssh alike.
std::vector<std::string> parallel_arguments(const ParallelCall& call);

// A word parallel would read as its own syntax in the job's command (a
// replacement string or an input separator); empty when there is none.
std::string word_parallel_would_rewrite(const ParallelCall& call);

}  // namespace varno::kit
