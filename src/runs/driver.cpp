#include "runs/driver.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "checkpoint/checkpoint_start.h"
#include "checkpoint/checkpointer.h"
#include "common/fatal_error.h"
#include "common/interruption.h"
#include "model/problem.h"
#include "runs/parallel_runs.h"
#include "runs/parallelism.h"
#include "runs/run_tally.h"
#include "runs/setting_fields.h"

namespace varno {

namespace {

// Whether the summary file holds line already: an invocation stopped right
// after writing it, and resumed.
bool summary_holds(const std::string& line) {
    std::FILE* in = std::fopen(summary_path, "r");
    if (in == nullptr) return false;
    std::string text;
    char chunk[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, n);
    std::fclose(in);
    const std::size_t at = text.find(line);
    return at != std::string::npos && (at == 0 || text[at - 1] == '\n');
}

int side_by_side(const RunConfig& config, const Problem& problem, int runs) {
    return config.parallel_runs > 0 ? std::min(config.parallel_runs, runs)
                                    : default_parallel_runs(read_machine_limits(), estimated_run_peak(problem), runs);
}

}  // namespace

void run_driver(const RunConfig& config, const ProblemInput& input, const InputFiles& files, OutputFile& summary,
                OutputFile& console) {
    const Problem problem(input.instance, input.shared);
    RunTally tally(problem);

    const int parallel = side_by_side(config, problem, run_count);

    // A signal from here on stops the invocation at a checkpoint, even one
    // that comes while the checkpoint is being opened or resumed: the runs
    // then stop before their first trial and the last checkpoint is written.
    StopFlag stop;
    SignalWatch watch(stop);

    const CheckpointSite site(config.fixedfilename, "", config.anytime);
    std::string note;
    CheckpointStart start = open_checkpoints(site, config.resume, config.checkpoint_seconds > 0,
                                             checkpoint_identity(config, input.instance.header, files), problem, note);
    if (!note.empty()) {
        std::fputs(note.c_str(), stderr);
        std::fflush(stderr);
    }
    // The checkpoint's writer reports a failure to the runs, once they run.
    std::atomic<ParallelRuns*> listening{nullptr};
    std::unique_ptr<Checkpointer> checkpointer;
    if (start.lock.held()) {
        checkpointer = std::make_unique<Checkpointer>(
            Checkpointer::Settings{site.path, site.temporary_path, site.final_paths, config.checkpoint_seconds * 1000},
            start.content, start.resumed, [&listening](std::exception_ptr error) {
                if (ParallelRuns* runs = listening.load()) runs->fail_from_outside(std::move(error));
            });
        // Before any run writes a line: an invocation stopped at once can be resumed too.
        if (!start.resumed && checkpointer->writes()) checkpointer->write_now();
    }

    {
        RunsSetup setup;
        setup.files = site.final_paths;
        setup.stop = &stop;
        if (!start.lock.held()) {
            setup.blocks_log = site.blocks_log_path;
            setup.name_lock = site.lock_path;
        }
        ParallelRuns runs(config, problem, tally, console, parallel, std::move(setup), checkpointer.get(), &start);
        listening.store(&runs);
        try {
            runs.run_all();
        } catch (...) {
            listening.store(nullptr);
            throw;
        }
        listening.store(nullptr);
    }

    // A resumed invocation that had come to its summary line writes the same one.
    const bool known = !start.content.summary_line.empty();
    const std::string line = known ? start.content.summary_line : tally.summary_line(config.fixedfilename);
    const auto append = [&] {
        if (!known || !summary_holds(line)) summary.write(line);
        summary.close();
    };
    if (checkpointer)
        checkpointer->finish(line, append);
    else
        append();
    // Done: no resume will cut these files back, whoever wrote beside.
    if (start.lock.held()) ::unlink(site.blocks_log_path.c_str());
}

void check_solve_request(const SolveRequest& request) {
    check_keyword_settings(request.config);
    if (request.seeds.empty()) throw FatalError("[ERROR]: No seed to run.\n");
}

std::vector<RunOutcome> solve_runs(const Problem& problem, const SolveRequest& request) {
    check_solve_request(request);

    const int runs = static_cast<int>(request.seeds.size());
    RunTally tally(problem, runs);
    OutputFile console = OutputFile::discard();
    std::vector<RunOutcome> outcomes(request.seeds.size());
    RunsSetup setup;
    setup.seeds = request.seeds;
    setup.status_line = false;
    setup.watch_signals = false;
    setup.stop = request.stop;
    setup.progress = request.progress;
    setup.outcomes = &outcomes;
    setup.observer = request.observer;
    setup.written = request.folder.has_value();
    const int parallel = side_by_side(request.config, problem, runs);
    if (!request.folder) {
        ParallelRuns(request.config, problem, tally, console, parallel, std::move(setup)).run_all();
        return outcomes;
    }

    // In the order the program meets them: the summary file, the checkpoint
    // name, the runs, the summary line.
    // "out/" and "out" are one folder, and the messages name it once.
    std::string folder = *request.folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code ignored;
    std::filesystem::create_directories(output_folder(folder), ignored);
    OutputFile summary = OutputFile::append(output_folder(folder) + "all_final_output.csv");
    const CheckpointSite site(request.config.fixedfilename, folder);
    std::string note;
    open_checkpoints(site, false, false, CheckpointIdentity{}, problem, note);
    setup.files = site.final_paths;
    setup.blocks_log = site.blocks_log_path;
    setup.name_lock = site.lock_path;
    ParallelRuns(request.config, problem, tally, console, parallel, std::move(setup)).run_all();
    summary.write(tally.summary_line(request.config.fixedfilename));
    summary.close();
    return outcomes;
}

}  // namespace varno
