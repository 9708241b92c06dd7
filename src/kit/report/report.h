#pragma once

#include <map>
#include <string>

#include "results/campaign/jobs.h"
#include "results/campaign/results.h"

namespace varno::kit {

// The files of a study report.
struct ReportFiles {
    std::string runs_csv;
    std::string stats_json;
    std::string html;  // DIR/report.html unless given
    std::string tex;
};

ReportFiles report_files(const results::CampaignFolder& folder, const std::string& html);

struct ReportOutcome {
    int jobs = 0;
    int finished = 0;
    std::vector<results::UnfinishedJob> unfinished;
};

// Reads every finished job of the campaign and writes runs.csv, stats.json,
// the HTML page and results.tex. Everything is read and computed before the
// first file is written, and each file is written to a temporary name and
// renamed, so that bad input leaves every file as it was. Throws InputError.
ReportOutcome write_report(const results::CampaignFolder& folder, const ReportFiles& files, double alpha,
                           const std::map<std::string, results::UnfinishedJob>& held);

}  // namespace varno::kit
