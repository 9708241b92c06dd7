// varno-kit campaign --slurm on a real one-node Slurm cluster, which this
// program starts before its tests and stops after them
// (scripts/slurm_cluster.sh): the rows against a campaign run here, nothing
// submitted twice, a requeued task and a cancelled array that go on from
// their checkpoints, a failing job in the table, and the time limit a time
// budget gives the tasks, in a form sbatch takes. CTest runs the program
// as one test (label slurm), so that the tests share one cluster.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <future>
#include <memory>
#include <regex>

#include "kit/campaign/slurm_time.h"
#include "kit/campaign_run.h"

namespace varno {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::KitResult;
using ::testing::Not;
using testing::ScratchDir;

std::string cluster_script() { return testing::shell_quoted(testing::source_path("scripts/slurm_cluster.sh")); }

class SlurmCluster : public ::testing::Environment {
public:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "slurmd runs as root: run these tests as root, as CI does";
        folder_ = std::make_unique<testing::TemporaryFolder>("varno_slurm_");
        int code = -1;
        const std::string said = testing::shell_output(
            "bash " + cluster_script() + " start " + testing::shell_quoted(folder_->path().string()) + " 2>&1", &code);
        ASSERT_EQ(code, 0) << said;
        // Every Slurm command the tests and varno-kit start reaches this
        // cluster and no other.
        ::setenv("SLURM_CONF", (folder_->path() / "slurm.conf").c_str(), 1);
    }
    void TearDown() override {
        if (!folder_) return;
        int code = -1;
        const std::string said = testing::shell_output(
            "bash " + cluster_script() + " stop " + testing::shell_quoted(folder_->path().string()) + " 2>&1", &code);
        EXPECT_EQ(code, 0) << said;
        folder_.reset();
    }

private:
    std::unique_ptr<testing::TemporaryFolder> folder_;
};

::testing::Environment* const cluster = ::testing::AddGlobalTestEnvironment(new SlurmCluster);

// What a Slurm command prints, its complaints included.
std::string slurm(const std::string& command, int* exit_code = nullptr) {
    return testing::shell_output(command + " 2>&1", exit_code);
}

// The job array's id in what campaign --slurm printed; empty without one.
std::string submitted_array(const std::string& out) {
    std::smatch match;
    return std::regex_search(out, match, std::regex("Submitted job array ([0-9]+): ")) ? match[1].str() : "";
}

// The controller's record of each task of an array, by task id.
std::map<int, std::string> task_records(const std::string& array) {
    std::map<int, std::string> records;
    for (const std::string& record : testing::split(slurm("scontrol show job " + array), "\n\n")) {
        std::smatch match;
        if (std::regex_search(record, match, std::regex(" ArrayTaskId=([0-9]+)")))
            records[std::stoi(match[1].str())] = record;
    }
    return records;
}

// The highest job id the controller knows, finished jobs included.
long last_job_id() {
    long last = 0;
    for (const std::string& id : testing::lines_of(slurm("squeue --me --noheader --states=all --format=%F")))
        last = std::max(last, std::atol(id.c_str()));
    return last;
}

std::vector<std::string> campaign(const std::string& dir, const std::vector<std::string>& options,
                                  const std::vector<std::string>& instances,
                                  const std::vector<std::string>& varno_options) {
    std::vector<std::string> args = {"campaign", "--dir", dir};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), instances.begin(), instances.end());
    args.push_back("--");
    args.insert(args.end(), varno_options.begin(), varno_options.end());
    return args;
}

// varno-kit table c, once no Slurm task holds a job of the campaign any
// more (the tasks' processes have ended).
KitResult table_once_slurm_lets_go(const ScratchDir& dir) {
    KitResult table;
    const bool let_go = testing::wait_for(
        [&] {
            table = dir.kit({"table", "c"});
            return table.out.find("Slurm task") == std::string::npos;
        },
        std::chrono::milliseconds(500));
    EXPECT_TRUE(let_go) << table.out;
    return table;
}

// The rows of results.csv with the run time masked.
std::vector<std::string> rows_but_time(const fs::path& csv) {
    std::vector<std::string> rows;
    for (const std::string& line : testing::lines_of(testing::read_file(csv))) {
        std::vector<std::string> fields = testing::split(line, ",");
        if (fields.size() > 7 && !rows.empty()) fields[7] = "<t>";
        std::string row;
        for (const std::string& field : fields) row += (row.empty() ? "" : ",") + field;
        rows.push_back(row);
    }
    return rows;
}

TEST(SlurmCampaign, RowsEqualACampaignRunHereAndEachTaskRanOnce) {
    ScratchDir dir;
    // Blanks and quotes in every path: the words reach the tasks as an
    // argument vector, never through a shell.
    const fs::path inputs = dir / testing::awkward_folder;
    const std::string p16 = testing::add_instance(
        inputs, "P-n16-k8", testing::read_file(testing::data_path("P-n16-k8.vrp")), "P-n16-k8", true, false);
    const std::string s16 =
        testing::add_instance(inputs, "S-n16-k8", testing::p16_without_comment_values(), "P-n16-k8", false, true);
    const std::vector<std::string> runs = {"-U", "1", "-I", "3"};
    const std::vector<std::string> on_slurm =
        campaign("on 'sl' urm", {"--slurm", "--wait", "--jobs", "2", "--techniques", "1,2"}, {p16, s16}, runs);

    const KitResult slurm_run = dir.kit(on_slurm);
    ASSERT_EQ(slurm_run.exit_code, 0) << slurm_run.out << slurm_run.err;
    EXPECT_THAT(slurm_run.out, HasSubstr("4 of 4 jobs finished"));
    const std::string array = submitted_array(slurm_run.out);
    ASSERT_FALSE(array.empty()) << slurm_run.out;
    const KitResult here = dir.kit(campaign("here", {"--techniques", "1,2"}, {p16, s16}, runs));
    ASSERT_EQ(here.exit_code, 0) << here.err;
    const std::vector<std::string> rows = rows_but_time(dir / "on 'sl' urm/results.csv");
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows, rows_but_time(dir / "here/results.csv"));

    // The controller ran four tasks, each once, each with its own output.
    const std::map<int, std::string> records = task_records(array);
    ASSERT_EQ(records.size(), 4u) << slurm("scontrol show job " + array);
    for (const auto& [task, record] : records) {
        SCOPED_TRACE("task " + std::to_string(task));
        EXPECT_THAT(record, HasSubstr("JobState=COMPLETED"));
        EXPECT_THAT(record, HasSubstr("Restarts=0"));
        EXPECT_THAT(record, HasSubstr("NumCPUs=1"));
        EXPECT_THAT(record, HasSubstr("Requeue=1"));
        EXPECT_TRUE(fs::exists(dir / ("on 'sl' urm/slurm/" + array + "_" + std::to_string(task) + ".out")));
    }

    // The same command again submits nothing and changes nothing.
    const long last = last_job_id();
    const std::string csv = testing::read_file(dir / "on 'sl' urm/results.csv");
    const KitResult again = dir.kit(on_slurm);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_THAT(again.out, HasSubstr("Nothing to submit: 4 of 4 jobs finished, 0 queued or running in Slurm\n"));
    EXPECT_EQ(last_job_id(), last);
    EXPECT_EQ(testing::lines_of(testing::read_file(dir / "on 'sl' urm/slurm/arrays.tsv")).size(), 1u);
    EXPECT_EQ(testing::read_file(dir / "on 'sl' urm/results.csv"), csv);
}

TEST(SlurmCampaign, ARequeuedTaskEndsWithTheFilesOfAJobNeverStopped) {
    ScratchDir dir;
    const testing::LongJobs jobs = testing::long_jobs(dir);
    const KitResult submit = dir.kit(campaign("c", {"--slurm", "--techniques", "1"}, {jobs.instance}, jobs.runs));
    ASSERT_EQ(submit.exit_code, 0) << submit.err;
    const std::string array = submitted_array(submit.out);
    ASSERT_FALSE(array.empty()) << submit.out;
    // The invocation never stopped runs meanwhile, on the other core.
    std::future<std::map<std::string, std::string>> reference =
        std::async(std::launch::async, testing::never_stopped, jobs, 1);

    const fs::path running = dir / "c/jobs/A-n32-k5-c1.partial";
    ASSERT_TRUE(testing::wait_for([&] { return testing::in_the_middle(jobs, running); }));
    // What preemption does: the task is stopped and queued again; Slurm
    // holds it for the credential's lifetime before it may start again.
    int code = -1;
    const std::string requeue = slurm("scontrol requeue " + array + "_1", &code);
    ASSERT_EQ(code, 0) << requeue;

    // The same command, waiting this time: the task is Slurm's already.
    const KitResult wait =
        dir.kit(campaign("c", {"--slurm", "--wait", "--techniques", "1"}, {jobs.instance}, jobs.runs));
    EXPECT_EQ(wait.exit_code, 0) << wait.out << wait.err;
    EXPECT_THAT(wait.out, HasSubstr("Nothing to submit: 0 of 1 jobs finished, 1 queued or running in Slurm\n"));
    EXPECT_THAT(wait.out, HasSubstr("1 of 1 jobs finished"));
    const std::map<int, std::string> records = task_records(array);
    ASSERT_EQ(records.count(1), 1u);
    EXPECT_THAT(records.at(1), HasSubstr("Restarts=1"));
    EXPECT_THAT(records.at(1), HasSubstr("JobState=COMPLETED"));

    const fs::path job = dir / "c/jobs/A-n32-k5-c1";
    EXPECT_THAT(testing::read_file(job / "console.txt"),
                HasSubstr("varno: resuming from ./output/A-n32-k5.checkpoint"));
    EXPECT_THAT(testing::read_file(dir / ("c/slurm/" + array + "_1.out")),
                HasSubstr("job A-n32-k5-c1 interrupted: it goes on from its checkpoint next time"));
    EXPECT_EQ(testing::files_varno_wrote(job), reference.get());
}

TEST(SlurmCampaign, AfterScancelTheSameCommandGoesOnFromTheCheckpoints) {
    ScratchDir dir;
    const testing::LongJobs jobs = testing::long_jobs(dir);
    const std::vector<std::string> options = {"--slurm", "--jobs", "2", "--techniques", "1,2,3"};
    const KitResult submit = dir.kit(campaign("c", options, {jobs.instance}, jobs.runs));
    ASSERT_EQ(submit.exit_code, 0) << submit.err;
    const std::string array = submitted_array(submit.out);
    ASSERT_FALSE(array.empty()) << submit.out;
    ASSERT_TRUE(testing::wait_for([&] {
        return testing::in_the_middle(jobs, dir / "c/jobs/A-n32-k5-c1.partial") &&
               testing::in_the_middle(jobs, dir / "c/jobs/A-n32-k5-c2.partial");
    }));

    // Two tasks at a time: the third waits for its turn.
    const KitResult while_running = dir.kit({"table", "c"});
    EXPECT_EQ(while_running.exit_code, 0) << while_running.err;
    EXPECT_THAT(while_running.out, HasSubstr("0 of 3 jobs finished"));
    EXPECT_THAT(while_running.out, HasSubstr("  A-n32-k5-c1: running (Slurm task " + array + "_1)\n"));
    EXPECT_THAT(while_running.out, HasSubstr("  A-n32-k5-c2: running (Slurm task " + array + "_2)\n"));
    EXPECT_THAT(while_running.out,
                HasSubstr("  A-n32-k5-c3: queued (Slurm task " + array + "_3, JobArrayTaskLimit)\n"));

    // A campaign here in the same folder would run them twice at once.
    const KitResult here = dir.kit(campaign("c", {"--techniques", "1,2,3"}, {jobs.instance}, jobs.runs));
    EXPECT_EQ(here.exit_code, 1);
    EXPECT_THAT(here.err, HasSubstr("3 jobs of this campaign are queued or running in Slurm (job array " + array +
                                    "): wait for them, or cancel them with scancel " + array + "\n"));

    int code = -1;
    const std::string cancel = slurm("scancel " + array, &code);
    ASSERT_EQ(code, 0) << cancel;
    const KitResult after_cancel = table_once_slurm_lets_go(dir);
    EXPECT_THAT(after_cancel.out, HasSubstr("  A-n32-k5-c1: interrupted: goes on from its checkpoint\n"));
    EXPECT_THAT(after_cancel.out, HasSubstr("  A-n32-k5-c2: interrupted: goes on from its checkpoint\n"));
    EXPECT_THAT(after_cancel.out, HasSubstr("  A-n32-k5-c3: not started\n"));

    // The same command, waiting: one array of the three, two of them going
    // on from their checkpoints, and a complete table.
    const KitResult again = dir.kit(campaign("c", testing::with(options, {"--wait"}), {jobs.instance}, jobs.runs));
    EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
    const std::string second = submitted_array(again.out);
    EXPECT_THAT(again.out, HasSubstr("Submitted job array " + second + ": 3 jobs"));
    EXPECT_THAT(again.out, HasSubstr("3 of 3 jobs finished"));
    EXPECT_EQ(testing::lines_of(testing::read_file(dir / "c/slurm/arrays.tsv")),
              (std::vector<std::string>{array + "\ttasks-1.tsv", second + "\ttasks-2.tsv"}));
    for (const char* resumed : {"A-n32-k5-c1", "A-n32-k5-c2"})
        EXPECT_THAT(testing::read_file(dir / "c/jobs" / resumed / "console.txt"), HasSubstr("varno: resuming from"))
            << resumed;
    EXPECT_THAT(testing::read_file(dir / "c/jobs/A-n32-k5-c3/console.txt"), Not(HasSubstr("varno: resuming from")));
    EXPECT_EQ(testing::lines_of(testing::read_file(dir / "c/results.csv")).size(), 4u);
}

TEST(SlurmCampaign, ATaskSignalledBeforeItsTimeLimitStopsAtACheckpoint) {
    ScratchDir dir;
    testing::LongJobs jobs = testing::long_jobs(dir);
    jobs.runs = {"-U", "500", "-I", "100", "-K", "1"};  // minutes: far beyond the time limit
    // The shortest time limit, and the signal fifty seconds before it, where
    // the campaign's two minutes would come at once: the controller sends it
    // at its next round of checks.
    const KitResult submit = dir.kit(
        campaign("c", {"--slurm", "--techniques", "1", "--sbatch", "--time=1", "--sbatch", "--signal=B:TERM@50"},
                 {jobs.instance}, jobs.runs));
    ASSERT_EQ(submit.exit_code, 0) << submit.err;
    const std::string array = submitted_array(submit.out);
    ASSERT_FALSE(array.empty()) << submit.out;

    // Only the batch shell's process (varno-kit run-job) gets the signal, and
    // hands it on to varno, which writes its checkpoint and stops.
    const KitResult table = table_once_slurm_lets_go(dir);
    EXPECT_THAT(table.out, HasSubstr("  A-n32-k5-c1: interrupted: goes on from its checkpoint\n"));
    EXPECT_THAT(testing::read_file(dir / ("c/slurm/" + array + "_1.out")),
                HasSubstr("job A-n32-k5-c1 interrupted: it goes on from its checkpoint next time"));
    const std::map<int, std::string> records = task_records(array);
    ASSERT_EQ(records.count(1), 1u);
    EXPECT_THAT(records.at(1), HasSubstr("JobState=FAILED"));
    EXPECT_THAT(records.at(1), HasSubstr("ExitCode=143:0"));
}

TEST(SlurmCampaign, ATimeBudgetGivesTheTasksATimeLimitTheyEndWithin) {
    ScratchDir dir;
    testing::LongJobs jobs = testing::long_jobs(dir);
    // Each run ends by its budget of a second, two side by side: five
    // rounds of runs in each task, and a limit of five minutes.
    jobs.runs = {"-L", "1", "-U", "100000", "-I", "5", "-j", "2"};
    const KitResult run =
        dir.kit(campaign("c", {"--slurm", "--wait", "--techniques", "1,2"}, {jobs.instance}, jobs.runs));
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.out, HasSubstr("2 of 2 jobs finished"));
    const std::string array = submitted_array(run.out);
    ASSERT_FALSE(array.empty()) << run.out;

    const std::map<int, std::string> records = task_records(array);
    ASSERT_EQ(records.size(), 2u) << slurm("scontrol show job " + array);
    for (const auto& [task, record] : records) {
        SCOPED_TRACE("task " + std::to_string(task));
        EXPECT_THAT(record, HasSubstr("TimeLimit=00:05:00"));
        EXPECT_THAT(record, HasSubstr("JobState=COMPLETED"));
        EXPECT_THAT(record, HasSubstr("Restarts=0"));
        EXPECT_THAT(record, HasSubstr("NumCPUs=2"));
    }
    // The budget, not the stall rule, ended every run.
    for (const char* job : {"A-n32-k5-c1", "A-n32-k5-c2"}) {
        const std::string console = testing::read_file(dir / "c/jobs" / job / "console.txt");
        int runs = 0;
        for (const std::string& line : testing::lines_of(console)) {
            const std::size_t at = line.find("every_time_spend[");
            if (at == std::string::npos) continue;
            ++runs;
            EXPECT_GE(std::stod(line.substr(line.find('=', at) + 1)), 1.0) << job << ": " << line;
        }
        EXPECT_EQ(runs, 10) << job;
    }
}

TEST(SlurmCampaign, SbatchTakesTheTimeLimitsTheCampaignWrites) {
    const struct {
        long long seconds;
        const char* shown;  // as scontrol shows the job's limit
    } cases[] = {{250, "00:05:00"}, {18245, "05:05:00"}, {864250, "10-00:05:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        int code = -1;
        const std::string id = slurm(
            "sbatch --parsable --hold --output=/dev/null --time=" + kit::slurm_time_text(c.seconds) + " --wrap=true",
            &code);
        ASSERT_EQ(code, 0) << id;
        ASSERT_FALSE(testing::lines_of(id).empty());
        const std::string job = testing::split(testing::lines_of(id).back(), ";").front();
        EXPECT_THAT(slurm("scontrol show job " + job), HasSubstr(std::string(" TimeLimit=") + c.shown + " "));
        slurm("scancel " + job);
    }
}

TEST(SlurmCampaign, TableReportsAFailingJobWithItsReasonAndTheOthersFinish) {
    ScratchDir dir;
    const fs::path inputs = dir / "in put";
    const std::string p16_text = testing::read_file(testing::data_path("P-n16-k8.vrp"));
    const std::string good = testing::add_instance(inputs, "P-n16-k8", p16_text, "P-n16-k8", true, false);
    const std::string no_source = testing::add_instance(inputs, "N-n16-k8", p16_text, "P-n16-k8", false, false);
    const KitResult run =
        dir.kit(campaign("c", {"--slurm", "--wait", "--techniques", "1"}, {good, no_source}, {"-U", "1", "-I", "3"}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.out, HasSubstr("1 of 2 jobs finished"));
    const std::string array = submitted_array(run.out);
    ASSERT_FALSE(array.empty()) << run.out;

    const std::string reason = "no shared-route file: neither " + (inputs / "N-n16-k8").string() + "_Gurobi.txt nor " +
                               (inputs / "N-n16-k8").string() + ".sol exists";
    const KitResult table = dir.kit({"table", "c"});
    EXPECT_EQ(table.exit_code, 0);
    EXPECT_THAT(table.out, HasSubstr("1 of 2 jobs finished"));
    EXPECT_THAT(table.out, HasSubstr("Not finished:\n  N-n16-k8-c1: failed: " + reason + "\n"));
    EXPECT_THAT(table.err, HasSubstr("varno-kit: job N-n16-k8-c1 failed: " + reason + "\n"));
    EXPECT_THAT(testing::read_file(dir / "c/results.md"), HasSubstr("## Failed jobs\n\n- N-n16-k8-c1: " + reason));
    EXPECT_EQ(rows_but_time(dir / "c/results.csv").size(), 2u);
    // The task itself failed, and said why in its output.
    const std::map<int, std::string> records = task_records(array);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_THAT(records.at(1), HasSubstr("JobState=COMPLETED"));
    EXPECT_THAT(records.at(2), HasSubstr("JobState=FAILED"));
    EXPECT_THAT(testing::read_file(dir / ("c/slurm/" + array + "_2.out")),
                HasSubstr("job N-n16-k8-c1 failed: " + reason));
}

}  // namespace
}  // namespace varno
