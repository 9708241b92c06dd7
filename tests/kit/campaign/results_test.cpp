// The pieces of a campaign's bookkeeping: the gap, the best-known value, the
// job log rewritten from the job folders, the Markdown table, and which jobs
// squeue says a Slurm task holds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/campaign/job_log.h"
#include "kit/campaign/slurm_queue.h"
#include "kit/campaign_run.h"
#include "results/campaign/results.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::ScratchDir;

// The gap is (best - bks) / bks in percent with two decimals, text in and text out: 757 against
// 784 is -27 / 784, so -3.44. Without a bks, with a bks of 0 or without a best there is nothing to
// divide, and the result is empty text rather than a number.
TEST(CampaignResults, GapPercent) {
    const struct {
        const char* best;
        const char* bks;
        const char* gap;
    } cases[] = {
        {"757", "784", "-3.44"},    // transfers beat the classic best-known value
        {"800", "784", "2.04"},     //
        {"450", "450", "0.00"},     //
        {"1", "3", "-66.67"},       // rounded, not cut
        {"783.99", "784", "0.00"},  // no "-0.00"
        {"757", "", ""},            // no bks
        {"757", "0", ""},           //
        {"", "784", ""},            //
    };
    for (const auto& c : cases) EXPECT_EQ(results::gap_percent(c.best, c.bks), c.gap) << c.best << " vs " << c.bks;
}

// The value in the instance's COMMENT wins over the solution's cost: the first case has both 450
// and a Cost of 999, and expects 450. The keyword matches in either case and several blanks may
// stand before the number. With neither source the value is empty.
TEST(CampaignResults, BestKnownValueFromTheCommentElseTheSolution) {
    ScratchDir dir;
    const std::string p16 = testing::read_file(testing::data_path("P-n16-k8.vrp"));
    const std::string comment = "(Augerat et al, No of trucks: 8, Optimal value: 450)";
    const struct {
        const char* name;
        std::string instance;
        const char* sol;  // nullptr: no NAME.sol
        const char* bks;
    } cases[] = {
        {"optimal", p16, "Cost 999\n", "450"},
        {"best", testing::replaced(p16, comment, "(Set X, No of trucks: 8, Best value: 1234)"), nullptr, "1234"},
        {"lower_case", testing::replaced(p16, comment, "(No of trucks: 8, best value:  77)"), nullptr, "77"},
        {"from_solution", testing::p16_without_comment_values(), "Route #1: 1\nCost 27591\n", "27591"},
        {"from_solution_with_colon", testing::p16_without_comment_values(), "Cost: 450.5\n", "450.5"},
        {"none", testing::p16_without_comment_values(), nullptr, ""},
        {"solution_without_cost", testing::p16_without_comment_values(), "Route #1: 1\n", ""},
    };
    for (const auto& c : cases) {
        // A folder for each case, because the solution is looked up beside the instance: in a
        // shared folder the .sol of one case would answer for the next one that has none.
        const fs::path folder = dir / c.name;
        fs::create_directories(folder);
        testing::write_file(folder / "I-n16-k8.vrp", c.instance);
        if (c.sol) testing::write_file(folder / "I-n16-k8.sol", c.sol);
        const results::CampaignJob job{(folder / "I-n16-k8.vrp").string(), "I-n16-k8", 1, ""};
        EXPECT_EQ(results::best_known_value(job), c.bks) << c.name;
    }
}

// The flags and the commands are indexed by job, and Seq is that index plus one, so Seq 5 belongs
// to the fifth element of both. The flags overrule the log: job 3 has a line with exit value 0 and
// still loses it.
TEST(CampaignResults, JobLogKeepsExactlyTheFinishedJobs) {
    ScratchDir dir;
    const std::string header = "Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\tCommand\n";
    const std::string ok1 = "1\t:\t1700000000.1\t  2.5\t0\t0\t0\t0\tkit run-job a-c1";
    const std::string failed2 = "2\t:\t1700000001.1\t  0.1\t0\t0\t1\t0\tkit run-job a-c2";
    const std::string ok2 = "2\t:\t1700000009.1\t  2.0\t0\t0\t0\t0\tkit run-job a-c2";
    const std::string ok3 = "3\t:\t1700000002.1\t  2.5\t0\t0\t0\t0\tkit run-job b-c1";
    const std::string killed4 = "4\thost\t1700000003.1\t  1.0\t0\t0\t-1\t15\tkit run-job b-c2";
    const std::string beyond = "9\t:\t1700000004.1\t  1.0\t0\t0\t0\t0\tkit run-job gone";
    // Job 2 stands here twice, failed and then run again, and only the line with exit value 0 may
    // stay. Seq 9 lies beyond the five jobs and has no flag to look up, so its line must go too.
    testing::write_file(dir / "jobs.log", header + ok1 + "\n" + failed2 + "\n" + ok2 + "\n" + ok3 + "\n" + killed4 +
                                              "\n" + beyond + "\n");
    // Jobs 1 and 2 finished; 3's folder was deleted; 4 was killed; 5
    // finished though the log lost its line.
    kit::rewrite_job_log((dir / "jobs.log").string(), {true, true, false, false, true},
                         {"a-c1", "a-c2", "b-c1", "b-c2", "c-c1"});
    // The whole file is compared, so a stray line or a missing newline fails as well. Job 5 has no
    // old line to keep: its entry is made up, with ':' as host, zeros for times and exit value,
    // and the text from the third argument as command.
    EXPECT_EQ(testing::read_file(dir / "jobs.log"),
              header + ok1 + "\n" + ok2 + "\n" + "5\t:\t0\t0\t0\t0\t0\t0\tc-c1\n");

    // Without a log: a header, then the finished jobs.
    kit::rewrite_job_log((dir / "new.log").string(), {false, true}, {"a-c1", "a-c2"});
    // Seq stays 2 though this is the only entry: it is the job's place in the list, not a count of
    // lines.
    EXPECT_EQ(testing::read_file(dir / "new.log"), header + "2\t:\t0\t0\t0\t0\t0\t0\ta-c2\n");
}

// A bare '|' would end a table cell and a '*' could start emphasis, so the text gets backslashes.
// A link target needs percent codes instead, which is why the same name is expected in two
// spellings.
TEST(CampaignResults, MarkdownKeepsAwkwardNamesInTheirCellsAndLinks) {
    results::ResultRow row;
    row.instance = "a|b c*";
    row.technique = 2;
    row.best = "757";
    row.mean = "760.5";
    row.worst = "770";
    row.bks = "784";
    row.gap_percent = "-3.44";
    row.mean_run_seconds = "0.1";
    row.feasible = true;
    row.transfer_customers = 4;
    row.transfer_cars = 1;
    // The best entry takes the address of the local row, while the list of rows holds a copy of
    // it; row has to live until the call returns.
    const std::string md = results::results_markdown(
        {row}, {results::InstanceBest{&row, "maps/a|b c*.svg"}},
        {{"x-c1", results::JobState::failed, "varno exited with code 1: [ERROR]: Bad instance."},
         {"y-c1", results::JobState::queued, "Slurm task 7_2, Priority"},
         {"z-c1", results::JobState::not_started, ""}});
    // The leading newline in the expected text ties the match to the start of a line, so the row
    // must have exactly these eleven cells.
    EXPECT_THAT(md, HasSubstr("\n| a\\|b c\\* | 2 | 757 | 760.5 | 770 | 784 | -3.44 | 0.1 | yes | 4 | 1 |\n"));
    // The link shows the file name without its folder, escaped as text. In the target '|', the
    // blank and '*' become %7C, %20 and %2A, while the slash stays.
    EXPECT_THAT(md, HasSubstr("| a\\|b c\\* | 2 | 757 | 784 | -3.44 | [a\\|b c\\*.svg](maps/a%7Cb%20c%2A.svg) |\n"));
    EXPECT_THAT(md, HasSubstr("## Failed jobs\n\n- x-c1: varno exited with code 1: \\[ERROR\\]: Bad instance.\n"));
    // The detail goes in parentheses after the state; an empty one, as for z-c1, leaves no empty
    // pair behind.
    EXPECT_THAT(md, HasSubstr("## Jobs not finished yet\n\n- y-c1: queued (Slurm task 7_2, Priority)\n- z-c1: "
                              "not started\n"));
}

// The map leads from an array's number to its jobs in task order, counted from 1: array 12, task 2
// is a-c2. A line whose array, task number or state does not lead to a held job is dropped without
// an error.
TEST(CampaignResults, SqueueTellsWhichJobsTasksStillHold) {
    const std::map<std::string, std::vector<std::string>> keys = {
        {"12", {"a-c1", "a-c2", "a-c3", "a-c4", "a-c5"}},
        {"15", {"b-c1"}},
    };
    const kit::SlurmView view = kit::slurm_view(
        "12\t1\tRUNNING\tJobArrayTaskLimit\n"  // a running task keeps its last reason
        "12\t2\tPENDING\tJobArrayTaskLimit\n"
        "12\t3\tCOMPLETED\tNone\n"
        "12\t4\tCOMPLETING\tNone\n"
        "12\t5\tREQUEUE_HOLD\tJobHeldUser\n"
        "15\t1\tCANCELLED\tNone\n"
        "99\t1\tRUNNING\tNone\n"  // another array of the user's
        "12\t9\tRUNNING\tNone\n"  // beyond the task list
        "12\tN/A\tRUNNING\tNone\n",
        keys);
    std::vector<std::string> held;
    for (const auto& [key, job] : view.held) held.push_back(key + " " + results::state_text(job));
    // A plain RUNNING or PENDING is covered by the words running and queued, so other states are
    // spelled out after the task. The reason is shown for queued jobs only.
    EXPECT_EQ(held, (std::vector<std::string>{
                        "a-c1 running (Slurm task 12_1)",
                        "a-c2 queued (Slurm task 12_2, JobArrayTaskLimit)",
                        "a-c4 running (Slurm task 12_4: COMPLETING)",
                        "a-c5 queued (Slurm task 12_5: REQUEUE_HOLD, JobHeldUser)",
                    }));
    // Array 12 appears once despite its four held tasks. Array 15 is known too, but its only task
    // is cancelled, so it holds nothing and is left out.
    EXPECT_EQ(view.arrays, (std::vector<std::string>{"12"}));
}

}  // namespace
}  // namespace varno
