// varno-kit table: a campaign's finished jobs merged into one table, on
// demand (campaign does the same at its end).

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kit/campaign/slurm_queue.h"
#include "kit/campaign/table.h"
#include "kit/commands/command.h"

namespace varno::kit {

using namespace results;

// Registers the table subcommand, whose callback merges the campaign's finished jobs into one
// table. It asks Slurm about the campaign before writing, because the table step takes the jobs
// Slurm holds as an argument. The outcome of that step goes straight to report_outcome.
Command add_table_command(CLI::App& kit) {
    // A single option needs no struct; the string is shared because the parser fills it and the
    // callback reads it after this function has returned.
    auto dir = std::make_shared<std::string>();
    CLI::App* app = kit.add_subcommand("table", "Merge a campaign's finished jobs into DIR/results.csv and .md");
    app->add_option("DIR", *dir, "The campaign folder (varno-kit campaign --dir)")->required();
    app->footer(
        "Writes DIR/results.csv (one row per finished job: instance,technique,best,mean,worst,bks,gap_percent,\n"
        "mean_run_seconds,feasible,transfer_customers,transfer_cars) and DIR/results.md (the same table, the best\n"
        "technique of each instance with a map of its best solution in DIR/maps/NAME.svg, the failed jobs).\n"
        "bks comes from the instance's COMMENT line ('Optimal value' or 'Best value'), else from the Cost line\n"
        "of NAME.sol next to it. Failed jobs are listed on standard error and are no rows. Every job not finished\n"
        "is listed with where it stands: queued or running in Slurm (as squeue tells), running here, failed,\n"
        "interrupted (going on from its checkpoint next time), not started.\n"
        "Example: varno-kit table study");
    return {app, [dir] {
                const CampaignFolder folder{*dir};
                const SlurmView slurm = ask_slurm(folder);
                // Trouble with Slurm is only a warning: the table is still written, with less
                // known about the unfinished jobs. It goes to standard error, apart from the
                // normal output.
                if (!slurm.trouble.empty())
                    std::fprintf(stderr,
                                 "varno-kit: cannot ask Slurm about the campaign's tasks (%s): the jobs they hold "
                                 "show as not started or interrupted\n",
                                 slurm.trouble.c_str());
                // The table is written first, as its outcome is what gets reported. Failed or
                // unfinished jobs do not change the exit code, which is 0 once this line is
                // through.
                report_outcome(write_campaign_table(folder, slurm.held), folder);
                return 0;
            }};
}

}  // namespace varno::kit
