// varno-kit run-job: one job of a campaign, as parallel starts it (locally
// or on another host). Not listed in the help: campaign is its only caller.
//
// The job runs in NAME-cT.partial and that folder is renamed to NAME-cT only
// once varno has succeeded and left its summary line. So a folder under its
// plain name always holds one complete invocation and nothing else, which
// is what table and the job log rely on; whatever an interrupted or killed
// job leaves stays under the temporary name and is wiped when the job runs
// again, so varno never appends to a half-written report. A failed job is
// kept as NAME-cT.failed, its console output and the reason in one line
// beside it, until the job succeeds.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/campaign/child_process.h"
#include "kit/campaign/jobs.h"
#include "kit/command.h"
#include "kit/output.h"
#include "kit/text_lines.h"

namespace varno::kit {

namespace fs = std::filesystem;

namespace {

struct RunJobOptions {
    std::string varno;
    std::string folder;
    int technique = 0;
    std::string instance;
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
        // A job that finished before is never run again, whoever asks.
        if (!finished_summary_line(finished_).empty()) return 0;
        fs::remove_all(running_);
        fs::create_directories(running_);

        std::string shared = shared_source_next_to(options_.instance, name_);
        if (shared.empty()) {
            const fs::path next_to = fs::path(options_.instance).parent_path();
            return fail(1, "no shared-route file: neither " + (next_to / (name_ + "_Gurobi.txt")).string() + " nor " +
                               (next_to / (name_ + ".sol")).string() + " exists");
        }
        if (fs::path(shared).extension() == ".sol") {
            const std::string made = running_ + "/" + name_ + "_Gurobi.txt";
            const ChildExit exit = run_child({{own_executable(), "shared", options_.instance, shared, "-o", made},
                                              "",
                                              running_ + "/shared.txt",
                                              true,
                                              false});
            if (exit.code != 0)
                return fail(exit.code, "cannot make the shared-route file from " + shared + ": " +
                                           last_words(running_ + "/shared.txt"));
            fs::remove(running_ + "/shared.txt");
            shared = made;
        }

        std::vector<std::string> argv = {
            options_.varno, "-c", std::to_string(options_.technique), "-f", options_.instance, "-F", shared};
        argv.insert(argv.end(), options_.varno_options.begin(), options_.varno_options.end());
        const ChildExit exit = run_child({argv, running_, running_ + "/console.txt", true, false});
        if (!exit.started) return fail(1, "cannot run " + options_.varno + ": " + exit.start_error);
        if (exit.interrupted && exit.code != 0) {
            std::fprintf(stderr, "varno-kit: job %s interrupted: it runs again next time\n", key_.c_str());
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

}  // namespace

Command add_run_job_command(CLI::App& kit) {
    auto options = std::make_shared<RunJobOptions>();
    CLI::App* app = kit.add_subcommand("run-job", "One job of a campaign (started by varno-kit campaign)");
    app->group("");
    app->add_option("--varno", options->varno, "The varno program")->required();
    app->add_option("FOLDER", options->folder, "The job's folder, an absolute path")->required();
    app->add_option("TECHNIQUE", options->technique, "The technique")->required()->check(CLI::Range(1, 4));
    app->add_option("INSTANCE", options->instance, "The instance, an absolute path")->required();
    return {app,
            [options] {
                try {
                    return Job(*options).run();
                } catch (const fs::filesystem_error& e) {
                    std::fprintf(stderr, "varno-kit: job %s: %s\n", options->folder.c_str(), e.what());
                    return 1;
                }
            },
            &options->varno_options};
}

}  // namespace varno::kit
