// varno-kit campaign: every technique on every instance, each job in a folder
// of its own, run through GNU parallel on this machine's cores or on many
// hosts, resumable through parallel's job log, merged into one table.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/campaign/child_process.h"
#include "kit/campaign/job_log.h"
#include "kit/campaign/jobs.h"
#include "kit/campaign/parallel_call.h"
#include "kit/campaign/table.h"
#include "kit/command.h"
#include "kit/input_error.h"

namespace varno::kit {

namespace fs = std::filesystem;

namespace {

// An exclusive lock on a file of the campaign folder for as long as it
// lives, so that two campaigns never run the same jobs side by side. The
// system drops it when the process ends, however it ends.
class FolderLock {
public:
    explicit FolderLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

struct CampaignOptions {
    std::string dir;
    int jobs = 0;
    std::string hosts;
    std::string techniques = "1,2,3,4";
    std::string varno;
    bool transfer = false;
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

// varno reads its options in pairs up to the first word that is not an
// option; the campaign sets -c, -f and -F itself and one run at a time with
// -j 1, unless the options choose their own -j.
std::vector<std::string> job_options(const std::vector<std::string>& given) {
    bool own_j = false;
    for (std::size_t i = 0; i < given.size() && !given[i].empty() && given[i][0] == '-'; i += 2) {
        const char letter = given[i].size() > 1 ? given[i][1] : '\0';
        if (letter == 'c' || letter == 'f' || letter == 'F')
            throw UsageError{"the campaign sets " + given[i] + " itself: leave it out of the varno options"};
        if (i + 1 >= given.size()) throw UsageError{"the varno option " + given[i] + " needs a value"};
        own_j = own_j || letter == 'j';
    }
    std::vector<std::string> options;
    if (!own_j) options = {"-j", "1"};
    options.insert(options.end(), given.begin(), given.end());
    return options;
}

std::string resolve_varno(const std::string& given) {
    if (!given.empty()) {
        const std::string path = given.find('/') == std::string::npos ? find_on_path(given) : given;
        if (path.empty() || !is_executable(path)) throw InputError(given, 0, "not an executable program (--varno)");
        return fs::absolute(path).lexically_normal().string();
    }
    const std::string self = own_executable();
    if (!self.empty()) {
        const std::string beside = (fs::path(self).parent_path() / "varno").string();
        if (is_executable(beside)) return beside;
    }
    const std::string on_path = find_on_path("varno");
    if (on_path.empty())
        throw InputError("varno", 0, "no such program next to varno-kit or on PATH: name one with --varno PATH");
    return on_path;
}

int run_campaign(const CampaignOptions& options) {
    const CampaignFolder folder{fs::absolute(options.dir).lexically_normal().string()};
    const std::vector<CampaignJob> jobs = plan_jobs(options.instances, technique_list(options.techniques));

    ParallelCall call;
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
    call.kit = own_executable();
    call.varno = resolve_varno(options.varno);
    call.varno_options = job_options(options.varno_options);
    const std::string special = word_parallel_would_rewrite(call);
    if (!special.empty()) throw UsageError{"parallel would rewrite '" + special + "' in the job's command"};

    fs::create_directories(folder.jobs());
    const FolderLock lock(folder.dir + "/.lock");
    if (!lock.held())
        throw InputError(folder.dir, 0,
                         "another campaign is running in this folder (it holds " + folder.dir + "/.lock)");
    write_job_list(folder, jobs);
    const std::vector<std::string> argv = parallel_arguments(call);
    if (options.dry_run) {
        for (const std::string& word : argv) std::printf("%s\n", word.c_str());
        return 0;
    }
    if (find_on_path("parallel").empty()) {
        std::fputs(
            "varno-kit: GNU parallel is not installed: install the Debian package 'parallel' "
            "(apt-get install parallel, or bash scripts/setup.sh in the project folder)\n",
            stderr);
        return 1;
    }

    std::vector<bool> finished;
    std::vector<std::string> names;
    for (const CampaignJob& job : jobs) {
        finished.push_back(!finished_summary_line(folder.finished(job)).empty());
        names.push_back(job.key());
    }
    rewrite_job_log(folder.job_log(), finished, names);

    // parallel runs each job through a shell: PARALLEL_SHELL's, else the one
    // that started it, else $SHELL. varno-kit is no shell, and where SHELL is
    // unset (cron, batch systems) parallel's wrapper for a remote host runs
    // nothing and still logs the job as a success. The job's words are quoted
    // for a POSIX shell, which /bin/sh is on every host.
    if (const char* chosen = std::getenv("PARALLEL_SHELL"); chosen == nullptr || *chosen == '\0')
        ::setenv("PARALLEL_SHELL", "/bin/sh", 1);
    const ChildExit parallel = run_child({argv, "", "", false, true});
    if (!parallel.started) throw InputError("parallel", 0, "cannot start: " + parallel.start_error);
    const TableOutcome outcome = write_campaign_table(folder);
    report_outcome(outcome, folder);
    if (parallel.interrupted) {
        std::fputs("varno-kit: campaign interrupted: the same command runs what has not finished\n", stderr);
        return 130;
    }
    // A job parallel has passed over without a trace (a host that ran nothing)
    // would otherwise go unmentioned.
    for (const UnfinishedJob& job : outcome.unfinished)
        if (job.reason.empty())
            std::fprintf(stderr, "varno-kit: job %s left no result (parallel exited with code %d; see %s)\n",
                         job.key.c_str(), parallel.code, folder.job_log().c_str());
    return outcome.finished == outcome.jobs ? 0 : 1;
}

}  // namespace

Command add_campaign_command(CLI::App& kit) {
    auto options = std::make_shared<CampaignOptions>();
    CLI::App* app = kit.add_subcommand(
        "campaign", "Run techniques x instances through GNU parallel, resumable, into one results table");
    app->add_option("--dir", options->dir, "The campaign folder: job folders, job list and log, results")
        ->option_text("DIR")
        ->required();
    app->add_option("--jobs", options->jobs, "Jobs at a time on each host (default: one per core)")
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
    app->add_flag("--dry-run", options->dry_run,
                  "Write the job list, print the words handed to parallel one per line, run nothing");
    app->add_option("INSTANCE", options->instances, "Instance files (.vrp)")->required();
    app->footer(
        "Usage: varno-kit campaign --dir DIR [OPTIONS] INSTANCE.vrp... [-- VARNO_OPTIONS...]\n"
        "One job per instance and technique: varno -c T -f INSTANCE -F SHARED -j 1 VARNO_OPTIONS in\n"
        "DIR/jobs/NAME-cT/ (no -j 1 when the options give -j). SHARED is NAME_Gurobi.txt next to the instance,\n"
        "else one made from NAME.sol there; with neither the job fails and the others go on.\n"
        "The same command again runs only what has not finished: failed, interrupted, never run, or whose folder\n"
        "was deleted. At the end, and with 'varno-kit table DIR', every finished job goes into DIR/results.csv and\n"
        "DIR/results.md (with maps of the best solutions in DIR/maps/). Exit code 0 when every job has\n"
        "finished, 1 otherwise, 130 when interrupted.\n"
        "Example: varno-kit campaign --dir study --jobs 2 data/A-n32-k5.vrp data/P-n16-k8.vrp -- -U 3 -I 20");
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
            &options->varno_options};
}

}  // namespace varno::kit
