/*
 * Takes a campaign folder to its four report files in one pass: the study is read once, its
 * statistics are computed from it, and every output is rendered from those two as a string before
 * any file is replaced.
 */
#include "kit/report/report.h"

#include "common/clock.h"
#include "kit/report/html_page.h"
#include "kit/report/latex_table.h"
#include "results/records/output.h"
#include "results/study/runs_csv.h"
#include "results/study/study.h"
#include "results/study/study_stats.h"

namespace varno::kit {

using namespace results;

// Only the page can be placed elsewhere; an empty html keeps it in the campaign folder.
ReportFiles report_files(const CampaignFolder& folder, const std::string& html) {
    return {folder.dir + "/runs.csv", folder.dir + "/stats.json", html.empty() ? folder.dir + "/report.html" : html,
            folder.dir + "/results.tex"};
}

ReportOutcome write_report(const CampaignFolder& folder, const ReportFiles& files, double alpha,
                           const std::map<std::string, UnfinishedJob>& held) {
    const Study study = read_study(folder, held, StudyFigures::read);
    const StudyStats stats = study_stats(study, alpha);
    // Needs stats.anytime, so the statistics come before the CSV.
    const std::string runs = runs_csv(study, stats.anytime);
    const std::string json = stats_json(stats, study);
    const std::string page = html_page(study, stats, utc_now());
    name_missing_figures(study);
    // Without provenance, results.tex starts directly with the table.
    const std::string tex =
        (study.provenance ? latex_provenance(*study.provenance) : std::string()) + latex_table(stats, study.techniques);
    replace_output(files.runs_csv, runs);
    replace_output(files.stats_json, json);
    replace_output(files.html, page);
    replace_output(files.tex, tex);
    return {study.jobs, static_cast<int>(study.finished.size()), study.unfinished};
}

}  // namespace varno::kit
