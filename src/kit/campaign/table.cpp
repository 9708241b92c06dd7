/*
 * Builds the campaign's result tables and maps from its finished jobs and reports where the others
 * stand. write_campaign_table reads the campaign's state once, copies the finished rows, picks the
 * best row of each instance, has its map drawn, and then writes the CSV and Markdown files. The
 * TableOutcome it returns is what report_outcome prints. Maps come from the stored solution by way
 * of best_solution_map, and one that fails costs only its link.
 */
#include "kit/campaign/table.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "common/fatal_error.h"
#include "results/campaign/best_solution.h"
#include "results/draw/solution_map.h"
#include "results/records/input_error.h"
#include "results/records/output.h"
#include "results/records/problem_files.h"
#include "results/records/solution_record.h"
#include "results/records/summary_line.h"

namespace varno::kit {

using namespace results;

namespace fs = std::filesystem;

namespace {

// Draws the job's best solution into maps/NAME.svg; returns the link, or an
// empty one after a warning when it cannot be drawn.
std::string draw_map(const CampaignFolder& folder, const CampaignJob& job, const std::string& summary_line) {
    // Relative to the campaign folder: the same text serves as the link in the table and, after
    // folder.dir, as the path written.
    const std::string link = "maps/" + job.name + ".svg";
    try {
        // Drawn in memory first, so a solution that cannot be read leaves no new file behind.
        const std::string map = best_solution_map(folder, job, summary_line);
        fs::create_directories(folder.maps());
        write_output(folder.dir + "/" + link, map);
        return link;
    } catch (const InputError& e) {
        std::fprintf(stderr, "varno-kit: no map of %s: %s\n", job.name.c_str(), e.what());
    } catch (const FatalError& e) {
        std::fprintf(stderr, "varno-kit: no map of %s: %s", job.name.c_str(), e.what());
    } catch (const fs::filesystem_error& e) {
        std::fprintf(stderr, "varno-kit: no map of %s: %s\n", job.name.c_str(), e.what());
    }
    return {};
}

double number_of(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

std::string draw_best_solution(const BestSolution& best) {
    return draw_solution_map(best.problem, best.files->instance_file.name, *best.record, best.pricing);
}

std::string best_solution_map(const CampaignFolder& folder, const CampaignJob& job, const std::string& summary_line) {
    return draw_best_solution(read_best_solution(folder, job, summary_line));
}

TableOutcome write_campaign_table(const CampaignFolder& folder, const std::map<std::string, UnfinishedJob>& held) {
    const CampaignState state = read_campaign_state(folder, held);
    const std::vector<CampaignJob>& jobs = state.jobs;
    TableOutcome outcome;
    outcome.jobs = static_cast<int>(jobs.size());
    outcome.finished = static_cast<int>(state.finished.size());
    outcome.unfinished = state.unfinished;
    std::vector<ResultRow> rows;
    // Runs parallel to rows: row_job[r] is the index in jobs of the job that gave rows[r], so both
    // must grow together.
    std::vector<std::size_t> row_job;  // the job of each row
    for (const FinishedRow& finished : state.finished) {
        rows.push_back(finished.row);
        row_job.push_back(finished.job);
    }

    // Rows are in job order, so the rows of an instance stand together.
    std::vector<InstanceBest> bests;
    // Each pass takes one instance's rows, from r up to end. With bests 30, 28 and 28 for one
    // instance, best stops at the second row, since the strict comparison keeps the earlier of
    // equals. The inner loop accepts row r itself, so end always moves past r.
    for (std::size_t r = 0; r < rows.size();) {
        std::size_t best = r;
        std::size_t end = r;
        for (; end < rows.size() && jobs[row_job[end]].instance == jobs[row_job[r]].instance; ++end)
            if (number_of(rows[end].best) < number_of(rows[best].best)) best = end;
        const CampaignJob& job = jobs[row_job[best]];
        // InstanceBest keeps a pointer into rows, so rows must not grow or be reordered from here
        // until the Markdown is written.
        bests.push_back(InstanceBest{&rows[best], draw_map(folder, job, finished_summary_line(folder.finished(job)))});
        r = end;
    }

    write_output(folder.results_csv(), results_csv(rows));
    write_output(folder.results_md(), results_markdown(rows, bests, outcome.unfinished));
    return outcome;
}

void report_outcome(const TableOutcome& outcome, const CampaignFolder& folder) {
    // Failed jobs appear here with their reason and again in the list on standard output, which
    // covers every unfinished job.
    for (const UnfinishedJob& job : outcome.unfinished)
        if (job.state == JobState::failed)
            std::fprintf(stderr, "varno-kit: job %s failed: %s\n", job.key.c_str(), job.detail.c_str());
    std::printf("%d of %d jobs finished; results in %s and %s\n", outcome.finished, outcome.jobs,
                folder.results_csv().c_str(), folder.results_md().c_str());
    if (!outcome.unfinished.empty()) std::printf("Not finished:\n");
    for (const UnfinishedJob& job : outcome.unfinished)
        std::printf("  %s: %s\n", job.key.c_str(), state_text(job).c_str());
    // Standard output may be buffered when it goes to a file or pipe; flushing hands the report
    // over now.
    std::fflush(stdout);
}

}  // namespace varno::kit
