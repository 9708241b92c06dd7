/*
 * Builds the command line for GNU parallel and finds words in it that parallel would not pass on
 * unchanged.
 */
#include "kit/campaign/parallel_call.h"

namespace varno::kit {

std::vector<std::string> parallel_arguments(const ParallelCall& call) {
    std::vector<std::string> argv = {
        "parallel", "--jobs",     call.jobs > 0 ? std::to_string(call.jobs) : std::string("100%"),
        "--joblog", call.job_log, "--resume-failed",
        "--colsep", "\\t"};
    if (!call.hosts.empty()) {
        argv.insert(argv.end(), {"--sshloginfile", call.hosts});
        // {1} to {4} are the job list's columns: instance and source travel to the host, the
        // finished folder comes back.
        if (call.transfer)
            argv.insert(argv.end(), {"--transferfile", "{3}", "--transferfile", "{4}", "--return", "{1}", "--cleanup"});
    }
    if (call.bar) argv.push_back("--bar");
    argv.insert(argv.end(), {"-q", call.kit, "run-job", "--varno", call.varno, "{1}", "{2}", "{3}", "--"});
    argv.insert(argv.end(), call.varno_options.begin(), call.varno_options.end());
    argv.insert(argv.end(), {"::::", call.job_list});
    return argv;
}

std::string word_parallel_would_rewrite(const ParallelCall& call) {
    std::vector<std::string> words = {call.kit, call.varno};
    words.insert(words.end(), call.varno_options.begin(), call.varno_options.end());
    for (const std::string& word : words) {
        // Any brace is refused, not just known replacement strings such as {1}; the ::: forms
        // count only as whole words, since there they start an input source.
        if (word.find('{') != std::string::npos) return word;
        if (word == ":::" || word == "::::" || word == ":::+" || word == "::::+") return word;
    }
    return {};
}

}  // namespace varno::kit
