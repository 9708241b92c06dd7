// varno-kit report: a campaign's runs, the statistics that compare its
// techniques, one HTML page and a LaTeX table.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "kit/campaign/slurm_queue.h"
#include "kit/commands/command.h"
#include "kit/report/report.h"
#include "results/study/runs_csv.h"

namespace varno::kit {

using namespace results;

namespace {

// Registers the report subcommand and runs it. Parsing fills one ReportOptions object, and the
// callback in the returned Command reads it afterwards. The callback asks Slurm about the campaign
// first, because write_report takes the held jobs as an argument, and then settles the output
// paths. The outcome that comes back supplies the job counts and the list of unfinished jobs
// printed at the end.
struct ReportOptions {
    std::string dir;
    // The check on --alpha sees only text the user typed, so this default has to lie strictly
    // between 0 and 1 by itself and agree with the help text.
    double alpha = 0.05;
    // Stays empty when -o is not given and is handed to report_files like that.
    std::string html;
};

}  // namespace

Command add_report_command(CLI::App& kit) {
    // Shared ownership, since the options bound below and the callback both use these fields after
    // this function has returned.
    auto options = std::make_shared<ReportOptions>();
    CLI::App* app =
        kit.add_subcommand("report", "Report on a campaign: DIR/runs.csv, stats.json, report.html and results.tex");
    app->add_option("DIR", options->dir, "The campaign folder (varno-kit campaign --dir)")->required();
    app->add_option("--alpha", options->alpha, "The significance level of the critical difference (default 0.05)")
        ->option_text("A")
        ->check([](const std::string& text) {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // The whole text must be a number: for "0.05x" strtod stops at the x, so end falls
            // short and the text is refused. Both bounds are excluded, and "nan" fails the
            // comparisons too. CLI11 takes an empty string from a check as success and anything
            // else as the error message.
            const bool inside = end == text.c_str() + text.size() && !text.empty() && value > 0 && value < 1;
            return inside ? std::string() : std::string("alpha must be a number strictly between 0 and 1");
        });
    app->add_option("-o", options->html, "Where the HTML page goes (default DIR/report.html)")->option_text("FILE");
    app->footer(
        std::string("From every finished job of the campaign (also while it goes on) writes\n") +
        "  DIR/runs.csv     one row per run: " + runs_header + "\n" +
        "  DIR/stats.json   per instance and technique the run costs summed up, the Mann-Whitney U test of\n"
        "                   every pair; over the instances every technique finished the mean ranks, Friedman's\n"
        "                   test, Nemenyi's critical difference at alpha and Holm-adjusted Wilcoxon tests\n"
        "  DIR/report.html  one self-contained page: the campaign, the techniques side by side, and per\n"
        "                   instance a box plot, the tests, the map of the best solution and its convergence\n"
        "  DIR/results.tex  a booktabs table of the best and mean costs and the Friedman test, for \\input\n"
        "Every p-value is the one scipy.stats computes with its defaults. Unfinished jobs are listed.\n"
        "Example: varno-kit report study");
    return {app, [options] {
                const CampaignFolder folder{options->dir};
                const SlurmView slurm = ask_slurm(folder);
                const ReportFiles files = report_files(folder, options->html);
                const ReportOutcome outcome = write_report(folder, files, options->alpha, slurm.held);
                std::printf("%d of %d jobs finished; report in %s (with %s, %s and %s)\n", outcome.finished,
                            outcome.jobs, files.html.c_str(), files.runs_csv.c_str(), files.stats_json.c_str(),
                            files.tex.c_str());
                // Unfinished jobs are no error: they are listed under this heading and the exit
                // code stays 0, so a report can be made while the campaign goes on.
                if (!outcome.unfinished.empty()) std::printf("Not finished:\n");
                for (const UnfinishedJob& job : outcome.unfinished)
                    std::printf("  %s: %s\n", job.key.c_str(), state_text(job).c_str());
                return 0;
            }};
}

}  // namespace varno::kit
