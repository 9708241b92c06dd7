#include "results/study/study.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/fatal_error.h"
#include "results/campaign/best_solution.h"
#include "results/campaign/campaign_state.h"
#include "results/records/input_error.h"
#include "results/records/problem_files.h"
#include "results/records/summary_line.h"
#include "results/records/text_lines.h"

namespace varno::results {

namespace fs = std::filesystem;

namespace {

// The words of a job's command.txt (one a line) after varno's path and the
// campaign's own options (-c T -f INSTANCE -F SHARED -r 1).
std::string options_of(const std::string& finished) {
    const std::string path = finished + "/command.txt";
    if (!fs::is_regular_file(path)) return {};
    const std::vector<std::string> words = read_lines(path);
    std::string options;
    for (std::size_t k = 9; k < words.size(); ++k) {
        if (words[k].empty()) continue;
        if (!options.empty()) options += ' ';
        options += words[k];
    }
    return options;
}

void disagree(const FinishedJob& done, const std::string& what, const std::string& stated, const std::string& runs) {
    throw InputError(done.solution_file, 0,
                     "job " + done.job.key() + ": the summary line's " + what + " " + stated +
                         " disagrees with the run file's " + runs + " (the job's files were edited or cut short)");
}

// The summary line sums up the runs of the run file: the same best, the same
// mean (printed as varno prints it), and the worst as varno tallies it: a run
// that lowers the best so far (the first one always does) is not compared
// with the worst, which starts at 0; stats.json gives the true maximum. The
// mean time is left out: varno measures it apart from the times it writes in
// the run file.
void check_against_runs(const FinishedJob& done) {
    if (done.runs.size() != static_cast<std::size_t>(runs_per_job))
        throw InputError(done.solution_file, 0,
                         "job " + done.job.key() + ": the run file holds " + std::to_string(done.runs.size()) +
                             " runs where a finished job has " + std::to_string(runs_per_job));
    long long best = done.runs.front().cost;
    long long worst = 0;
    double cost_sum = 0;
    for (std::size_t k = 0; k < done.runs.size(); ++k) {
        const long long cost = done.runs[k].cost;
        if (k == 0 || cost < best)
            best = cost;
        else
            worst = std::max(worst, cost);
        cost_sum += static_cast<double>(cost);
    }
    char mean[64];
    std::snprintf(mean, sizeof mean, "%f", cost_sum / runs_per_job);
    if (done.row.best != std::to_string(best)) disagree(done, "best", done.row.best, std::to_string(best));
    if (done.row.worst != std::to_string(worst)) disagree(done, "worst", done.row.worst, std::to_string(worst));
    if (done.row.mean != mean) disagree(done, "mean", done.row.mean, mean);
}

// A trace belongs to its run file: the same runs, each ending at the cost
// the run file gives it.
void check_traces(const FinishedJob& done) {
    if (done.traces.size() != done.runs.size())
        throw InputError(done.trace_file, 0,
                         "job " + done.job.key() + ": the trace file holds " + std::to_string(done.traces.size()) +
                             " runs where the run file has " + std::to_string(done.runs.size()));
    for (std::size_t k = 0; k < done.traces.size(); ++k) {
        const RunTrace& trace = done.traces[k];
        if (trace.run != static_cast<int>(k + 1))
            throw InputError(done.trace_file, trace.rows.front().line,
                             "job " + done.job.key() + ": run " + std::to_string(trace.run) + " where run " +
                                 std::to_string(k + 1) + " was due");
        if (trace.end_cost() != done.runs[k].cost)
            throw InputError(done.trace_file, trace.rows.back().line,
                             "job " + done.job.key() + ": run " + std::to_string(trace.run) + " ends at cost " +
                                 std::to_string(trace.end_cost()) + " where the run file has " +
                                 std::to_string(done.runs[k].cost));
    }
}

// The seconds of the last -L among the options; 0 without one.
long long time_limit_of(const std::string& options) {
    const std::vector<std::string_view> words = split_words(options);
    long long limit = 0;
    for (std::size_t k = 0; k + 1 < words.size(); ++k)
        if (words[k] == "-L" && !parse_long(words[k + 1], limit)) limit = 0;
    return std::max(limit, 0LL);
}

// A proved value speaks of the problem the campaign ran only if no feasible
// run costs less than its bound: one that does was proved of another problem
// (another fleet or shared-route file), and its gaps would read negative.
void check_proved_values(const Study& study) {
    for (const FinishedJob& done : study.finished) {
        const auto proved = study.proved.find(done.job.name);
        if (proved == study.proved.end()) continue;
        for (std::size_t k = 0; k < done.runs.size(); ++k) {
            const SolutionRun& run = done.runs[k];
            if (!run.feasible || static_cast<double>(run.cost) >= proved->second.bound) continue;
            char bound[64];
            std::snprintf(bound, sizeof bound, "%.10g", proved->second.bound);
            throw InputError(proved_value_path(done.job.instance), 0,
                             std::string("its bound ") + bound + " is above the cost " + std::to_string(run.cost) +
                                 " of feasible run " + std::to_string(k + 1) + " of job " + done.job.key() +
                                 ": it was proved of another problem (another fleet or shared-route file?)");
        }
    }
}

template <typename T>
void add_once(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// The lowest best cost of a job's runs.
long long best_cost(const FinishedJob& done) {
    long long best = done.runs.front().cost;
    for (const SolutionRun& run : done.runs) best = std::min(best, run.cost);
    return best;
}

// The job of the instance's lowest best cost, in the order of techniques,
// the first on a tie; none without a finished job on it.
std::optional<std::size_t> best_job_of(const Study& study, const std::string& instance) {
    std::optional<std::size_t> best;
    for (const int technique : study.techniques)
        for (std::size_t k = 0; k < study.finished.size(); ++k) {
            const CampaignJob& job = study.finished[k].job;
            if (job.name != instance || job.technique != technique) continue;
            if (!best || best_cost(study.finished[k]) < best_cost(study.finished[*best])) best = k;
        }
    return best;
}

// What a figure's reader threw, as the page's note gives it; rethrows anything else.
std::string why_unread() {
    try {
        throw;
    } catch (const InputError& e) {
        return e.what();
    } catch (const FatalError& e) {
        std::string why = e.what();
        while (!why.empty() && why.back() == '\n') why.pop_back();
        return why;
    } catch (const fs::filesystem_error& e) {
        return e.what();
    }
}

// The fleet a job ran with: the last -V among its options, else the
// instance's own (as varno reads it).
int fleet_of(const CampaignFolder& folder, const CampaignJob& job) {
    const std::string options = options_of(folder.finished(job));
    const std::vector<std::string_view> words = split_words(options);
    long long fleet = 0;
    for (std::size_t k = 0; k < words.size(); ++k) {
        long long read = 0;
        if (words[k] == "-V" && k + 1 < words.size() && parse_long(words[k + 1], read))
            fleet = read;
        else if (words[k].size() > 2 && words[k].substr(0, 2) == "-V" && parse_long(words[k].substr(2), read))
            fleet = read;
    }
    if (fleet > 0) return static_cast<int>(fleet);
    return load_problem(job.instance, shared_file_of(folder, job))->problem().vehicles_num;
}

// Why a proved value that names what it was proved of does not speak of the
// job's problem; empty when it does. The job's shared-route file is the one
// it ran with: the one it made from NAME.sol, where it made one.
std::string other_problem(const CampaignFolder& folder, const CampaignJob& job, const ProvedValue& proved) {
    const std::string other = "it was proved of another problem: ";
    const auto unread = [&](const std::string& what, const std::string& path) {
        return "job " + job.key() + "'s " + what + " " + path + " cannot be read to compare";
    };
    if (!proved.instance_sha256.empty()) {
        const std::string ran = file_sha256(job.instance);
        if (ran.empty()) return unread("instance file", job.instance);
        if (ran != proved.instance_sha256)
            return other + "its instance file is not job " + job.key() + "'s " + job.instance;
    }
    if (!proved.shared_sha256.empty()) {
        const std::string shared = shared_file_of(folder, job);
        const std::string ran = shared.empty() ? "none" : file_sha256(shared);
        if (ran.empty()) return unread("shared-route file", shared);
        if (ran != proved.shared_sha256)
            return other + "its shared-route file is not job " + job.key() + "'s " +
                   (shared.empty() ? "(none)" : shared);
    }
    if (proved.vehicles) {
        const int fleet = fleet_of(folder, job);
        if (fleet != *proved.vehicles)
            return other + "its fleet of " + std::to_string(*proved.vehicles) + " vehicles is not job " + job.key() +
                   "'s " + std::to_string(fleet);
    }
    return {};
}

// A proved value that names what it was proved of is used only where it is
// what every finished job of its NAME ran: another is left out, with why.
void leave_out_other_problems(const CampaignFolder& folder, Study& study) {
    for (const FinishedJob& done : study.finished) {
        const auto proved = study.proved.find(done.job.name);
        if (proved == study.proved.end()) continue;
        std::string why;
        try {
            why = other_problem(folder, done.job, proved->second);
        } catch (...) {
            why = "the problem of job " + done.job.key() + " cannot be read to compare: " + why_unread();
        }
        if (why.empty()) continue;
        study.proved_left_out[done.job.name] = proved_value_path(done.job.instance) + ": left out, " + why;
        study.proved.erase(proved);
    }
}

// The best costs of the job's last invocation, from its FIXED_output_file.csv.
InvocationLog last_invocation(const CampaignFolder& folder, const FinishedJob& done) {
    const SummaryLine line = parse_summary_line(done.summary_line, folder.finished(done.job), 0);
    const std::string path = folder.finished(done.job) + "/output/" + line.name + "_output_file.csv";
    std::vector<InvocationLog> invocations = read_convergence_log(path);
    if (invocations.empty()) throw InputError(path, 0, "no runs in the file");
    return std::move(invocations.back());
}

BestJobFigures read_figures(const CampaignFolder& folder, const Study& study, std::size_t job) {
    BestJobFigures figures;
    figures.job = job;
    const FinishedJob& done = study.finished[job];
    try {
        figures.map = std::make_shared<const BestSolution>(read_best_solution(folder, done.job, done.summary_line));
    } catch (...) {
        figures.why_no_map = why_unread();
    }
    try {
        figures.convergence = last_invocation(folder, done);
    } catch (...) {
        figures.why_no_convergence = why_unread();
    }
    return figures;
}

}  // namespace

Study read_study(const CampaignFolder& folder, const std::map<std::string, UnfinishedJob>& held, StudyFigures figures) {
    if (!fs::is_directory(folder.dir)) throw InputError(folder.dir, 0, "no such campaign folder");
    const CampaignState state = read_campaign_state(folder, held);
    Study study;
    study.folder = folder.dir;
    study.jobs = static_cast<int>(state.jobs.size());
    for (const CampaignJob& job : state.jobs) {
        add_once(study.instances, job.name);
        add_once(study.techniques, job.technique);
        if (study.proved.count(job.name) == 0)
            if (const std::optional<ProvedValue> proved = read_proved_value(job.instance)) study.proved[job.name] = *proved;
    }
    for (const FinishedRow& finished : state.finished) {
        FinishedJob done;
        done.job = state.jobs[finished.job];
        done.summary_line = finished.summary_line;
        done.row = finished.row;
        const std::string folder_of_job = folder.finished(done.job);
        const SummaryLine parsed = parse_summary_line(done.summary_line, folder_of_job, 0);
        done.solution_file = folder_of_job + "/" + parsed.name + "_solution.csv";
        done.runs = read_solution_runs(done.solution_file);
        check_against_runs(done);
        done.trace_file = folder_of_job + "/output/" + parsed.name + "_trace.csv";
        if (fs::is_regular_file(done.trace_file)) {
            done.traces = read_trace_file(done.trace_file);
            check_traces(done);
        }
        if (study.varno_options.empty()) study.varno_options = options_of(folder_of_job);
        study.finished.push_back(std::move(done));
    }
    leave_out_other_problems(folder, study);
    check_proved_values(study);
    study.time_limit = time_limit_of(study.varno_options);
    study.unfinished = state.unfinished;
    if (study.finished.empty()) throw InputError(folder.dir, 0, "no finished job in the campaign to report on");
    study.provenance = read_provenance(folder);
    if (figures == StudyFigures::read)
        for (const std::string& instance : study.instances)
            if (const std::optional<std::size_t> job = best_job_of(study, instance))
                study.figures.push_back(read_figures(folder, study, *job));
    return study;
}

std::optional<double> best_known_of(const ResultRow& row) {
    const std::string& text = row.bks;
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

}  // namespace varno::results
