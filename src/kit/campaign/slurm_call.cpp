/*
 * Turns a SlurmCall into the argument vector that submits a campaign as one job array, and reads
 * the options that vector carries. sbatch_arguments lays out the campaign's own options, then the
 * user's words, then the script and the run-job command line with varno's options last. The other
 * functions check or read single words: varno_option_value finds an option's text, whole_number
 * turns it into a number, and runs_side_by_side joins the two for -j.
 */
#include "kit/campaign/slurm_call.h"

#include "results/records/text_lines.h"

namespace varno::kit {

using namespace results;

const char* const batch_script =
    "#!/bin/sh\n"
    "# One task of a varno-kit campaign: varno-kit run-job in this shell's place,\n"
    "# so that Slurm's signal to the batch shell reaches it. Written by\n"
    "# varno-kit campaign --slurm for each array it submits.\n"
    "exec \"$@\"\n";

std::vector<std::string> sbatch_arguments(const SlurmCall& call) {
    // Built by appending: g++ 12 gives a false -Wrestrict warning on
    // literal + string here.
    std::string array = "--array=1-";
    array += std::to_string(call.tasks);
    // With 12 tasks and 4 jobs the word becomes --array=1-12%4; with jobs at 0 it stays
    // --array=1-12.
    if (call.jobs > 0) (array += '%') += std::to_string(call.jobs);
    // B: sends TERM to the batch shell alone, whose place varno-kit has taken by exec. The 120
    // seconds must agree with campaign_signal_lead in slurm_time.cpp, which budgets for them.
    // Append mode keeps the output of a task's earlier start when it is requeued.
    std::vector<std::string> argv = {"sbatch",
                                     "--parsable",
                                     array,
                                     "--job-name=" + call.job_name,
                                     "--cpus-per-task=" + std::to_string(call.cpus_per_task),
                                     "--requeue",
                                     "--signal=B:TERM@120",
                                     "--open-mode=append",
                                     "--output=" + call.output};
    if (!call.time_limit.empty()) argv.push_back("--time=" + call.time_limit);
    // These must stand before the script, since sbatch hands every word after it to the script.
    argv.insert(argv.end(), call.sbatch_words.begin(), call.sbatch_words.end());
    argv.insert(argv.end(),
                {call.script, call.kit, "run-job", "--varno", call.varno, "--task-list", call.task_list, "--"});
    argv.insert(argv.end(), call.varno_options.begin(), call.varno_options.end());
    return argv;
}

std::string output_pattern(const std::string& folder) {
    if (folder.find('\\') != std::string::npos) return {};
    std::string pattern;
    // A folder a%b gives a%%b/%A_%a.out, so only the two numbers at the end are filled in.
    for (char ch : folder) pattern += ch == '%' ? std::string("%%") : std::string(1, ch);
    return pattern + "/%A_%a.out";
}

std::string refused_sbatch_word(const std::string& word) {
    const auto names = [&](const std::string& option) { return word == option || word.rfind(option + "=", 0) == 0; };
    if (names("--array") || word.rfind("-a", 0) == 0)
        return "the campaign sets the array itself (--jobs N limits the tasks at a time)";
    if (names("--wrap")) return "the campaign gives sbatch its own batch script";
    if (names("--wait") || word == "-W") return "use the campaign's own --wait";
    return {};
}

std::optional<std::string> varno_option_value(const std::vector<std::string>& varno_options, char letter) {
    std::optional<std::string> value;
    // For "-j 4 -L 60 -j 2" the letter j gives 2, as a later pair overwrites an earlier one. An
    // option without a word after it is not read.
    for (std::size_t i = 0; i + 1 < varno_options.size() && !varno_options[i].empty() && varno_options[i][0] == '-';
         i += 2)
        if (varno_options[i].size() > 1 && varno_options[i][1] == letter) value = varno_options[i + 1];
    return value;
}

long long whole_number(std::string_view value) {
    // Digits alone: varno takes no sign.
    int n = 0;
    if (value.find_first_not_of("0123456789") != std::string_view::npos || !parse_int(value, n)) return -1;
    return n;
}

int runs_side_by_side(const std::vector<std::string>& varno_options) {
    const std::optional<std::string> j = varno_option_value(varno_options, 'j');
    if (!j) return 1;
    const long long runs = whole_number(*j);
    // Both "0" and a value whole_number refuses end as 0, which keeps them apart from the 1 of a
    // missing -j.
    return runs >= 1 ? static_cast<int>(runs) : 0;
}

}  // namespace varno::kit
