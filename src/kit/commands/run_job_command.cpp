// varno-kit run-job: one job of a campaign, as parallel starts it (locally
// or on another host) or as a Slurm task runs it. Not listed in the help:
// campaign is its only caller.
//
// The job runs in NAME-cT.partial and that folder is renamed to NAME-cT only
// once varno has succeeded and left its summary line. So a folder under its
// plain name always holds one complete invocation and nothing else, which
// is what table and the job log rely on. varno runs with -r 1: a job that was
// interrupted (Ctrl-C, a lost host, the end of an allocation, a requeue)
// keeps its running folder and goes on from the checkpoint varno left there,
// as long as it runs the same command (-j and -K aside, which a resume may
// change). A running folder without a checkpoint, or of another command, is
// wiped, so varno never appends to a half-written report it cannot cut back.
//
// A failure is no interruption: the running folder becomes NAME-cT.failed,
// checkpoint and all, with varno's console output and the reason in one line
// beside it, and the next attempt starts afresh in a new running folder. The
// failed folder stays until the job succeeds.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/campaign/child_process.h"
#include "kit/commands/command.h"
#include "results/campaign/jobs.h"
#include "results/campaign/locks.h"
#include "results/records/input_error.h"
#include "results/records/output.h"
#include "results/records/text_lines.h"

namespace varno::kit {

using namespace results;

namespace fs = std::filesystem;

namespace {

// The file in a running folder that names the command its varno runs, one
// word a line.
constexpr const char* command_file = "command.txt";

struct RunJobOptions {
    std::string varno;
    std::string folder;
    int technique = 0;
    std::string instance;
    std::string task_list;  // a Slurm task's: its job is line SLURM_ARRAY_TASK_ID
    std::vector<std::string> varno_options;
};

// The last line of a console file that says something, without the kit's
// own prefix; empty when there is none.
std::string last_words(const std::string& file) {
    if (!fs::exists(file)) return {};
    const std::vector<std::string> lines = read_lines(file);
    for (std::size_t k = lines.size(); k-- > 0;) {
        std::string_view line = trimmed(lines[k]);
        if (line.empty() || line == "Aborting...") continue;
        if (line.substr(0, 11) == "varno-kit: ") line.remove_prefix(11);
        return std::string(line);
    }
    return {};
}

// The words of varno's command that a checkpoint must match: all but the
// pairs -j N and -K SECONDS, which varno lets a resume change.
std::string resume_identity(const std::vector<std::string>& argv) {
    std::string identity;
    std::size_t k = 1;
    for (; k + 1 < argv.size() && !argv[k].empty() && argv[k][0] == '-'; k += 2)
        if (argv[k] != "-j" && argv[k] != "-K") identity += argv[k] + "\n" + argv[k + 1] + "\n";
    for (; k < argv.size(); ++k) identity += argv[k] + "\n";
    return argv.front() + "\n" + identity;
}

std::string command_text(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& word : argv) text += word + "\n";
    return text;
}

std::vector<std::string> command_words(const std::string& file) {
    std::vector<std::string> words;
    if (fs::exists(file))
        for (const std::string& line : read_lines(file)) words.push_back(line);
    return words;
}

// The descriptor watch_campaign gives, closed when the job ends.
struct WatchedCampaign {
    explicit WatchedCampaign(int descriptor) : fd(descriptor) {}
    int fd;
    WatchedCampaign(const WatchedCampaign&) = delete;
    WatchedCampaign& operator=(const WatchedCampaign&) = delete;
    ~WatchedCampaign() {
        if (fd >= 0) ::close(fd);
    }
};

class Job {
public:
    explicit Job(const RunJobOptions& options)
        : options_(options),
          finished_(options.folder),
          running_(running_folder(options.folder)),
          failed_(failed_folder(options.folder)),
          key_(fs::path(options.folder).filename().string()),
          name_(fs::path(options.instance).stem().string()) {}

    int run() {
        const JobLock lock(lock_file(finished_));
        if (lock.held_elsewhere()) {
            std::fprintf(stderr, "varno-kit: job %s is running elsewhere already: left to it\n", key_.c_str());
            return 1;
        }
        // A job that finished before is never run again, whoever asks.
        if (!finished_summary_line(finished_).empty()) return 0;
        // The campaign that started the job is watched for as long as the
        // job runs: the job ends with it.
        const WatchedCampaign campaign(watch_campaign());
        if (campaign.fd == campaign_gone) {
            std::fprintf(stderr, "varno-kit: job %s not started: its campaign has ended\n", key_.c_str());
            return 1;
        }

        const std::string source = shared_source_next_to(options_.instance, name_);
        const bool made_here = fs::path(source).extension() == ".sol";
        const std::string shared = made_here ? running_ + "/" + name_ + "_Gurobi.txt" : source;
        std::vector<std::string> argv = {
            options_.varno, "-c", std::to_string(options_.technique), "-f", options_.instance, "-F", shared, "-r", "1"};
        argv.insert(argv.end(), options_.varno_options.begin(), options_.varno_options.end());

        const bool resumed = prepare_running_folder(argv);
        if (source.empty()) {
            const fs::path next_to = fs::path(options_.instance).parent_path();
            return fail(1, "no shared-route file: neither " + (next_to / (name_ + "_Gurobi.txt")).string() + " nor " +
                               (next_to / (name_ + ".sol")).string() + " exists");
        }
        if (made_here) {
            const ChildExit exit = run_child({{own_executable(), "shared", options_.instance, source, "-o", shared},
                                              "",
                                              running_ + "/shared.txt",
                                              true,
                                              false});
            if (exit.code != 0)
                return fail(exit.code, "cannot make the shared-route file from " + source + ": " +
                                           last_words(running_ + "/shared.txt"));
            fs::remove(running_ + "/shared.txt");
        }

        // A resumed varno prints its header again and goes on; the console
        // of the earlier sessions stays above it.
        const ChildExit exit = run_child({argv, running_, running_ + "/console.txt", true, true, resumed, campaign.fd});
        if (!exit.started) return fail(1, "cannot run " + options_.varno + ": " + exit.start_error);
        if (exit.interrupted && exit.code != 0) {
            std::fprintf(stderr, "varno-kit: job %s interrupted: %s next time\n", key_.c_str(),
                         holds_checkpoint(running_) ? "it goes on from its checkpoint" : "it starts afresh");
            return exit.code;
        }
        if (exit.code != 0)
            return fail(exit.code, "varno exited with code " + std::to_string(exit.code) + ": " +
                                       last_words(running_ + "/console.txt"));
        if (finished_summary_line(running_).empty()) return fail(1, "varno left no summary line");

        fs::remove_all(finished_);
        fs::rename(running_, finished_);
        fs::remove_all(failed_);
        return 0;
    }

private:
    // Keeps the running folder of an interrupted attempt of the same command
    // that left a checkpoint (true), else starts an empty one that names the
    // command (false).
    bool prepare_running_folder(const std::vector<std::string>& argv) {
        if (holds_checkpoint(running_) &&
            resume_identity(command_words(running_ + "/" + command_file)) == resume_identity(argv)) {
            replace_output(running_ + "/" + command_file, command_text(argv));
            return true;
        }
        fs::remove_all(running_);
        fs::create_directories(running_);
        write_output(running_ + "/" + command_file, command_text(argv));
        return false;
    }

    int fail(int code, const std::string& reason) {
        std::fprintf(stderr, "varno-kit: job %s failed: %s\n", key_.c_str(), reason.c_str());
        fs::remove_all(failed_);
        fs::rename(running_, failed_);
        write_output(failed_ + "/" + failure_file, reason + "\n");
        return code == 0 ? 1 : code;
    }

    const RunJobOptions& options_;
    std::string finished_;
    std::string running_;
    std::string failed_;
    std::string key_;
    std::string name_;
};

// A Slurm task's job: the line of its array's task list that its task id
// names. Throws InputError.
void take_job_of_task(RunJobOptions& options) {
    const char* task = std::getenv("SLURM_ARRAY_TASK_ID");
    int number = 0;
    if (task == nullptr || !parse_int(task, number))
        throw InputError(options.task_list, 0,
                         "run-job --task-list runs in a Slurm array task (no SLURM_ARRAY_TASK_ID)");
    const std::vector<ListedJob> jobs = read_job_file(options.task_list);
    if (number < 1 || static_cast<std::size_t>(number) > jobs.size())
        throw InputError(options.task_list, 0, "no job for task " + std::string(task));
    const ListedJob& listed = jobs[static_cast<std::size_t>(number) - 1];
    options.folder = listed.folder;
    options.technique = listed.job.technique;
    options.instance = listed.job.instance;
}

}  // namespace

Command add_run_job_command(CLI::App& kit) {
    auto options = std::make_shared<RunJobOptions>();
    CLI::App* app = kit.add_subcommand("run-job", "One job of a campaign (started by varno-kit campaign)");
    app->group("");
    app->add_option("--varno", options->varno, "The varno program")->required();
    CLI::Option* task_list =
        app->add_option("--task-list", options->task_list, "A Slurm array's task list: run the task's line of it");
    app->add_option("FOLDER", options->folder, "The job's folder, an absolute path")->excludes(task_list);
    app->add_option("TECHNIQUE", options->technique, "The technique")->check(CLI::Range(1, 4));
    app->add_option("INSTANCE", options->instance, "The instance, an absolute path");
    return {app,
            [options] {
                if (options->task_list.empty() && (options->folder.empty() || options->instance.empty())) {
                    std::fputs("varno-kit run-job: FOLDER TECHNIQUE INSTANCE or --task-list FILE is required\n",
                               stderr);
                    return 2;
                }
                try {
                    if (!options->task_list.empty()) take_job_of_task(*options);
                    return Job(*options).run();
                } catch (const fs::filesystem_error& e) {
                    std::fprintf(stderr, "varno-kit: job %s: %s\n", options->folder.c_str(), e.what());
                    return 1;
                }
            },
            &options->varno_options};
}

}  // namespace varno::kit
