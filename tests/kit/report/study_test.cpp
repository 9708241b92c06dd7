// Reading a campaign for its report: the summary line checked against the run
// file as varno tallies it, and run files cut short, named with their job.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit_run.h"
#include "results/campaign/jobs.h"
#include "results/records/input_error.h"
#include "results/records/solution_runs.h"
#include "results/study/study.h"
#include "support/text.h"

namespace varno::testing {
namespace {

namespace fs = std::filesystem;

// A run file of the given costs, as varno writes NAME_solution.csv.
std::string run_file(const std::vector<int>& costs) {
    std::string text;
    for (std::size_t k = 0; k < costs.size(); ++k) {
        const std::string cost = std::to_string(costs[k]);
        text += "filename: ,P-n16-k8(SA),random seed=," + std::to_string(k + 1) + ",\n";
        text += "start_temperature= 1.000000,coolingRate= 0.950000,maxIterations= 4,Temperature No Updatae= 1\n";
        text += "Feasible solution\nCost: " + cost + "\nVehicle #1: 1 2 \nTransfer Customers:   \n";
        text +=
            "Transfer_Car_Number: 0\nTotal_Time :, 50, ms,Total_Time :, 0.050000, s,Total_generation :, 101,"
            "avg once generation=, 0.000495, s\n\n\n";
    }
    return text;
}

std::string summary_line(const std::string& best, const std::string& mean, const std::string& worst) {
    return "P-n16-k8(SA)," + best + "," + mean + "," + worst + ",0.050,0.000000,Feasible solution,Cost: " + best +
           ",0 1 2 ,Transfer Customers:   ,Transfer_Car_Number: 0,\n";
}

// A campaign of one finished job of P-n16-k8 with the given files.
results::CampaignFolder one_job(const ScratchDir& dir, const std::string& runs, const std::string& summary) {
    const results::CampaignFolder folder{(dir / "study").string()};
    const std::vector<results::CampaignJob> jobs = results::plan_jobs({data_path("P-n16-k8.vrp")}, {1});
    fs::create_directories(folder.jobs());
    results::write_job_list(folder, jobs);
    const fs::path job = folder.finished(jobs[0]);
    fs::create_directories(job / "output");
    write_file(job / "P-n16-k8_solution.csv", runs);
    write_file(job / "output/all_final_output.csv", summary);
    return folder;
}

TEST(Study, WorstIsCheckedAsVarnoTalliesIt) {
    // Run 1 is the highest and sets the best; run 4 lowers it; of the rest
    // 470 is the highest: varno's worst, where the runs' maximum is 480.
    const std::vector<int> costs = {480, 460, 470, 450, 455, 455, 460, 450, 465, 455};
    struct Case {
        std::string worst;
        bool accepted;
    };
    for (const Case& c : {Case{"470", true}, Case{"480", false}}) {
        SCOPED_TRACE(c.worst);
        ScratchDir dir;
        const results::CampaignFolder folder =
            one_job(dir, run_file(costs), summary_line("450", "460.000000", c.worst));
        if (c.accepted) {
            const results::Study study = results::read_study(folder, {});
            ASSERT_EQ(study.finished.size(), 1u);
            EXPECT_EQ(study.finished[0].runs[0].cost, 480);
            EXPECT_EQ(study.finished[0].runs[0].seconds, "0.050000");
            EXPECT_EQ(study.finished[0].runs[0].generations, 101);
        } else {
            EXPECT_THROW(results::read_study(folder, {}), results::InputError);
        }
    }
}

TEST(Study, RunFileFaultsNameTheFileAndLine) {
    const std::string whole = run_file({450, 451});
    struct Case {
        std::string name;
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no totals", whole.substr(0, whole.rfind("Total_Time :, 50")), "runs.csv:11: the run has no totals line"},
        {"cost not a number", std::string(whole).replace(whole.find("Cost: 450"), 9, "Cost: 4x0"),
         "runs.csv:4: the cost"},
        {"empty", "", "runs.csv: no runs in the file"},
        {"line before the first run", "Cost: 450\n" + whole, "runs.csv:1: a line before the first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            results::parse_solution_runs(lines_of(c.text), "runs.csv");
            ADD_FAILURE() << "accepted";
        } catch (const results::InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace varno::testing
