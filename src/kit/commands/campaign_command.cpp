// varno-kit campaign: every technique on every instance, each job in a folder
// of its own, run through GNU parallel on this machine's cores or on many
// hosts (resumable through parallel's job log), or submitted to Slurm as one
// job array; merged into one table.

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/file_lock.h"
#include "common/setting_table.h"
#include "common/text_format.h"
#include "kit/campaign/child_process.h"
#include "kit/campaign/collect_provenance.h"
#include "kit/campaign/job_log.h"
#include "kit/campaign/parallel_call.h"
#include "kit/campaign/slurm_call.h"
#include "kit/campaign/slurm_queue.h"
#include "kit/campaign/slurm_time.h"
#include "kit/campaign/table.h"
#include "kit/commands/command.h"
#include "results/campaign/jobs.h"
#include "results/campaign/locks.h"
#include "results/campaign/provenance.h"
#include "results/records/input_error.h"
#include "results/records/output.h"
#include "results/records/problem_files.h"
#include "results/records/text_lines.h"

namespace varno::kit {

using namespace results;

namespace fs = std::filesystem;

namespace {

// The table sums each job up; the report compares the techniques.
void tell_about_report(const CampaignFolder& folder) {
    std::printf("Runs, statistics, charts and a LaTeX table: varno-kit report %s\n", folder.dir.c_str());
    std::fflush(stdout);
}

struct CampaignOptions {
    std::string dir;
    int jobs = 0;
    std::string hosts;
    std::string techniques = "1,2,3,4";
    std::string varno;
    bool transfer = false;
    bool slurm = false;
    std::vector<std::string> sbatch_words;
    bool wait = false;
    bool dry_run = false;
    std::vector<std::string> instances;
    std::vector<std::string> varno_options;
};

// A wrong command line found after parsing: said like the parser's own
// complaints, exit code 2.
struct UsageError {
    std::string message;
};

std::vector<int> technique_list(const std::string& text) {
    std::vector<int> techniques;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        const std::string word = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (word.size() != 1 || word[0] < '1' || word[0] > '4')
            throw UsageError{"--techniques: '" + word + "' is not a technique (1 to 4)"};
        techniques.push_back(word[0] - '0');
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    std::sort(techniques.begin(), techniques.end());
    techniques.erase(std::unique(techniques.begin(), techniques.end()), techniques.end());
    return techniques;
}

// Whether varno's help lists -A, the anytime trace the study report reads:
// a campaign of an older varno runs as it did, its jobs without a trace.
bool writes_traces(const std::string& varno) {
    const ChildOutput help = run_for_output({varno, "-h"});
    if (!help.exit.started || help.exit.code != 0) return false;
    for (const std::string_view line : split_fields(help.out, '\n'))
        if (starts_with(line, "  -A ")) return true;
    return false;
}

// varno reads its options in pairs up to the first word that is not an
// option; the campaign sets -c, -f, -F and -r itself (each job resumes from
// its checkpoint), one run at a time with -j 1 unless the options choose
// their own -j, and a trace of each run with -A 1 (where varno has it)
// unless they choose their own -A.
std::vector<std::string> job_options(const std::vector<std::string>& given, bool traces) {
    bool own_j = false;
    bool own_a = false;
    for (std::size_t i = 0; i < given.size() && !given[i].empty() && given[i][0] == '-'; i += 2) {
        const char letter = given[i].size() > 1 ? given[i][1] : '\0';
        if (const SettingSpec* setting = setting_of(letter); setting != nullptr && !setting->campaign)
            throw UsageError{"the campaign sets " + given[i] + " itself: leave it out of the varno options"};
        if (i + 1 >= given.size()) throw UsageError{"the varno option " + given[i] + " needs a value"};
        own_j = own_j || letter == 'j';
        own_a = own_a || letter == 'A';
    }
    std::vector<std::string> options;
    if (traces && !own_a) options = {"-A", "1"};
    if (!own_j) options.insert(options.end(), {"-j", "1"});
    options.insert(options.end(), given.begin(), given.end());
    return options;
}

// The folder's lock for as long as the campaign lives, so that two campaigns
// never run or submit the same jobs side by side. The system lets go of it
// when the process ends, however it ends.
// Interrupted, parallel may end before the jobs it started (each in a
// process group of its own, which the interrupt does not reach): such a job
// would go on alone, and a campaign started again meanwhile would leave it
// be as running elsewhere. This campaign's jobs still running (not those
// another one held before it began) are asked to stop at a checkpoint, as
// the interrupt would have, and waited for.
// On hosts, a holder's number is another machine's: nobody here is signalled.
void wait_until_gone(const CampaignFolder& folder, const std::vector<CampaignJob>& jobs,
                     const std::vector<bool>& held_before, bool here) {
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        const std::string lock = lock_file(folder.finished(jobs[k]));
        if (held_before[k]) continue;
        if (const long holder = here ? job_holder(lock) : 0; holder > 0) ::kill(static_cast<pid_t>(holder), SIGTERM);
        while (job_running(lock)) {
            const struct timespec pause { 0, 20'000'000 };
            ::nanosleep(&pause, nullptr);
        }
    }
}

NameLock lock_campaign(const CampaignFolder& folder) {
    const std::string path = folder.dir + "/.lock";
    NameLock lock = NameLock::try_take(path);
    if (!lock.held())
        throw InputError(folder.dir, 0, "another campaign is running in this folder (it holds " + path + ")");
    return lock;
}

// Refuses to start jobs that tasks of the campaign's Slurm arrays hold, so
// that no job runs twice at once; says so when Slurm cannot be asked.
void refuse_jobs_held_by_slurm(const CampaignFolder& folder) {
    const SlurmView slurm = ask_slurm(folder);
    if (!slurm.trouble.empty())
        std::fprintf(stderr, "varno-kit: cannot tell which jobs Slurm still holds (%s); going on\n",
                     slurm.trouble.c_str());
    if (slurm.held.empty()) return;
    std::string arrays;
    for (const std::string& id : slurm.arrays) arrays += (arrays.empty() ? "" : " ") + id;
    throw InputError(folder.dir, 0,
                     std::to_string(slurm.held.size()) + " jobs of this campaign are queued or running in Slurm (job " +
                         "array " + arrays + "): wait for them, or cancel them with scancel " + arrays);
}

// A job on a host without the shared file system leaves its folders there:
// only a finished folder comes back. A job that came back has no failure
// left here; one that ended on its host without coming back has failed
// (parallel logs a success when only the return went wrong), and runs again
// next time, as the job log keeps only finished jobs. After an interrupt, a
// job that did not succeed was cut short, not failed.
void settle_transferred_jobs(const CampaignFolder& folder, const std::vector<CampaignJob>& jobs, bool interrupted) {
    const std::vector<LoggedEnd> ends = logged_ends(folder.job_log(), jobs.size());
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        const std::string finished = folder.finished(jobs[k]);
        const std::string failed = failed_folder(finished);
        if (!finished_summary_line(finished).empty()) {
            fs::remove_all(failed);
            continue;
        }
        const LoggedEnd& end = ends[k];
        if (end.host.empty() || (interrupted && !end.succeeded()) || fs::exists(running_folder(finished))) continue;
        const std::string reason =
            end.succeeded() ? "it ran on " + end.host + ", but its folder did not come back from there"
            : end.signal != "0"
                ? "it ended on " + end.host + " by signal " + end.signal
                : "it failed on " + end.host + " with exit code " + end.exit_code + " (its folder stays there)";
        fs::remove_all(failed);
        fs::create_directories(failed);
        write_output(failed + "/" + failure_file, reason + "\n");
    }
}

// Prints the words of the command a run would start, one a line.
int print_words(const std::vector<std::string>& argv) {
    for (const std::string& word : argv) std::printf("%s\n", word.c_str());
    return 0;
}

void configure_parallel(const CampaignOptions& options, const CampaignFolder& folder, ParallelCall& call) {
    call.job_list = folder.job_list();
    call.job_log = folder.job_log();
    call.jobs = options.jobs;
    if (!options.hosts.empty()) {
        if (::access(options.hosts.c_str(), R_OK) != 0 || !fs::is_regular_file(options.hosts))
            throw InputError(options.hosts, 0, "cannot open: no such readable file (--hosts)");
        call.hosts = fs::absolute(options.hosts).lexically_normal().string();
    }
    call.transfer = options.transfer;
    call.bar = ::isatty(STDERR_FILENO) != 0;
    const std::string special = word_parallel_would_rewrite(call);
    if (!special.empty()) throw UsageError{"parallel would rewrite '" + special + "' in the job's command"};
}

bool parallel_installed() {
    if (!find_on_path("parallel").empty()) return true;
    std::fputs(
        "varno-kit: GNU parallel is not installed: install the Debian package 'parallel' "
        "(apt-get install parallel, or bash scripts/setup.sh --kit in the project folder)\n",
        stderr);
    return false;
}

// The job log as it stands, with the jobs whose result is here marked
// finished, so that parallel runs the others.
void log_finished_jobs(const CampaignFolder& folder, const std::vector<CampaignJob>& jobs) {
    std::vector<bool> finished;
    std::vector<std::string> names;
    for (const CampaignJob& job : jobs) {
        finished.push_back(!finished_summary_line(folder.finished(job)).empty());
        names.push_back(job.key());
    }
    rewrite_job_log(folder.job_log(), finished, names);
}

// parallel runs each job through a shell: PARALLEL_SHELL's, else the one
// that started it, else $SHELL. varno-kit is no shell, and where SHELL is
// unset (cron, batch systems) parallel's wrapper for a remote host runs
// nothing and still logs the job as a success. The job's words are quoted
// for a POSIX shell, which /bin/sh is on every host.
void prepare_job_environment(const ParallelCall& call) {
    if (const char* chosen = std::getenv("PARALLEL_SHELL"); chosen == nullptr || *chosen == '\0')
        ::setenv("PARALLEL_SHELL", "/bin/sh", 1);
    // parallel quotes the remote paths it hands rsync for the remote shell;
    // an rsync that protects its arguments itself (3.2.4 on) would quote them
    // once more and look for names with quotes in them. Older ones ignore it.
    if (call.transfer) ::setenv("RSYNC_OLD_ARGS", "1", 1);
    name_campaign_for_jobs();
}

std::vector<bool> jobs_running(const CampaignFolder& folder, const std::vector<CampaignJob>& jobs) {
    std::vector<bool> running;
    for (const CampaignJob& job : jobs) running.push_back(job_running(lock_file(folder.finished(job))));
    return running;
}

// The table and the word on how the campaign went, once parallel has ended.
int end_of_local_run(const CampaignFolder& folder, const ChildExit& parallel) {
    const TableOutcome outcome = write_campaign_table(folder);
    report_outcome(outcome, folder);
    tell_about_report(folder);
    if (parallel.interrupted) {
        std::fputs(
            "varno-kit: campaign interrupted: the same command runs what has not finished, interrupted jobs from "
            "their checkpoints\n",
            stderr);
        return 130;
    }
    // A job parallel has passed over without a trace (a host that ran nothing)
    // would otherwise go unmentioned.
    for (const UnfinishedJob& job : outcome.unfinished)
        if (job.state == JobState::not_started || job.state == JobState::interrupted)
            std::fprintf(stderr, "varno-kit: job %s left no result (parallel exited with code %d; see %s)\n",
                         job.key.c_str(), parallel.code, folder.job_log().c_str());
    return outcome.finished == outcome.jobs ? 0 : 1;
}

int run_locally(const CampaignOptions& options, const CampaignFolder& folder, const std::vector<CampaignJob>& jobs,
                ParallelCall& call) {
    configure_parallel(options, folder, call);
    fs::create_directories(folder.jobs());
    const NameLock lock = lock_campaign(folder);
    write_job_list(folder, jobs);
    const std::vector<std::string> argv = parallel_arguments(call);
    if (options.dry_run) return print_words(argv);
    if (!parallel_installed()) return 1;
    refuse_jobs_held_by_slurm(folder);
    write_provenance_once(folder, collect_provenance(call.varno, call.varno_options, jobs));
    log_finished_jobs(folder, jobs);
    prepare_job_environment(call);
    const std::vector<bool> held_before = jobs_running(folder, jobs);
    const ChildExit parallel = run_child({argv, "", "", false, true});
    if (!parallel.started) throw InputError("parallel", 0, "cannot start: " + parallel.start_error);
    if (parallel.interrupted) wait_until_gone(folder, jobs, held_before, call.hosts.empty());
    if (call.transfer) settle_transferred_jobs(folder, jobs, parallel.interrupted);
    return end_of_local_run(folder, parallel);
}

// The job id in sbatch --parsable's answer ("ID" or "ID;CLUSTER"); empty
// when there is none.
std::string array_id(const std::string& answer) {
    const std::string line = std::string(trimmed(split_fields(answer, '\n').front()));
    const std::string id = line.substr(0, line.find(';'));
    return !id.empty() && id.find_first_not_of("0123456789") == std::string::npos ? id : std::string();
}

// Waits until no task of the campaign's arrays is queued or running, asking
// squeue less often as the wait grows (every second at first, every thirty
// seconds after five minutes), so that a long campaign does not load the
// controller. False when interrupted (the tasks go on).
bool wait_for_slurm(const CampaignFolder& folder, SlurmView& view) {
    const SignalsNoted noted;
    const auto start = std::chrono::steady_clock::now();
    int failures = 0;
    for (;;) {
        view = ask_slurm(folder);
        if (view.trouble.empty()) {
            failures = 0;
            if (view.held.empty()) return true;
        } else if (++failures == 10) {
            // A busy controller may not answer once or twice; ten times in a
            // row is an outage.
            throw InputError("squeue", 0,
                             view.trouble + " (ten times in a row; the tasks go on: varno-kit table " + folder.dir +
                                 " tells where they stand)");
        }
        if (SignalsNoted::seen() != 0) return false;
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
        const struct timespec pause { std::clamp<long>(waited.count() / 10, 1, 30), 0 };
        ::nanosleep(&pause, nullptr);
        if (SignalsNoted::seen() != 0) return false;
    }
}

// With a time budget, each task's time limit follows from it, for the jobs
// about to be submitted, unless the user has chosen one (an sbatch word, or
// sbatch's own environment variable): that one is kept, with a warning when
// it is shorter.
void limit_time_by_budget(SlurmCall& call, double budget, const std::string& budget_word,
                          const std::vector<CampaignJob>& jobs) {
    BudgetTask task;
    task.budget_seconds = budget;
    task.runs_side_by_side = runs_side_by_side(call.varno_options);
    const std::optional<std::string> cpus_word = last_sbatch_value(call.sbatch_words, "--cpus-per-task", 'c');
    const long long cpus = cpus_word ? whole_number(*cpus_word) : -1;
    task.cpus = cpus >= 1 ? static_cast<int>(cpus) : call.cpus_per_task;
    task.signal_lead = signal_lead(call.sbatch_words);
    // One limit for the whole array: the largest instance's. An instance
    // that cannot be read fails its job at once, with varno's message.
    std::vector<std::string> read;
    for (const CampaignJob& job : jobs) {
        if (std::find(read.begin(), read.end(), job.instance) != read.end()) continue;
        read.push_back(job.instance);
        try {
            task.nodes = std::max(task.nodes, instance_nodes(job.instance));
        } catch (const InputError&) {
        }
    }
    const BudgetTimeLimit limit = budget_time_limit(task);

    std::optional<std::string> given = last_sbatch_value(call.sbatch_words, "--time", 't');
    std::string named = given ? "--time=" + *given : std::string();
    if (const char* set = std::getenv("SBATCH_TIMELIMIT"); !given && set != nullptr && *set != '\0') {
        given = set;
        named = "SBATCH_TIMELIMIT=" + *given;
    }
    if (!given) {
        call.time_limit = slurm_time_text(limit.seconds);
        return;
    }
    // Slurm keeps a time limit in whole minutes, rounded up; one it cannot
    // read is sbatch's to refuse.
    const SlurmTime time = read_slurm_time(*given);
    if (!time.valid || time.unlimited || (time.seconds + 59) / 60 * 60 >= limit.seconds) return;
    std::fprintf(stderr,
                 "varno-kit: %s is shorter than the %s that -L %s needs (%d rounds of runs side by side, each of at "
                 "most %lld s, and %lld s for the start-up, the last writes and Slurm's signal): a task still running "
                 "then stops at a checkpoint, to go on when the campaign is submitted again\n",
                 named.c_str(), slurm_time_text(limit.seconds).c_str(), budget_word.c_str(), limit.rounds,
                 limit.run_seconds, limit.margin_seconds);
}

SlurmCall slurm_call(const CampaignOptions& options, const CampaignFolder& folder, const ParallelCall& words) {
    SlurmCall call;
    call.job_name = fs::path(folder.dir).filename().string();
    call.cpus_per_task = runs_side_by_side(words.varno_options);
    if (call.cpus_per_task == 0) throw UsageError{"the varno option -j takes a positive number of runs"};
    call.output = output_pattern(folder.slurm());
    if (call.output.empty())
        throw InputError(folder.dir, 0,
                         "a backslash in the campaign folder's path keeps sbatch from naming each task's "
                         "output file: choose another folder");
    call.jobs = options.jobs;
    call.sbatch_words = options.sbatch_words;
    for (const std::string& word : call.sbatch_words) {
        const std::string refused = refused_sbatch_word(word);
        if (!refused.empty()) throw UsageError{"--sbatch " + word + ": " + refused};
    }
    call.script = folder.slurm() + "/task.sh";
    call.kit = words.kit;
    call.varno = words.varno;
    call.varno_options = words.varno_options;
    return call;
}

// The seconds of varno's -L, 0 without one. As varno reads it: a fraction
// too, its time limit rounded up.
double budget_seconds(const std::optional<std::string>& budget_word) {
    const std::optional<double> budget_read = budget_word ? decimal_seconds(*budget_word) : std::optional<double>(0.0);
    if (!budget_read) throw UsageError{"the varno option -L takes a number of seconds"};
    return *budget_read;
}

bool sbatch_installed() {
    if (!find_on_path("sbatch").empty()) return true;
    std::fputs(
        "varno-kit: Slurm's sbatch is not on PATH: run the campaign on a login node of the cluster (after "
        "'module load slurm' where the site uses modules), or install Slurm's commands (Debian package "
        "'slurm-client': apt-get install slurm-client)\n",
        stderr);
    return false;
}

// What has neither finished nor a task waiting for it or running it:
// failed, interrupted, never submitted, or whose folder was deleted.
struct SubmitPlan {
    std::vector<CampaignJob> to_submit;
    int finished = 0;
};

SubmitPlan plan_submission(const CampaignFolder& folder, const std::vector<CampaignJob>& jobs, const SlurmView& view) {
    SubmitPlan plan;
    for (const CampaignJob& job : jobs) {
        if (!finished_summary_line(folder.finished(job)).empty())
            ++plan.finished;
        else if (view.held.count(job.key()) == 0)
            plan.to_submit.push_back(job);
    }
    return plan;
}

// The array's job id from sbatch's answer; refuses an answer without one.
std::string submitted_array_id(const ChildOutput& answer) {
    if (!answer.exit.started) throw InputError("sbatch", 0, "cannot start: " + answer.exit.start_error);
    const std::string id = array_id(answer.out);
    if (answer.exit.code != 0 || id.empty())
        throw InputError("sbatch", 0,
                         "no job array submitted (exit code " + std::to_string(answer.exit.code) + ")" +
                             (answer.err.empty() ? "" : ": " + last_nonblank_line(answer.err)));
    return id;
}

void submit_array(const SlurmCall& call, const CampaignFolder& folder, const std::vector<CampaignJob>& jobs,
                  const std::vector<CampaignJob>& to_submit, const std::vector<std::string>& argv) {
    write_provenance_once(folder, collect_provenance(call.varno, call.varno_options, jobs));
    write_job_file(call.task_list, folder.jobs(), to_submit);
    replace_output(call.script, batch_script);
    const ChildOutput answer = run_for_output(argv);
    const std::string id = submitted_array_id(answer);
    // What sbatch warns of (a default it filled in, say) is the user's to see.
    std::fputs(answer.err.c_str(), stderr);
    record_array(folder, SubmittedArray{id, fs::path(call.task_list).filename().string()});
    std::printf("Submitted job array %s: %zu jobs; follow it with squeue --jobs %s and varno-kit table %s\n",
                id.c_str(), to_submit.size(), id.c_str(), folder.dir.c_str());
}

int wait_and_report(const CampaignFolder& folder, SlurmView& view) {
    const bool ended = wait_for_slurm(folder, view);
    const TableOutcome outcome = write_campaign_table(folder, view.held);
    report_outcome(outcome, folder);
    tell_about_report(folder);
    if (!ended) {
        std::fprintf(stderr,
                     "varno-kit: stopped waiting; the tasks go on in Slurm: varno-kit table %s tells where "
                     "they stand\n",
                     folder.dir.c_str());
        return 130;
    }
    return outcome.finished == outcome.jobs ? 0 : 1;
}

int run_on_slurm(const CampaignOptions& options, const CampaignFolder& folder, const std::vector<CampaignJob>& jobs,
                 const ParallelCall& words) {
    SlurmCall call = slurm_call(options, folder, words);
    const std::optional<std::string> budget_word = varno_option_value(call.varno_options, 'L');
    const double budget = budget_seconds(budget_word);
    if (!options.dry_run && !sbatch_installed()) return 1;

    fs::create_directories(folder.jobs());
    fs::create_directories(folder.slurm());
    const NameLock lock = lock_campaign(folder);
    write_job_list(folder, jobs);
    SlurmView view = ask_slurm(folder);
    if (!view.trouble.empty()) throw InputError("squeue", 0, view.trouble);

    const SubmitPlan plan = plan_submission(folder, jobs, view);
    call.tasks = static_cast<int>(plan.to_submit.size());
    if (budget > 0 && !plan.to_submit.empty()) limit_time_by_budget(call, budget, *budget_word, plan.to_submit);
    call.task_list = folder.slurm() + "/" + next_task_list(folder);
    const std::vector<std::string> argv = sbatch_arguments(call);
    if (plan.to_submit.empty())
        std::printf("Nothing to submit: %d of %zu jobs finished, %zu queued or running in Slurm\n", plan.finished,
                    jobs.size(), view.held.size());
    else if (options.dry_run)
        return print_words(argv);
    else
        submit_array(call, folder, jobs, plan.to_submit, argv);
    std::fflush(stdout);
    if (!options.wait || options.dry_run) return 0;
    return wait_and_report(folder, view);
}

int run_campaign(const CampaignOptions& options) {
    const CampaignFolder folder{fs::absolute(options.dir).lexically_normal().string()};
    // Jobs of a campaign that started this one (or of whatever left the name
    // in the environment) are no jobs of this one; Slurm's tasks belong to no
    // process here.
    name_no_campaign_for_jobs();
    // Every job's folder is a line of the job list, whose fields a tab parts.
    if (folder.dir.find_first_of("\t\n\r") != std::string::npos)
        throw InputError(options.dir, 0, "a tab or a line end in the campaign folder's path is not supported");
    const std::vector<CampaignJob> jobs = plan_jobs(options.instances, technique_list(options.techniques));
    ParallelCall call;
    call.kit = own_executable();
    call.varno = resolve_varno(options.varno);
    call.varno_options = job_options(options.varno_options, writes_traces(call.varno));
    return options.slurm ? run_on_slurm(options, folder, jobs, call) : run_locally(options, folder, jobs, call);
}

}  // namespace

Command add_campaign_command(CLI::App& kit) {
    auto options = std::make_shared<CampaignOptions>();
    CLI::App* app = kit.add_subcommand(
        "campaign", "Run techniques x instances through GNU parallel or Slurm, resumable, into one results table");
    app->add_option("--dir", options->dir, "The campaign folder: job folders, job list and log, results")
        ->option_text("DIR")
        ->required();
    app->add_option("--jobs", options->jobs,
                    "Jobs at a time on each host (default: one per core); with --slurm, tasks at a time")
        ->option_text("N")
        ->check(CLI::PositiveNumber);
    CLI::Option* hosts =
        app->add_option("--hosts", options->hosts, "Run the jobs on the hosts of FILE (parallel --sshloginfile)")
            ->option_text("FILE");
    app->add_option("--techniques", options->techniques, "Comma-separated techniques")
        ->option_text("LIST")
        ->capture_default_str();
    app->add_option("--varno", options->varno, "The varno program (default: the one next to varno-kit, else on PATH)")
        ->option_text("PATH");
    app->add_flag("--transfer", options->transfer,
                  "With --hosts: send each job's input files with it and bring its folder back, for hosts that do "
                  "not share the file system")
        ->needs(hosts);
    CLI::Option* slurm =
        app->add_flag("--slurm", options->slurm,
                      "Submit the jobs not finished, queued or running as one Slurm job array, and return")
            ->excludes(hosts);
    app->add_option("--sbatch", options->sbatch_words,
                    "With --slurm: one more word for sbatch, after the campaign's own (repeatable)")
        ->option_text("WORD")
        ->allow_extra_args(false)
        ->needs(slurm);
    app->add_flag("--wait", options->wait,
                  "With --slurm: return when every task has ended, with the table written (exit code 0 when every "
                  "job has finished)")
        ->needs(slurm);
    app->add_flag("--dry-run", options->dry_run,
                  "Write the job list, print the words handed to parallel (or sbatch) one per line, run nothing");
    app->add_option("INSTANCE", options->instances, "Instance files (.vrp)")->required();
    app->footer(
        "Usage: varno-kit campaign --dir DIR [OPTIONS] INSTANCE.vrp... [-- VARNO_OPTIONS...]\n"
        "One job per instance and technique: varno -c T -f INSTANCE -F SHARED -r 1 -A 1 -j 1 VARNO_OPTIONS in\n"
        "DIR/jobs/NAME-cT/ (no -j 1 when the options give -j; -A 1, a trace of each run for the study report,\n"
        "only where varno has -A and the options give none). SHARED is NAME_Gurobi.txt next to the instance,\n"
        "else one made from NAME.sol there; with neither the job fails and the others go on.\n"
        "The same command again runs only what has not finished: failed, interrupted (from its checkpoint),\n"
        "never run, or whose folder was deleted. At the end, and with 'varno-kit table DIR', every finished job\n"
        "goes into DIR/results.csv and DIR/results.md (with maps of the best solutions in DIR/maps/), and the\n"
        "others are listed with where they stand. Exit code 0 when every job has finished, 1 otherwise, 130 when\n"
        "interrupted.\n"
        "With --slurm, one job array of the jobs neither finished nor queued or running: sbatch --array=1-K[%N]\n"
        "--job-name=DIR's name --cpus-per-task=the -j of VARNO_OPTIONS (1) --requeue --signal=B:TERM@120\n"
        "--open-mode=append --output=DIR/slurm/%A_%a.out, with -L in VARNO_OPTIONS --time= what ten runs of\n"
        "that budget need (unless --sbatch gives --time; a shorter one is warned of), then each --sbatch WORD\n"
        "(partition, account, time, memory, qos).\n"
        "Example: varno-kit campaign --dir study --jobs 2 data/A-n32-k5.vrp data/P-n16-k8.vrp -- -U 3 -I 20\n"
        "Example: varno-kit campaign --dir study --slurm --sbatch --time=2-00:00:00 data/X/*.vrp -- -U 100");
    return {app,
            [options] {
                try {
                    return run_campaign(*options);
                } catch (const UsageError& e) {
                    std::fprintf(stderr, "varno-kit campaign: %s\nRun with --help for more information.\n",
                                 e.message.c_str());
                    return 2;
                } catch (const fs::filesystem_error& e) {
                    std::fprintf(stderr, "varno-kit: %s\n", e.what());
                    return 1;
                }
            },
            &options->varno_options,
            {"--sbatch"}};
}

}  // namespace varno::kit
